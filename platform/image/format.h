#pragma once
// Picture formats as the image layer reports them. The numeric codes are the
// ones the program compares (0 unknown ... 11 TGA); further formats follow.

#include <QString>
#include <QStringList>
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
  Pnm = 12,  // PPM / PGM / PBM: readable and writable
  Webp = 13,  // read through Qt's image plugin
};

// The format whose decoder the extension selects (".jpg", ".TIF", ...; the dot
// is required, letter case ignored). Unknown for any other extension.
Format formatForExtension(QStringView extension);

// The format the writer for this extension produces; Unknown when there is none.
Format writeFormatForExtension(QStringView extension);

// The format a changed picture is written back in over its own file, chosen by
// that file's extension (letter case ignored); Unknown when pictures so named
// are written only under a new name (Save As).
Format inPlaceFormatForExtension(QStringView extension);

// Recognises a format from the first bytes of a file, without side effects.
// TGA has no signature: it is recognised only when `extensionFormat` is Tga and
// the header is plausible. Unknown when nothing matches.
Format sniff(std::span<const std::uint8_t> head, Format extensionFormat);

QString formatName(Format format);

// The extensions under which pictures are looked for in folders (the grid,
// Scan Directory, the slide show, the gallery), with the dot, lower case, in
// table order: every format the image layer reads, by its usual names.
const QStringList& pictureExtensions();
// True when the name ends in one of pictureExtensions() (letter case ignored).
bool isPictureName(QStringView fileName);
// A search mask ("*.jpg;*.bmp") followed by a pattern for every picture
// extension it does not name yet, so each use keeps its own patterns first.
QString pictureMask(QStringView baseMask);

}  // namespace lvx::image
