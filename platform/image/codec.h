#pragma once
// The shape every picture format has in the image layer: a row of the one
// format table (format.cpp). A new format is one row; no other file learns
// its signature.

#include "platform/image/byte_source.h"
#include "platform/image/format.h"
#include "platform/image/interrupt.h"
#include "platform/image/limits.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace lvx::image {

// What a header says before any pixel is decoded.
struct HeaderInfo {
  int width = 0;   // upright, at full size
  int height = 0;
  int bitsPerPixel = 0;  // as Params::bitsPerPixel
};

struct DecodeRequest {
  // 1, 2, 4 or 8: formats that decode at reduced scale (JPEG) do; others
  // decode at full size.
  int denominator = 1;
  // The cap on the size actually decoded.
  std::int64_t maxPixels = kMaxPixels;
  // Asked between rows, strips or scanline batches; null: never stops.
  Interrupt* interrupt = nullptr;
};

struct EncodeRequest {
  int jpegQuality = 75;
  // The path's extension, for formats with variants chosen by name (PNM).
  QString extension;
};

struct Codec {
  Format format;
  const char* name;  // "JPEG"
  // Extensions whose decoder (and writer) this is, with the dot, lower case.
  std::span<const char* const> readExtensions;
  std::span<const char* const> writeExtensions;
  // Cheap recognition from a file's first bytes, without side effects.
  bool (*sniff)(std::span<const std::uint8_t> head);
  // Formats without a signature (TGA) are recognised only when the
  // extension already names them.
  bool sniffOnlyByExtension;
  // Formats whose decoders reduce while decoding (DecodeRequest::denominator).
  bool decodesReduced;
  Outcome<HeaderInfo> (*header)(ByteSource& source);
  Outcome<QImage> (*decode)(ByteSource& source, const DecodeRequest& request);  // nullptr: none
  Outcome<QByteArray> (*encode)(const QImage& image, const EncodeRequest& request);  // nullptr: none
  // The names pictures of the format go by in folders: what the grid, the
  // scan, the slide show and the gallery look for (a subset of readExtensions;
  // rare alternative names decode when opened but are not looked for).
  std::span<const char* const> listedExtensions;
  // The names under which a changed picture is written back over its own file
  // (the viewer's Save, a turn on the grid): a subset of writeExtensions. Any
  // other name is written only through Save As.
  std::span<const char* const> inPlaceExtensions;
};

// Every format, in the order sniffing asks them.
std::span<const Codec> codecs();
// The row of a format; nullptr for Unknown.
const Codec* codecFor(Format format);

// A decoded picture's size checked against the cap; the reason when refused
// (a refusal: Outcome::refused).
QString refusedSizeText(Format format, std::int64_t width, std::int64_t height, std::int64_t maxPixels = kMaxPixels);

}  // namespace lvx::image
