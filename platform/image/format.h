#pragma once
// Picture formats as the image layer reports them. The numeric codes are the
// ones the program compares (0 unknown ... 11 TGA); further formats follow.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>

namespace lvx::image {

enum class Format : int {
  Unknown = 0,
  Tiff = 1,
  Gif = 2,
  Jpeg = 3,
  Pcx = 4,
  Bmp = 5,
  Ico = 6,
  Cur = 7,
  Png = 8,
  Wmf = 9,
  Emf = 10,
  Tga = 11,
  Pnm = 12,  // PPM / PGM / PBM: readable and writable, not in the folder mask
};

// The format whose decoder the extension selects (".jpg", ".TIF", ...; the dot
// is required, letter case ignored). Unknown for any other extension.
Format formatForExtension(QStringView extension);

// The format the writer for this extension produces; Unknown when there is none.
Format writeFormatForExtension(QStringView extension);

// Recognises a format from the first bytes of a file, without side effects.
// TGA has no signature: it is recognised only when `extensionFormat` is Tga and
// the header is plausible. Unknown when nothing matches.
Format sniff(std::span<const std::uint8_t> head, Format extensionFormat);

QString formatName(Format format);

}  // namespace lvx::image
