#pragma once
// The metadata of a JPEG picture that a save carries over: the EXIF block
// (camera, date, GPS, ...) and the ICC colour profile. The viewer keeps the
// metadata of the file it opened and puts it into the JPEG files it writes,
// with the orientation tag set to normal, since the pixels it writes are
// upright.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <vector>

namespace lvx::viewer {

struct JpegMetadata {
  QByteArray exif;                // the whole APP1 "Exif" segment, marker included; empty when none
  std::vector<QByteArray> icc;    // the APP2 "ICC_PROFILE" segments, markers included, in file order
  bool isEmpty() const { return exif.isEmpty() && icc.empty(); }
};

// Collects the metadata segments of a JPEG file's header (up to its first
// scan). Nothing for a file that is not a JPEG, cannot be read or is damaged.
JpegMetadata readJpegMetadata(const QString& path);
JpegMetadata jpegMetadataFromBytes(const QByteArray& bytes);

// The EXIF segment with orientation "normal" and, when the tags are there,
// the stored pixel dimensions set to `picture`. Values are patched in place,
// so the block keeps its layout; a block that cannot be read is returned as
// it is.
QByteArray uprightExif(const QByteArray& exifSegment, QSize picture);

// `encoded` (a JPEG file from our encoder) with the metadata inserted after
// its JFIF header: the EXIF segment made upright for `picture`, then the ICC
// segments. `encoded` is returned unchanged when there is nothing to insert
// or it does not start like a JPEG file.
QByteArray withMetadata(const QByteArray& encoded, const JpegMetadata& metadata, QSize picture);

}  // namespace lvx::viewer
