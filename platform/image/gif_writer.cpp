// NOTE: libvips (and GLib under it) comes first: Qt's headers define
// `signals` and `slots` as macros, which break GLib's declarations.
#include <vips/vips8>

#include "platform/image/gif_writer.h"

#include <QString>

#include <mutex>

namespace lvx::image::gif {
namespace {

// libvips is initialised once per process, whichever thread asks first.
// Its operation cache is switched off: every save here is a one-off, and
// cached operations would keep our pixel buffers referenced.
bool vipsReady(QString* why) {
  static std::once_flag once;
  static bool ok = false;
  static QString error;
  std::call_once(once, [] {
    if (VIPS_INIT("lumivex") != 0) {
      error = QString::fromUtf8(vips_error_buffer());
      vips_error_clear();
      return;
    }
    vips_cache_set_max(0);
    ok = true;
  });
  if (!ok && why) *why = error;
  return ok;
}

}  // namespace

Outcome<QByteArray> encode(const QImage& image) {
  using Result = Outcome<QByteArray>;
  if (image.isNull()) return Result::failure(QStringLiteral("There is no picture to save"));
  QString why;
  if (!vipsReady(&why)) return Result::failure(QStringLiteral("The GIF writer is not available: %1").arg(why));

  const bool alpha = image.hasAlphaChannel();
  // Four bytes per pixel and no row padding: the layout libvips reads.
  const QImage rgba = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
  if (rgba.isNull()) return Result::failure(QStringLiteral("Not enough memory to save the GIF picture"));
  try {
    vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(rgba.constBits()),
                                                    static_cast<size_t>(rgba.sizeInBytes()), rgba.width(),
                                                    rgba.height(), 4, VIPS_FORMAT_UCHAR);
    if (!alpha) in = in.extract_band(0, vips::VImage::option()->set("n", 3));
    // NOTE: bare memory has no interpretation; four bands would be taken for
    // CMYK (blue came out black), so they are said to be sRGB with alpha.
    in = in.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    VipsBlob* blob = in.gifsave_buffer(vips::VImage::option()->set("strip", true));
    size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray out(static_cast<const char*>(data), static_cast<qsizetype>(length));
    vips_area_unref(VIPS_AREA(blob));
    return Result::success(std::move(out));
  } catch (const vips::VError& e) {
    vips_error_clear();
    return Result::failure(QStringLiteral("The GIF picture cannot be encoded: %1").arg(QString::fromUtf8(e.what()).trimmed()));
  }
}

}  // namespace lvx::image::gif
