#pragma once
// JPEG files with an EXIF date taken, made in the test (the EXIF block of a
// camera: an IFD0 pointing at an EXIF directory that holds the date).

#include <QByteArray>
#include <QImage>

namespace lvx::test {

enum class ExifDateTag {
  Original,   // DateTimeOriginal in the EXIF directory
  Digitized,  // DateTimeDigitized in the EXIF directory
  Main,       // DateTime in IFD0
};

// The TIFF structure of an EXIF block holding `date` ("2021:07:04 10:30:00").
QByteArray exifTiff(const char* date, ExifDateTag tag = ExifDateTag::Original, bool bigEndian = false);
// A JPEG of `image` with that block as its first APP1 segment.
QByteArray jpegWithDateTaken(const QImage& image, const char* date, ExifDateTag tag = ExifDateTag::Original);

}  // namespace lvx::test
