/*
 * Recognises ICO and CUR files by their directory header and reports the size and depth of the
 * first image. header() reads the first directory entry, then reads 64 bytes at its offset. A PNG
 * image there answers with its own header, and a BMP-style image with its info header. The entry's
 * own values serve only when those bytes are too short.
 */
#include "platform/image/icon.h"

#include "platform/image/bmp.h"
#include "platform/image/png.h"

namespace lvx::image::icon {
namespace {

Format typeOf(std::span<const std::uint8_t> bytes) {
  ByteCursor c(bytes);
  const std::uint16_t reserved = c.u16le(), type = c.u16le(), count = c.u16le();
  // A directory that claims no images is not recognised.
  if (c.failed() || reserved != 0 || count == 0) return Format::Unknown;
  return type == 1 ? Format::Ico : type == 2 ? Format::Cur : Format::Unknown;
}

}  // namespace

bool sniffIco(std::span<const std::uint8_t> bytes) { return typeOf(bytes) == Format::Ico; }
bool sniffCur(std::span<const std::uint8_t> bytes) { return typeOf(bytes) == Format::Cur; }

Outcome<HeaderInfo> header(ByteSource& source, Format format) {
  using Result = Outcome<HeaderInfo>;
  const QString name = formatName(format);
  ByteCursor c(source.read(0, 6 + 16));
  const std::uint16_t reserved = c.u16le(), type = c.u16le(), count = c.u16le();
  if (c.failed()) return Result::failure(QStringLiteral("The %1 header is truncated").arg(name));
  if (reserved != 0 || type != (format == Format::Cur ? 2 : 1)) return Result::failure(QStringLiteral("Not a %1 file").arg(name));
  if (count == 0) return Result::failure(QStringLiteral("The %1 file holds no images").arg(name));
  // The first directory entry: width, height, colours, reserved, planes (or
  // hot spot), bits per pixel (or hot spot), size, offset.
  const int entryWidth = c.u8(), entryHeight = c.u8();
  c.skip(4);
  const int entryBits = c.u16le();
  c.skip(4);
  const std::uint32_t offset = c.u32le();
  if (c.failed()) return Result::failure(QStringLiteral("The %1 header is truncated").arg(name));

  const auto image = source.read(offset, 64);
  if (png::sniff(image)) {
    const auto h = png::readHeader(image);
    // A PNG whose header fails on 26 or more bytes returns that failure; with fewer bytes, the
    // entry's values are used instead.
    if (h || image.size() >= 26) return h;
  } else if (image.size() >= 16) {
    return bmp::readInfoHeader(ByteCursor(image), format, true);
  }
  // Reached when the image data is too short to read its own header; entry width and height are
  // one byte each, so 0 means 256.
  return Result::success(HeaderInfo{entryWidth ? entryWidth : 256, entryHeight ? entryHeight : 256, entryBits});
}

}  // namespace lvx::image::icon
