// The one table of picture formats: each row names a format's extensions and
// its sniff, header, decode and encode functions, which live in the format's
// own file. Sniffing asks the rows in table order.

#include "platform/image/format.h"

#include "platform/image/bmp.h"
#include "platform/image/codec.h"
#include "platform/image/gif.h"
#include "platform/image/gif_writer.h"
#include "platform/image/icon.h"
#include "platform/image/jpeg.h"
#include "platform/image/metafile.h"
#include "platform/image/pcx.h"
#include "platform/image/png.h"
#include "platform/image/pnm.h"
#include "platform/image/qt_codecs.h"
#include "platform/image/tga.h"
#include "platform/image/tiff.h"
#include "platform/image/webp.h"

#include <algorithm>

namespace lvx::image {
namespace {

// --- adapters that give every format the shape of a row ---------------------

template <Outcome<HeaderInfo> (*Parse)(std::span<const std::uint8_t>)>
Outcome<HeaderInfo> fromHead(ByteSource& source) {
  return Parse(source.read(0, kHeadBytes));
}

Outcome<HeaderInfo> pcxHeader(std::span<const std::uint8_t> bytes) {
  const auto h = pcx::readHeader(bytes);
  if (!h) return Outcome<HeaderInfo>::failure(h.error);
  return Outcome<HeaderInfo>::success(HeaderInfo{h->width, h->height, h->bitsPerPixel * h->planes});
}

Outcome<HeaderInfo> tgaHeader(std::span<const std::uint8_t> bytes) {
  const auto h = tga::readHeader(bytes);
  if (!h) return Outcome<HeaderInfo>::failure(h.error);
  return Outcome<HeaderInfo>::success(HeaderInfo{h->width, h->height, h->pixelDepth});
}

// Metafiles are drawn in true colour.
template <Format F>
Outcome<HeaderInfo> metafileHeader(std::span<const std::uint8_t> bytes) {
  const auto h = metafile::readHeader(bytes, F);
  if (!h) return Outcome<HeaderInfo>::failure(h.error);
  return Outcome<HeaderInfo>::success(HeaderInfo{h->width, h->height, 24});
}

template <Format F>
Outcome<HeaderInfo> iconHeader(ByteSource& source) {
  return icon::header(source, F);
}

template <Format F>
Outcome<QImage> qtDecode(ByteSource& source, const DecodeRequest& request) {
  const auto h = codecFor(F)->header(source);
  if (!h) return Outcome<QImage>::failure(h.error);
  return qtcodec::decode(source, F, *h, request);
}

// Qt's WebP reader holds the whole file, and libwebp needs more than the
// picture for some kinds of it: a picture whose decode would not fit within
// the memory one picture may take is refused before anything is read.
Outcome<QImage> webpDecode(ByteSource& source, const DecodeRequest& request) {
  const auto h = codecFor(Format::Webp)->header(source);
  if (!h) return Outcome<QImage>::failure(h.error);
  if (pixelCountOk(h->width, h->height, request.maxPixels) &&
      std::int64_t(h->width) * h->height * 4 + webp::workingBytes(source, *h) > decodeBudget(h->width, h->height))
    return Outcome<QImage>::refused(
        QStringLiteral("The WebP picture needs more memory to decode than one picture may take"));
  return qtcodec::decode(source, Format::Webp, *h, request);
}

// Our own decoders read the whole file, which must fit beside the picture
// within the memory one picture may take.
template <Format F, Outcome<QImage> (*Decode)(std::span<const std::uint8_t>, std::int64_t, Interrupt*)>
Outcome<QImage> wholeFileDecode(ByteSource& source, const DecodeRequest& request) {
  const auto h = codecFor(F)->header(source);
  if (!h) return Outcome<QImage>::failure(h.error);
  const std::int64_t picture = pixelCountOk(h->width, h->height) ? std::int64_t(h->width) * h->height * 4 : 0;
  const auto bytes =
      source.all(static_cast<std::uint64_t>(std::max<std::int64_t>(decodeBudget(h->width, h->height) - picture, 0)));
  if (!bytes)
    return Outcome<QImage>::refused(
        QStringLiteral("The %1 file is too large to decode within the memory one picture may take").arg(formatName(F)));
  return Decode(*bytes, request.maxPixels, request.interrupt);
}

// Drawn by the helper process, which reads the file itself.
template <Format F>
Outcome<QImage> metafileDecode(ByteSource& source, const DecodeRequest& request) {
  if (source.path().isEmpty()) return Outcome<QImage>::failure(QStringLiteral("Metafiles are drawn from files only"));
  auto image = metafile::render(source.path(), F, 10000, request.interrupt);
  if (image && !pixelCountOk(image->width(), image->height(), request.maxPixels))
    return Outcome<QImage>::refused(refusedSizeText(F, image->width(), image->height(), request.maxPixels));
  return image;
}

Outcome<QByteArray> jpegEncode(const QImage& image, const EncodeRequest& r) { return jpeg::encode(image, r.jpegQuality); }
Outcome<QByteArray> gifEncode(const QImage& image, const EncodeRequest&) { return gif::encode(image); }
Outcome<QByteArray> pcxEncode(const QImage& image, const EncodeRequest&) { return pcx::encode(image); }
Outcome<QByteArray> tgaEncode(const QImage& image, const EncodeRequest&) { return tga::encode(image); }

template <Format F>
Outcome<QByteArray> qtEncode(const QImage& image, const EncodeRequest&) {
  return qtcodec::encode(image, F);
}

// The PNM variant follows the name: .pgm grey, .pbm black and white, else colour.
Outcome<QByteArray> pnmEncode(const QImage& image, const EncodeRequest& r) {
  qtcodec::PnmKind kind = qtcodec::PnmKind::Pixmap;
  if (r.extension.compare(QLatin1String(".pgm"), Qt::CaseInsensitive) == 0) kind = qtcodec::PnmKind::Greymap;
  if (r.extension.compare(QLatin1String(".pbm"), Qt::CaseInsensitive) == 0) kind = qtcodec::PnmKind::Bitmap;
  return qtcodec::encode(image, Format::Pnm, kind);
}

// --- the table ---------------------------------------------------------------------

constexpr const char* kJpegRead[] = {".jpg", ".jpeg", ".jpe"};
constexpr const char* kJpegWrite[] = {".jpg", ".jpeg"};
constexpr const char* kPng[] = {".png"};
constexpr const char* kGif[] = {".gif"};
constexpr const char* kTiff[] = {".tif", ".tiff"};
constexpr const char* kBmpRead[] = {".bmp", ".dib", ".rle"};
constexpr const char* kBmpWrite[] = {".bmp"};
constexpr const char* kWmf[] = {".wmf"};
constexpr const char* kEmf[] = {".emf"};
constexpr const char* kPnm[] = {".pxm", ".ppm", ".pgm", ".pbm"};
constexpr const char* kTgaRead[] = {".tga", ".targa", ".vda", ".icb", ".vst", ".win"};
constexpr const char* kTgaWrite[] = {".tga"};
constexpr const char* kIco[] = {".ico"};
constexpr const char* kCur[] = {".cur"};
constexpr const char* kPcx[] = {".pcx"};
constexpr const char* kWebp[] = {".webp"};
// The names looked for in folders. NOTE: BMP's ".dib" and ".rle", the rarer
// Targa names and ".pxm" decode when a picture is opened by name, but are not
// looked for: most files named so are something else (".vst" is a Visio
// stencil), and each would cost the user an unknown-format box in a load.
constexpr const char* kBmpListed[] = {".bmp"};
constexpr const char* kPnmListed[] = {".ppm", ".pgm", ".pbm"};
constexpr const char* kTgaListed[] = {".tga"};

// NOTE: the order is the order of sniffing. TGA has no signature, so a
// plausible header counts only when the extension already says TGA; it is
// asked before the weak signatures of ICO, CUR and PCX, which some TGA headers
// happen to match (a true-colour header with a colour-map length reads as a
// cursor directory; a 10-byte image ID as a PCX manufacturer byte).
const Codec kCodecs[] = {
    {Format::Jpeg, "JPEG", kJpegRead, kJpegWrite, jpeg::sniff, false, true, jpeg::header, jpeg::decode, jpegEncode,
     kJpegRead, kJpegWrite},
    {Format::Png, "PNG", kPng, kPng, png::sniff, false, false, png::header, png::decode, qtEncode<Format::Png>, kPng,
     kPng},
    {Format::Gif, "GIF", kGif, kGif, gif::sniff, false, false, fromHead<gif::readHeader>, qtDecode<Format::Gif>,
     gifEncode, kGif, kGif},
    {Format::Tiff, "TIFF", kTiff, kTiff, tiff::sniff, false, false, tiff::header, tiff::decode, qtEncode<Format::Tiff>,
     kTiff, kTiff},
    {Format::Bmp, "BMP", kBmpRead, kBmpWrite, bmp::sniff, false, false, fromHead<bmp::readHeader>,
     qtDecode<Format::Bmp>, qtEncode<Format::Bmp>, kBmpListed, kBmpWrite},
    {Format::Wmf, "WMF", kWmf, {}, metafile::sniffWmf, false, false, fromHead<metafileHeader<Format::Wmf>>,
     metafileDecode<Format::Wmf>, nullptr, kWmf, {}},
    {Format::Emf, "EMF", kEmf, {}, metafile::sniffEmf, false, false, fromHead<metafileHeader<Format::Emf>>,
     metafileDecode<Format::Emf>, nullptr, kEmf, {}},
    {Format::Pnm, "PNM", kPnm, kPnm, pnm::sniff, false, false, fromHead<pnm::readHeader>, qtDecode<Format::Pnm>,
     pnmEncode, kPnmListed, {}},
    {Format::Tga, "TGA", kTgaRead, kTgaWrite, tga::sniff, true, false, fromHead<tgaHeader>,
     wholeFileDecode<Format::Tga, tga::decode>, tgaEncode, kTgaListed, kTgaWrite},
    {Format::Ico, "ICO", kIco, {}, icon::sniffIco, false, false, iconHeader<Format::Ico>, qtDecode<Format::Ico>,
     nullptr, kIco, {}},
    {Format::Cur, "CUR", kCur, {}, icon::sniffCur, false, false, iconHeader<Format::Cur>, qtDecode<Format::Cur>,
     nullptr, kCur, {}},
    {Format::Pcx, "PCX", kPcx, kPcx, pcx::sniff, false, false, fromHead<pcxHeader>,
     wholeFileDecode<Format::Pcx, pcx::decode>, pcxEncode, kPcx, kPcx},
    {Format::Webp, "WebP", kWebp, {}, webp::sniff, false, false, fromHead<webp::readHeader>, webpDecode,
     nullptr, kWebp, {}},
};

// The format of the first row whose `names` list holds the extension.
Format lookup(QStringView extension, std::span<const char* const> Codec::*names) {
  for (const Codec& c : kCodecs) {
    for (const char* e : c.*names)
      if (extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return c.format;
  }
  return Format::Unknown;
}

}  // namespace

std::span<const Codec> codecs() { return kCodecs; }

const Codec* codecFor(Format format) {
  for (const Codec& c : kCodecs)
    if (c.format == format) return &c;
  return nullptr;
}

Format formatForExtension(QStringView extension) { return lookup(extension, &Codec::readExtensions); }

Format writeFormatForExtension(QStringView extension) { return lookup(extension, &Codec::writeExtensions); }

Format inPlaceFormatForExtension(QStringView extension) { return lookup(extension, &Codec::inPlaceExtensions); }

QString formatName(Format format) {
  const Codec* c = codecFor(format);
  return c ? QString::fromLatin1(c->name) : QStringLiteral("unknown");
}

Format sniff(std::span<const std::uint8_t> head, Format extensionFormat) {
  for (const Codec& c : kCodecs) {
    if (c.sniffOnlyByExtension && c.format != extensionFormat) continue;
    if (c.sniff(head)) return c.format;
  }
  return Format::Unknown;
}

const QStringList& pictureExtensions() {
  static const QStringList list = [] {
    QStringList out;
    for (const Codec& c : kCodecs)
      for (const char* e : c.listedExtensions) out << QString::fromLatin1(e);
    return out;
  }();
  return list;
}

bool isPictureName(QStringView fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  const QStringView extension = fileName.mid(dot);
  return std::any_of(pictureExtensions().begin(), pictureExtensions().end(), [&](const QString& e) {
    return extension.compare(e, Qt::CaseInsensitive) == 0;
  });
}

QString pictureMask(QStringView baseMask) {
  QString mask = baseMask.toString();
  QStringList named;
  for (const QStringView pattern : baseMask.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    named << pattern.trimmed().toString().toLower();
  for (const QString& e : pictureExtensions()) {
    const QString pattern = QLatin1Char('*') + e;
    if (named.contains(pattern)) continue;
    if (!mask.isEmpty()) mask += QLatin1Char(';');
    mask += pattern;
  }
  return mask;
}

QString refusedSizeText(Format format, std::int64_t width, std::int64_t height, std::int64_t maxPixels) {
  const QString cap = maxPixels == kMaxPixels ? QString::fromLatin1(kMaxPixelsText)
                                              : QStringLiteral("%1 pixels").arg(maxPixels);
  return QStringLiteral("The %1 picture of %2 x %3 pixels is larger than %4")
      .arg(formatName(format))
      .arg(width)
      .arg(height)
      .arg(cap);
}

}  // namespace lvx::image
