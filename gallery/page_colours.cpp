/*
 * Converts colours between QColor, HTML text and colour text, and lets PageColours keep the five
 * page colours and the background picture in the settings store. Each entry of the pageColours
 * table ties a colour to its label, its two keys and its initial value. colour reads only the
 * colour-text key, while choose writes both keys after a confirmed pick. The background uses one
 * key whose default value means no picture.
 */
#include "gallery/page_colours.h"

#include <QStringList>

namespace lvx::gallery {

namespace keys = settings::keys;

namespace {

struct NamedColour {
  const char* name;
  QRgb rgb;
};

// Stored as QRgb (0xRRGGBB), not in the 0x00BBGGRR order that colour numbers use.
constexpr NamedColour kStandardColours[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000}, {"clGreen", 0x008000},  {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080}, {"clTeal", 0x008080},   {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},    {"clLime", 0x00FF00},   {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
};

// Two upper-case hex digits, zero-padded: 10 gives "0A".
QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

// A colour number 0x00BBGGRR.
std::optional<QColor> fromColourNumber(qint64 n) {
  // Only 24 bits are accepted, and the low byte is red: 0x563412 gives red 0x12, green 0x34, blue
  // 0x56.
  if (n < 0 || n > 0xFFFFFF) return std::nullopt;
  return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

}  // namespace

const std::vector<PageColourInfo>& pageColours() {
  static const std::vector<PageColourInfo> list = {
      {PageColour::PageBackground, "Page Background Color", keys::PageBackgroundColor,
       keys::TColorPageBackgroundColor, 0xFFFFFF},
      {PageColour::Text, "Text Color", keys::TextColor, keys::TColorTextColor, 0x000000},
      {PageColour::Link, "Link Color", keys::LinkTextColor, keys::TColorLinkTextColor, 0x0000FF},
      {PageColour::ActiveLink, "Active Link Color", keys::ActiveLinkColor, keys::TColorActiveLinkColor, 0x008000},
      {PageColour::VisitedLink, "Visited Link Color", keys::VisitedLinkColor, keys::TColorVisitedLinkColor,
       0xFF0000},
  };
  return list;
}

const PageColourInfo& pageColourInfo(PageColour which) {
  for (const PageColourInfo& info : pageColours())
    if (info.which == which) return info;
  // Reached only by a value outside the five listed.
  return pageColours().front();
}

QString htmlColorText(const QColor& c) {
  return QLatin1Char('#') + hex2(c.red()) + hex2(c.green()) + hex2(c.blue());
}

QString colorConstantText(const QColor& c) {
  // Alpha is masked off so that an opaque colour can match the table's 24-bit values.
  const QRgb rgb = c.rgb() & 0xFFFFFF;
  for (const NamedColour& n : kStandardColours)
    if (n.rgb == rgb) return QString::fromLatin1(n.name);
  // Unnamed colours are written in blue, green, red order: (0x12, 0x34, 0x56) gives "$00563412",
  // which colorFromText reads back as the same colour.
  return QStringLiteral("$00") + hex2(c.blue()) + hex2(c.green()) + hex2(c.red());
}

std::optional<QColor> colorFromText(const QString& text) {
  const QString t = text.trimmed();
  for (const NamedColour& n : kStandardColours)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return QColor(n.rgb);
  bool ok = false;
  qint64 n = 0;
  // "$" and "0x" prefixes are read as hexadecimal and anything else as decimal. A failed parse, or
  // a value outside 24 bits, gives nothing.
  if (t.startsWith(QLatin1Char('$')))
    n = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    n = t.mid(2).toLongLong(&ok, 16);
  else
    n = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return fromColourNumber(n);
}

const std::vector<PictureFilter>& backgroundFilters() {
  static const std::vector<PictureFilter> list = {
      {"All graphics",
       "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf;*.tga;*.targa;"
       "*.vda;*.icb;*.vst;*.pix;*.pxm;*.ppm;*.pgm;*.pbm;*.avi"},
      {"TIFF Bitmap (TIF;TIFF)", "*.tif;*.tiff"},
      {"CompuServe Bitmap (GIF)", "*.gif"},
      {"JPEG Bitmap (JPG;JPEG;JPE)", "*.jpg;*.jpeg;*.jpe"},
      {"PaintBrush (PCX)", "*.pcx"},
      {"Windows Bitmap (BMP;DIB;RLE)", "*.bmp;*.dib;*.rle"},
      {"Windows Icon (ICO)", "*.ico"},
      {"Windows Cursor (CUR)", "*.cur"},
      {"Portable Network Graphics (PNG)", "*.png"},
      {"Windows Metafile (WMF)", "*.wmf"},
      {"Enhanced Windows Metafile (EMF)", "*.emf"},
      {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"},
      {"Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM)", "*.pxm;*.ppm;*.pgm;*.pbm"},
      {"Video for Windows (AVI)", "*.avi"},
  };
  return list;
}

QString backgroundFilterText() {
  QStringList parts;
  for (const PictureFilter& f : backgroundFilters()) {
    QString patterns = QString::fromLatin1(f.patterns);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Each entry becomes "description (patterns)", with ";" turned into spaces, e.g. "Windows Icon
    // (ICO) (*.ico)". Entries are joined with ";;", the separator Qt file dialogs use.
    parts << QString::fromLatin1(f.description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return parts.join(QStringLiteral(";;"));
}

PageColours::PageColours(settings::SettingsStore& settings) : settings_(settings) {}

QColor PageColours::colour(PageColour which) const {
  const PageColourInfo& info = pageColourInfo(which);
  // Missing or unreadable colour text falls back to the table's initial colour, so an unset Link
  // colour is 0x0000FF, blue.
  return colorFromText(settings::read(settings_, info.text)).value_or(QColor(info.initial));
}

std::optional<QColor> PageColours::choose(PageColour which, IColorDialog& dialog) {
  const PageColourInfo& info = pageColourInfo(which);
  // The dialog opens on the stored colour; a cancelled dialog stores nothing.
  const std::optional<QColor> chosen = dialog.pick(colour(which));
  if (!chosen) return std::nullopt;
  // Both forms are written, HTML for the pages and colour text for colour(), so the two keys stay
  // in step.
  settings::write(settings_, info.html, htmlColorText(*chosen));
  settings::write(settings_, info.text, colorConstantText(*chosen));
  return chosen;
}

QString PageColours::background() const { return settings::read(settings_, keys::PageBackGroundImage); }

bool PageColours::hasBackground() const { return background() != QLatin1String(keys::PageBackGroundImage.def); }

std::optional<QString> PageColours::chooseBackground(IPictureFileDialog& dialog) {
  QString folder;
  if (hasBackground()) {
    const QString path = background();
    // Folder part up to and including the last "/": "C:/Pics/sky.jpg" gives "C:/Pics/". A path
    // with no "/" gives an empty folder.
    folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
  }
  const std::optional<QString> chosen = dialog.open(folder, backgroundFilterText());
  // An empty path counts as a cancel and leaves the stored background as it was.
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  settings::write(settings_, keys::PageBackGroundImage, *chosen);
  return chosen;
}

void PageColours::clearBackground() {
  settings::write(settings_, keys::PageBackGroundImage, QString::fromLatin1(keys::PageBackGroundImage.def));
}

}  // namespace lvx::gallery
