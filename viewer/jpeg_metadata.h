#pragma once
// The metadata of a JPEG picture that a save carries over: every APPn and COM
// segment of the opened file (EXIF, XMP, IPTC, ICC profile, comments, ...),
// in file order. The viewer keeps them when it opens a JPEG and puts them into
// the JPEG files it writes, made true of the new pixels: the orientation is
// normal (the pixels written are upright), the EXIF dimensions are the new
// picture's, and the EXIF thumbnail shows the new picture.

#include "platform/image/turn.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace lvx::viewer {

struct JpegMetadata {
  // Whole segments, marker and length included, in file order.
  std::vector<QByteArray> segments;
  bool isEmpty() const { return segments.empty(); }
  // The first APP1 "Exif" segment; empty when none.
  QByteArray exif() const;
};

// Collects the APPn and COM segments of a JPEG file's header (up to its first
// scan). Nothing for a file that is not a JPEG or cannot be read; what came
// before a damaged segment stands.
JpegMetadata readJpegMetadata(const QString& path);
JpegMetadata jpegMetadataFromBytes(const QByteArray& bytes);

// The EXIF segment, edited through libexif to describe `picture`: orientation
// normal, pixel dimensions set where the tags are, the thumbnail (IFD 1)
// replaced by one made from `picture` (or left out when it would not fit in
// the segment). Every other tag stays. Empty when libexif cannot read the
// block: a block whose orientation may be wrong for the new pixels is not
// carried over.
QByteArray exifFor(const QByteArray& exifSegment, const QImage& picture);
// The same for a picture of `size` whose thumbnail is made from
// `thumbnailFrom` (none when it is null).
QByteArray exifFor(const QByteArray& exifSegment, QSize size, const QImage& thumbnailFrom);
// The thumbnail (IFD 1) an EXIF segment carries; null when none can be read.
QImage exifThumbnail(const QByteArray& exifSegment);

// `encoded` (a JPEG file from our encoder) with the metadata: every segment in
// its order, made true of `picture` (EXIF as above; the XMP orientation set to
// normal; JFIF and JFXX thumbnails left out; an Adobe segment marking the
// colours as YCbCr, as our encoder writes them), in place of the encoder's
// JFIF header when the file had its own, after it otherwise. `encoded` is
// returned unchanged when there is nothing to insert or it does not start
// like a JPEG file.
QByteArray withMetadata(const QByteArray& encoded, const JpegMetadata& metadata, const QImage& picture);

// `turnedFile` (a JPEG file turned without loss by `turn`, holding no APPn or
// COM segment, whose picture is `size`) with the metadata of the file it was
// made from: every segment in its order, made true as above, but for the
// EXIF thumbnail, which is the old one turned the same way, and an Adobe
// segment, which stays as it was (the colours were not encoded afresh).
QByteArray withMetadataTurned(const QByteArray& turnedFile, const JpegMetadata& metadata, QSize size,
                              image::Turn turn);

}  // namespace lvx::viewer
