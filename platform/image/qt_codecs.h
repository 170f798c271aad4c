#pragma once
// The formats decoded and encoded through Qt's image plugins (PNG, GIF, BMP,
// ICO, CUR, TIFF, PNM), behind our own header checks: every picture's size is
// read from its header first and held against the one pixel cap, so Qt's
// decoders only ever see pictures we are willing to allocate.

#include "platform/image/format.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>

namespace lvx::image::qtcodec {

// Which portable-anymap variant a PNM writer produces.
enum class PnmKind {
  Pixmap,   // P6, colour
  Greymap,  // P5, grey
  Bitmap,   // P4, black and white (threshold at mid-grey)
};

// The picture size from the header of a PNG, GIF, BMP, ICO, CUR or PNM file,
// read from `bytes` (a prefix of the file is enough) by bounded parsers of our
// own. For TIFF the bytes go through Qt's reader, so they must hold the first
// directory. Fails with a reason for a malformed header or an empty picture.
Outcome<QSize> headerSize(std::span<const std::uint8_t> bytes, Format format);

// Bits per pixel the header of a PNG, GIF, BMP, ICO, CUR or PNM file declares
// (the first image of an icon), 0 when it cannot tell.
int headerBitsPerPixel(std::span<const std::uint8_t> bytes, Format format);

// Bits per pixel of a TIFF file's first page, 0 when unknown.
int tiffBitsPerPixelFromFile(const QString& path);

// The size of a TIFF file's first page, read through the file itself (its
// directory may lie anywhere in the file).
Outcome<QSize> tiffSizeFromFile(const QString& path);

// Decodes a whole file's bytes: the first image of ICO and CUR, the first
// frame of GIF, the first page of TIFF. Pictures above the pixel cap are
// refused before decoding. The result is Format_RGB32, or Format_ARGB32 when
// the picture has alpha.
Outcome<QImage> decode(const QByteArray& bytes, Format format);

// Encodes PNG, BMP, TIFF (LZW) or PNM (`pnm` picks the variant).
Outcome<QByteArray> encode(const QImage& image, Format format, PnmKind pnm = PnmKind::Pixmap);

// Converts any QImage to Format_RGB32, or Format_ARGB32 when some pixel is
// not fully opaque.
QImage normalise(QImage image);

}  // namespace lvx::image::qtcodec
