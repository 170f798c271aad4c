#pragma once
// Decoding and encoding through Qt's image plugins (GIF, BMP, ICO, CUR and PNM
// read; PNG, BMP, TIFF and PNM written), behind our own header checks: a
// picture's size is read from its header first (format table) and held
// against the one pixel cap, so Qt's readers only ever see pictures we are
// willing to allocate. Also the conversion every decoder's result goes through.

#include "platform/image/codec.h"

#include <QByteArray>
#include <QImage>

namespace lvx::image::qtcodec {

// Which portable-anymap variant a PNM writer produces.
enum class PnmKind {
  Pixmap,   // P6, colour
  Greymap,  // P5, grey
  Bitmap,   // P4, black and white (threshold at mid-grey)
};

// Decodes the first image (of an icon), frame (of a GIF) with Qt's reader of
// the format, read from the source's device. `header` is what the format's
// header said; pictures above the cap are refused before Qt sees them, and so
// is a result larger than the cap. Format_RGB32 or Format_ARGB32.
Outcome<QImage> decode(ByteSource& source, Format format, const HeaderInfo& header, const DecodeRequest& request);

// Encodes PNG, BMP, TIFF (LZW) or PNM (`pnm` picks the variant).
Outcome<QByteArray> encode(const QImage& image, Format format, PnmKind pnm = PnmKind::Pixmap);

// Converts any QImage to Format_RGB32, or Format_ARGB32 when some pixel is
// not fully opaque, in place where Qt can (no second copy of the picture).
QImage normalise(QImage image);

}  // namespace lvx::image::qtcodec
