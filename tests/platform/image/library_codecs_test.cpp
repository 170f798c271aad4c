// PNG and TIFF decoding through libpng and libtiff, and the JPEG decoder's
// limits, on pictures written here by the libraries themselves in every
// layout that matters: each must decode to the pixels that were written, at
// 8 bits per sample, whatever the bits, alpha, strips, tiles or planes.

#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"

#include "support/image_compare.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace lvx::image {
namespace {

using test::Sandbox;

// Builds pictures with libpng and libtiff in many layouts, and JPEGs with libjpeg, keeping beside
// each PNG and TIFF file the 8-bit ARGB picture it should show. Each file is loaded through
// WorkImage or the codec and compared pixel by pixel. sampleAt gives every sample a value from its
// position and channel, to8 scales it to 8 bits with rounding, and maxDifference measures how far
// a decoded picture lies from its expectation. The TIFF header test feeds raw bytes, some built by
// hand and some cut short, to the TIFF codec's header reader, and the limit tests check that files
// needing too much memory or too many JPEG scans are refused. The pictures are 37 x 23, so neither
// side is a multiple of 8 or 16: packed rows end in padding bits, and the last tiles in each
// direction are only partly filled.
constexpr int kW = 37, kH = 23;

// The largest difference of any channel (alpha included) between two
// pictures of one size; 256 when the sizes differ.
int maxDifference(const QImage& a, const QImage& b) {
  // Returning 256, above any real channel difference of at most 255, makes every tolerance check
  // fail when the sizes differ.
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      // For Format_RGB32 pictures pixel() reports alpha 255, so an opaque decode matches an
      // expected ARGB32 picture whose alpha is 255.
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
        worst = std::max(worst, std::abs(d));
    }
  return worst;
}

// A raw sample of a test picture: every channel varies, alpha stays at 64 or
// more so premultiplied values keep their colour well.
int sampleAt(int x, int y, int channel, int maxValue) {
  // Example: x = 1, y = 2, channel 0, maxValue 255 gives (53 + 194 + 0 + 14) % 256 = 5. The
  // modulus keeps every value inside the sample depth, so a 1-bit picture gets only 0 and 1.
  const int v = (x * 53 + y * 97 + channel * 61 + x * y * 7) % (maxValue + 1);
  // Alpha (channel 3) is floored at a quarter of the range, 63 at 8 bits. At 1 bit the floor is 0.
  return channel == 3 ? std::max(v, maxValue / 4) : v;
}

// Scales 0..maxValue to 0..255 and rounds to nearest. At 2 bits, 1 becomes (255 + 1) / 3 = 85. At
// 16 bits, 65535 becomes 255. The value 0 maps to 0 and maxValue maps to 255.
int to8(int v, int maxValue) { return (v * 255 + maxValue / 2) / maxValue; }

// --- PNG --------------------------------------------------------------------------

struct PngSpec {
  const char* name;
  int colourType;  // PNG_COLOR_TYPE_*
  // Bits per sample or per palette index: 1, 2, 4, 8 or 16 across the cases.
  int depth;
  bool transparentColour = false;  // a tRNS chunk
  // Adam7 interlacing. The writer then sends every row once per pass.
  bool interlaced = false;
};

// Writes the case's picture with libpng and returns what it shows.
QImage writePng(const QString& path, const PngSpec& s) {
  const int maxValue = (1 << s.depth) - 1;
  const bool palette = s.colourType == PNG_COLOR_TYPE_PALETTE;
  // Samples per pixel in the file. Palette and grey pictures both take 1: the palette index or the
  // grey level.
  const int channels = s.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : s.colourType == PNG_COLOR_TYPE_RGB ? 3
                       : s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  // A palette has one entry per possible index, 2^depth, so 16 at depth 4. Other colour types get
  // a single unused entry.
  std::vector<png_color> colours(std::size_t(1) << (palette ? s.depth : 0));
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = png_color{png_byte(i * 37), png_byte(i * 91 + 5), png_byte(255 - i * 13)};
  // The colour keyed transparent by tRNS is the sample value of pixel (0, 0), so at least pixel
  // (0, 0) matches it. Palettes key index 1 instead.
  const int transparentIndex = 1, transparentGrey = sampleAt(0, 0, 0, maxValue);
  const int tr = sampleAt(0, 0, 0, maxValue), tg = sampleAt(0, 0, 1, maxValue), tb = sampleAt(0, 0, 2, maxValue);

  QImage expected(kW, kH, QImage::Format_ARGB32);
  std::vector<std::vector<std::uint8_t>> rows(kH);
  for (int y = 0; y < kH; ++y) {
    std::vector<int> values;
    for (int x = 0; x < kW; ++x) {
      int v[4];
      for (int c = 0; c < channels; ++c) v[c] = sampleAt(x, y, c, maxValue);
      // values collects the row's samples in file order, interleaved per pixel, for the packing
      // below.
      for (int c = 0; c < channels; ++c) values.push_back(v[c]);
      QRgb px = 0;
      if (palette) {
        const png_color& p = colours[std::size_t(v[0])];
        // A palette pixel shows its entry's colour exactly, with no scaling. Only index 1 is
        // transparent, and only when tRNS is present.
        px = qRgba(p.red, p.green, p.blue, s.transparentColour && v[0] == transparentIndex ? 0 : 255);
      } else if (channels <= 2) {
        const int g = to8(v[0], maxValue);
        const bool clear = s.transparentColour && v[0] == transparentGrey;
        // Grey with its own alpha channel takes that alpha. Plain grey is fully transparent only
        // where it equals the keyed level.
        px = qRgba(g, g, g, channels == 2 ? to8(v[1], maxValue) : clear ? 0 : 255);
      } else {
        // RGB keyed transparency needs all three samples to match the key.
        const bool clear = s.transparentColour && v[0] == tr && v[1] == tg && v[2] == tb;
        px = qRgba(to8(v[0], maxValue), to8(v[1], maxValue), to8(v[2], maxValue),
                   channels == 4 ? to8(v[3], maxValue) : clear ? 0 : 255);
      }
      expected.setPixel(x, y, px);
    }
    // Pack the row: bits below 8 most significant first, 16 bits big-endian.
    std::vector<std::uint8_t>& row = rows[std::size_t(y)];
    // Row bytes round up. grey1 holds 37 bits, so (37 + 7) / 8 = 5 bytes, and the 3 padding bits
    // stay zero.
    row.assign((std::size_t(kW) * channels * s.depth + 7) / 8, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (s.depth == 16) {
        row[2 * i] = std::uint8_t(values[i] >> 8);
        row[2 * i + 1] = std::uint8_t(values[i]);
      } else if (s.depth == 8) {
        row[i] = std::uint8_t(values[i]);
      } else {
        const std::size_t bit = i * s.depth;
        // Sub-byte samples fill each byte from the top. At depth 2, sample 9 starts at bit 18, so
        // it lands in byte 2 shifted left by 8 - 2 - 2 = 4.
        row[bit / 8] |= std::uint8_t(values[i] << (8 - s.depth - bit % 8));
      }
    }
  }

  FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng longjmps back here on any error in the calls below. The handler frees the structs,
  // closes the file and returns an empty picture, whose size then fails the comparison.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write " << s.name;
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return {};
  }
  png_init_io(png, f);
  // IHDR fixes size, depth, colour type and interlace before any row is written.
  png_set_IHDR(png, info, kW, kH, s.depth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The palette is set before png_write_info so that it is written ahead of the image data.
  if (palette) png_set_PLTE(png, info, colours.data(), int(colours.size()));
  if (s.transparentColour) {
    if (palette) {
      // The tRNS alpha table covers indices 0 and 1 only: index 0 is opaque and index 1 is clear.
      // PNG treats indices past the table's end as opaque.
      std::vector<png_byte> alphas(std::size_t(transparentIndex) + 1, 255);
      alphas[std::size_t(transparentIndex)] = 0;
      png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else {
      // libpng reads gray for grey types and red, green and blue for RGB, so filling all four
      // fields serves both.
      png_color_16 c{};
      c.gray = png_uint_16(transparentGrey);
      c.red = png_uint_16(tr);
      c.green = png_uint_16(tg);
      c.blue = png_uint_16(tb);
      png_set_tRNS(png, info, nullptr, 0, &c);
    }
  }
  png_write_info(png, info);
  // For Adam7 this returns 7, and libpng picks from each full row the pixels of the current pass,
  // so every row is handed over seven times. Without interlacing it returns 1.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (auto& row : rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return expected;
}

TEST(PngDecoding, EveryLayoutDecodesToItsPixelsAtEightBits) {
  const PngSpec cases[] = {
      {"grey1", PNG_COLOR_TYPE_GRAY, 1},           {"grey2", PNG_COLOR_TYPE_GRAY, 2},
      {"grey4", PNG_COLOR_TYPE_GRAY, 4},           {"grey8", PNG_COLOR_TYPE_GRAY, 8},
      {"grey16", PNG_COLOR_TYPE_GRAY, 16},         {"grey8-trns", PNG_COLOR_TYPE_GRAY, 8, true},
      {"grey16-trns", PNG_COLOR_TYPE_GRAY, 16, true}, {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {"rgb8", PNG_COLOR_TYPE_RGB, 8},
      {"rgb16", PNG_COLOR_TYPE_RGB, 16},           {"rgb8-trns", PNG_COLOR_TYPE_RGB, 8, true},
      {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},      {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"palette1", PNG_COLOR_TYPE_PALETTE, 1},     {"palette4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette8", PNG_COLOR_TYPE_PALETTE, 8},     {"palette4-trns", PNG_COLOR_TYPE_PALETTE, 4, true},
      {"rgba8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, true},
      {"palette2-interlaced", PNG_COLOR_TYPE_PALETTE, 2, false, true},
      {"grey16-interlaced", PNG_COLOR_TYPE_GRAY, 16, false, true},
  };
  Sandbox box;
  for (const PngSpec& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = box.file(QString::fromLatin1(c.name) + QStringLiteral(".png"));
    const QImage expected = writePng(path, c);
    WorkImage w;
    const Status s = w.loadFromFile(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Alpha is expected from the colour type's alpha bit (& binds tighter than ||) or from a tRNS
    // key.
    const bool alpha = c.colourType & PNG_COLOR_MASK_ALPHA || c.transparentColour;
    EXPECT_EQ(w.image().format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // 16-bit samples are scaled with rounding; libpng's may differ by one.
    EXPECT_LE(maxDifference(w.image(), expected), c.depth == 16 ? 1 : 0);
  }
}

// --- TIFF -------------------------------------------------------------------------

struct TiffSpec {
  const char* name;
  std::uint16_t photometric;
  std::uint16_t bits;
  // Colour samples plus any extra ones.
  std::uint16_t samples;
  std::uint16_t extra = 0;  // EXTRASAMPLE_* of a fourth (or second) sample, when samples say so
  std::uint16_t compression = COMPRESSION_NONE;
  bool tiled = false;
  bool separatePlanes = false;
  std::uint32_t rowsPerStrip = 0;  // 0: libtiff's default
};

// Writes the case's picture with libtiff and returns what it shows.
QImage writeTiff(const QString& path, const TiffSpec& s, int width = kW, int height = kH) {
  const int maxValue = (1 << s.bits) - 1;
  const bool palette = s.photometric == PHOTOMETRIC_PALETTE;
  const bool cmyk = s.photometric == PHOTOMETRIC_SEPARATED;
  // Colour samples: 3 for RGB, 4 for CMYK, 1 for grey and palette. Any sample beyond these counts
  // as extra.
  const int colours = s.photometric == PHOTOMETRIC_RGB ? 3 : cmyk ? 4 : 1;
  // An extra sample marked 0, unspecified, is written to the file but not treated as alpha.
  const bool alpha = s.samples > colours && s.extra != 0;
  // The colour map holds three tables of 2^bits 16-bit entries each. All three are sized even when
  // the picture is not a palette.
  std::vector<std::uint16_t> map[3];
  for (auto& m : map) m.resize(std::size_t(1) << s.bits);
  for (std::size_t i = 0; i < map[0].size() && palette; ++i) {
    // Multiplying an 8-bit value by 257 spreads it over 16 bits (255 becomes 65535), and the >> 8
    // below recovers it exactly: 200 * 257 = 51400, and 51400 >> 8 = 200.
    map[0][i] = std::uint16_t((i * 37 % 256) * 257);
    map[1][i] = std::uint16_t(((i * 91 + 5) % 256) * 257);
    map[2][i] = std::uint16_t(((255 - i * 13) % 256) * 257);
  }

  QImage expected(width, height, QImage::Format_ARGB32);
  // Samples of the whole picture, pixel-interleaved.
  std::vector<int> values(std::size_t(width) * height * s.samples);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int* v = &values[(std::size_t(y) * width + x) * s.samples];
      // The first extra sample, at index `colours`, gets the alpha pattern with its floor. Colour
      // samples use their own channel, so CMYK's K, channel 3, gets that floor as well.
      for (int c = 0; c < s.samples; ++c) v[c] = sampleAt(x, y, c == colours ? 3 : c, maxValue);
      const int a = alpha ? to8(v[colours], maxValue) : 255;
      int r = 0, g = 0, b = 0;
      if (palette) {
        r = map[0][std::size_t(v[0])] >> 8;
        g = map[1][std::size_t(v[0])] >> 8;
        b = map[2][std::size_t(v[0])] >> 8;
      } else if (cmyk) {
        // With ink stored as given, each colour is k * (255 - ink) / 255. C = 0 with K = 0 gives
        // 255, and full K gives 0.
        const int k = 255 - to8(v[3], maxValue);
        r = k * (255 - to8(v[0], maxValue)) / 255;
        g = k * (255 - to8(v[1], maxValue)) / 255;
        b = k * (255 - to8(v[2], maxValue)) / 255;
      } else if (colours == 3) {
        r = to8(v[0], maxValue);
        g = to8(v[1], maxValue);
        b = to8(v[2], maxValue);
      } else {
        // MinIsWhite stores 0 as white, so the grey level is inverted.
        r = g = b = s.photometric == PHOTOMETRIC_MINISWHITE ? 255 - to8(v[0], maxValue) : to8(v[0], maxValue);
      }
      // expected keeps the straight colour, set before the samples are premultiplied below.
      expected.setPixel(x, y, qRgba(r, g, b, a));
      // Associated alpha is stored premultiplied.
      if (alpha && s.extra == EXTRASAMPLE_ASSOCALPHA)
        for (int c = 0; c < colours; ++c) v[c] = (v[c] * v[colours] + maxValue / 2) / maxValue;
    }

  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif) {
    ADD_FAILURE() << "libtiff could not write " << s.name;
    return {};
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, s.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, s.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, s.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, s.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (palette) TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  if (s.samples > colours) {
    // ExtraSamples lists one entry per sample beyond the colours. Only the first carries the
    // case's kind; the rest stay unspecified.
    std::vector<std::uint16_t> extra(std::size_t(s.samples - colours), EXTRASAMPLE_UNSPECIFIED);
    extra[0] = s.extra;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, std::uint16_t(extra.size()), extra.data());
  }
  // Packs samples [first, first + n) of pixel-interleaved `from` (stride
  // `step` between pixels) into `out`, most significant bits first.
  auto pack = [&](std::vector<std::uint8_t>& out, const int* from, int n, int step, int perPixel) {
    out.assign((std::size_t(n) * perPixel * s.bits + 7) / 8, 0);
    for (int i = 0; i < n * perPixel; ++i) {
      // Takes sample i % perPixel of pixel i / perPixel. With perPixel 1 and step equal to
      // samples, this pulls one plane's samples out of interleaved data.
      const int v = from[(i / perPixel) * step + i % perPixel];
      if (s.bits == 16) {
        const std::uint16_t host = std::uint16_t(v);
        // 16-bit samples go in host byte order, which is what libtiff's write calls take.
        std::memcpy(&out[2 * std::size_t(i)], &host, 2);
      } else if (s.bits == 8) {
        out[std::size_t(i)] = std::uint8_t(v);
      } else {
        const std::size_t bit = std::size_t(i) * s.bits;
        out[bit / 8] |= std::uint8_t(v << (8 - s.bits - bit % 8));
      }
    }
  };
  std::vector<std::uint8_t> buffer;
  bool ok = true;
  if (s.tiled) {
    // With 16 x 16 tiles, 37 x 23 needs 3 x 2 = 6 tiles. The rightmost tiles hold 5 columns and
    // the bottom ones 7 rows.
    const int tile = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, std::uint32_t(tile));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, std::uint32_t(tile));
    // TIFFTileSize reads the fields set above, including the tile size, so it must come after
    // them.
    std::vector<std::uint8_t> tileBytes(std::size_t(TIFFTileSize(tif)));
    for (int ty = 0; ty < height; ty += tile)
      for (int tx = 0; tx < width; tx += tile) {
        // The buffer is cleared for each tile, so the parts outside the picture are written as
        // zeros rather than left over from the previous tile.
        std::fill(tileBytes.begin(), tileBytes.end(), 0);
        // Tile rows are stored at the full tile width, so each row's offset counts 16 pixels even
        // when only n of them hold data.
        const std::size_t rowBytes = (std::size_t(tile) * s.samples * s.bits + 7) / 8;
        for (int y = ty; y < std::min(ty + tile, height); ++y) {
          const int n = std::min(tile, width - tx);
          pack(buffer, &values[(std::size_t(y) * width + tx) * s.samples], n, s.samples, s.samples);
          std::memcpy(&tileBytes[std::size_t(y - ty) * rowBytes], buffer.data(), buffer.size());
        }
        // Only plane 0 is written here, so the tiled cases use the contiguous layout.
        ok &= TIFFWriteTile(tif, tileBytes.data(), std::uint32_t(tx), std::uint32_t(ty), 0, 0) >= 0;
      }
  } else {
    // The strip height must be set before the first scanline. TIFFDefaultStripSize is asked after
    // the other fields because it reads them.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, s.rowsPerStrip ? s.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
    // With separate planes, every row of sample 0 is written, then every row of sample 1, and so
    // on. The plane is TIFFWriteScanline's last argument.
    for (int plane = 0; plane < (s.separatePlanes ? s.samples : 1); ++plane)
      for (int y = 0; y < height; ++y) {
        const int* row = &values[std::size_t(y) * width * s.samples];
        if (s.separatePlanes)
          pack(buffer, row + plane, width, s.samples, 1);
        else
          pack(buffer, row, width, s.samples, s.samples);
        // TIFFWriteScanline returns -1 on error, so any failed row clears ok.
        ok &= TIFFWriteScanline(tif, buffer.data(), std::uint32_t(y), std::uint16_t(plane)) >= 0;
      }
  }
  TIFFClose(tif);
  EXPECT_TRUE(ok) << s.name;
  return expected;
}

TEST(TiffDecoding, EveryLayoutDecodesToItsPixelsAtEightBits) {
  const TiffSpec cases[] = {
      {"bilevel", PHOTOMETRIC_MINISBLACK, 1, 1},
      {"bilevel-white", PHOTOMETRIC_MINISWHITE, 1, 1, 0, COMPRESSION_PACKBITS},
      {"grey4", PHOTOMETRIC_MINISBLACK, 4, 1},
      {"grey8", PHOTOMETRIC_MINISBLACK, 8, 1, 0, COMPRESSION_LZW},
      {"grey16", PHOTOMETRIC_MINISBLACK, 16, 1, 0, COMPRESSION_ADOBE_DEFLATE},
      {"grey8-alpha", PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_UNASSALPHA},
      {"rgb8", PHOTOMETRIC_RGB, 8, 3, 0, COMPRESSION_LZW},
      {"rgb16", PHOTOMETRIC_RGB, 16, 3},
      {"rgba8", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_ADOBE_DEFLATE},
      {"rgba8-premultiplied", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA},
      {"rgba16", PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_LZW},
      {"rgb8-one-strip", PHOTOMETRIC_RGB, 8, 3, 0, COMPRESSION_LZW, false, false, kH},
      {"palette4", PHOTOMETRIC_PALETTE, 4, 1},
      {"palette8", PHOTOMETRIC_PALETTE, 8, 1, 0, COMPRESSION_LZW},
      {"cmyk8", PHOTOMETRIC_SEPARATED, 8, 4, 0, COMPRESSION_LZW},
      {"cmyk16", PHOTOMETRIC_SEPARATED, 16, 4, 0, COMPRESSION_ADOBE_DEFLATE},
      // Through libtiff's RGBA reader: tiles, separate planes.
      {"rgb8-tiled", PHOTOMETRIC_RGB, 8, 3, 0, COMPRESSION_LZW, true},
      {"rgba8-tiled", PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, COMPRESSION_NONE, true},
      {"rgb8-planes", PHOTOMETRIC_RGB, 8, 3, 0, COMPRESSION_NONE, false, true},
      {"cmyk8-tiled", PHOTOMETRIC_SEPARATED, 8, 4, 0, COMPRESSION_NONE, true},
  };
  Sandbox box;
  for (const TiffSpec& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = box.file(QString::fromLatin1(c.name) + QStringLiteral(".tif"));
    const QImage expected = writeTiff(path, c);
    WorkImage w;
    // The header alone, read without decoding, must already give the format and size.
    const Params p = w.paramsFromFile(path);
    EXPECT_EQ(p.format, Format::Tiff);
    EXPECT_EQ(QSize(p.width, p.height), QSize(kW, kH));
    const Status s = w.loadFromFile(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // Alpha is expected only when the case names an extra-sample kind.
    const bool alpha = c.extra != 0;
    EXPECT_EQ(w.image().format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Premultiplied values come back within rounding; CMYK within libtiff's.
    const int tolerance = c.extra == EXTRASAMPLE_ASSOCALPHA || c.bits == 16 ? 2 : c.tiled && alpha ? 2 : 1;
    EXPECT_LE(maxDifference(w.image(), expected), tolerance);
  }
}

TEST(TiffDecoding, HeaderReadsBigTiffAndBothByteOrdersAndRefusesBrokenDirectories) {
  // A classic little-endian file of ours, then the same directory rewritten.
  Sandbox box;
  const QString path = box.file(QStringLiteral("a.tif"));
  writeTiff(path, {"rgb8", PHOTOMETRIC_RGB, 8, 3});
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray good = f.readAll();
  MemoryBytes source(good);
  const auto info = codecFor(Format::Tiff)->header(source);
  ASSERT_TRUE(info) << info.error.toStdString();
  EXPECT_EQ(info->width, kW);
  // 24 bits per pixel are 3 samples of 8 bits.
  EXPECT_EQ(info->bitsPerPixel, 24);

  // Big-endian BigTIFF built by hand: header, then a directory of three
  // entries (width LONG8-sized SHORT inline, height LONG, samples SHORT).
  QByteArray big("MM\x00\x2B\x00\x08\x00\x00", 8);
  auto be = [&](std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) big.append(char((v >> (8 * i)) & 0xFF));
  };
  // 16 is the 8-byte header plus this 8-byte field, so the directory follows at once.
  be(16, 8);  // the directory's offset
  // Each entry is 2 bytes of tag, 2 of type, 8 of count and 8 of value, so the whole file is 16 +
  // 8 + 60 + 8 = 92 bytes.
  be(3, 8);   // three entries of 20 bytes
  be(256, 2), be(3, 2), be(1, 8), be(std::uint64_t(640) << 48, 8);
  be(257, 2), be(4, 2), be(1, 8), be(std::uint64_t(480) << 32, 8);
  be(277, 2), be(3, 2), be(1, 8), be(std::uint64_t(3) << 48, 8);
  // A zero offset to the next directory ends the chain.
  be(0, 8);
  MemoryBytes bigSource(big);
  const auto bigInfo = codecFor(Format::Tiff)->header(bigSource);
  ASSERT_TRUE(bigInfo) << bigInfo.error.toStdString();
  EXPECT_EQ(QSize(bigInfo->width, bigInfo->height), QSize(640, 480));
  EXPECT_EQ(bigInfo->bitsPerPixel, 3);  // no BitsPerSample: 1 bit each

  // Cut to 7 bytes, the header itself is incomplete. big.left(40) stops inside the first entry,
  // which runs from byte 24 to byte 44. The two hand-made classic headers give a directory offset
  // of 0 or one lying past the 8 bytes supplied.
  for (const QByteArray& broken : {good.left(7), good.left(12), QByteArray("II\x2A\x00\x00\x00\x00\x00", 8),
                                   QByteArray("II\x2A\x00\xFF\xFF\xFF\x7F", 8), big.left(40)}) {
    // The hex bytes in the trace show which input was accepted.
    SCOPED_TRACE(broken.toHex().toStdString());
    MemoryBytes b(broken);
    EXPECT_FALSE(codecFor(Format::Tiff)->header(b));
  }
}

TEST(TiffDecoding, OneTileTooLargeForTheRgbaReaderIsRefusedNotAllocated) {
  // Tiled CMYK goes through libtiff's RGBA reader, which holds a whole tile:
  // one tile of 5000 x 4000 x 4 bytes is more than the working memory one
  // picture may take beside its pixels.
  Sandbox box;
  const QString path = box.file(QStringLiteral("strip.tif"));
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 5000u);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4000u);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  // Tile width must be a multiple of 16, and 5008 is the first one not below 5000. The tile then
  // holds 5008 * 4000 * 4 = 80,128,000 bytes.
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, 5008u);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, 4000u);
  std::vector<std::uint8_t> tile(std::size_t(TIFFTileSize(tif)), 0);
  ASSERT_GE(TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0), 0);
  TIFFClose(tif);
  WorkImage w;
  // The picture already loaded must survive the refused load, as checked below.
  w.setImage(test::makePicture(4, 4));
  const Status s = w.loadFromFile(path);
  ASSERT_FALSE(s.ok);
  EXPECT_TRUE(s.error.contains(QLatin1String("memory"))) << s.error.toStdString();
  EXPECT_EQ(w.image().size(), QSize(4, 4));

  // RGB is read a scanline at a time, however large the strips are.
  const QString rgb = box.file(QStringLiteral("rgb.tif"));
  // One strip of 1000 rows of 2000 RGB pixels is 6,000,000 bytes. It must still load, because rows
  // are read one at a time.
  const QImage expected =
      writeTiff(rgb, {"rgb", PHOTOMETRIC_RGB, 8, 3, 0, COMPRESSION_ADOBE_DEFLATE, false, false, 1000}, 2000, 1000);
  const Status ok = w.loadFromFile(rgb);
  ASSERT_TRUE(ok.ok) << ok.error.toStdString();
  EXPECT_LE(maxDifference(w.image(), expected), 1);
}

// --- JPEG limits --------------------------------------------------------------------

// Encodes with libjpeg: progressive (its standard script, or `scans` scans
// of one coefficient band each), in CMYK or YCbCr.
QByteArray progressiveJpeg(const QImage& picture, bool cmyk, int scans = 0) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest lets libjpeg allocate the output buffer and report its size. The buffer is freed
  // after copying.
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(picture.width());
  cinfo.image_height = JDIMENSION(picture.height());
  cinfo.input_components = cmyk ? 4 : 3;
  cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so it must come after it. For CMYK it keeps all four
  // components at full resolution; for RGB it codes YCbCr with chroma halved both ways.
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&cinfo, 80, TRUE);
  std::vector<jpeg_scan_info> script;
  if (scans > 0) {
    // A DC scan of every component, then AC bands of one coefficient each,
    // round the components, until there are `scans` scans.
    jpeg_scan_info dc{};
    dc.comps_in_scan = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c) dc.component_index[c] = c;
    script.push_back(dc);
    // Example: 40 scans for YCbCr are 1 DC scan plus 39 AC scans, covering bands 1 to 13 for each
    // of the 3 components.
    for (int k = 1; int(script.size()) < scans; ++k)
      for (int c = 0; c < cinfo.num_components && int(script.size()) < scans; ++c) {
        jpeg_scan_info ac{};
        ac.comps_in_scan = 1;
        ac.component_index[0] = c;
        // (k - 1) % 63 + 1 keeps the band within AC coefficients 1..63.
        ac.Ss = ac.Se = (k - 1) % 63 + 1;
        ac.Ah = 0;
        ac.Al = 0;
        script.push_back(ac);
      }
    // scan_info points into script, which lives until the function returns and so outlasts
    // compression.
    cinfo.scan_info = script.data();
    cinfo.num_scans = int(script.size());
  } else {
    jpeg_simple_progression(&cinfo);
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(std::size_t(picture.width()) * cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline counts the rows already written, so it is the row to fill next.
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      std::uint8_t* p = &row[std::size_t(x) * cinfo.input_components];
      if (cmyk) {
        // Adobe's inverted CMYK (libjpeg writes the Adobe marker): 255 is no ink.
        p[0] = std::uint8_t(qRed(c));
        p[1] = std::uint8_t(qGreen(c));
        p[2] = std::uint8_t(qBlue(c));
        // The fourth channel is set to 255, no black ink.
        p[3] = 255;
      } else {
        p[0] = std::uint8_t(qRed(c));
        p[1] = std::uint8_t(qGreen(c));
        p[2] = std::uint8_t(qBlue(c));
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied before the libjpeg buffer is freed.
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);
  return bytes;
}

// The span only views b's bytes, so b must outlive it. The calls below pass temporaries, which
// last until the end of the full expression.
std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

TEST(JpegLimits, AProgressiveFileWhoseCoefficientsExceedTheBudgetIsRefused) {
  // 2000 x 1500 progressive YCbCr: libjpeg keeps about 9 MB of coefficients
  // whatever the scale, while a quarter-scale picture is 500 x 375.
  const QByteArray file = progressiveJpeg(test::makePicture(2000, 1500), false);
  // The quarter-scale picture at 4 bytes a pixel: 500 * 375 * 4 = 750,000 bytes.
  const std::int64_t picture = 500 * 375 * 4;
  // The 9 MB are about 4.5 million coefficients of 2 bytes each: 2000 x 1500 luma plus two 1000 x
  // 750 chroma planes. A slack of 6 MB is below that; 16 MB is above it.
  const auto tight = jpeg::decode(bytesOf(file), 4, kMaxPixels, file.size() + picture + 6'000'000);
  ASSERT_FALSE(tight);
  EXPECT_TRUE(tight.error.contains(QLatin1String("more memory"))) << tight.error.toStdString();
  const auto roomy = jpeg::decode(bytesOf(file), 4, kMaxPixels, file.size() + picture + 16'000'000);
  ASSERT_TRUE(roomy) << roomy.error.toStdString();
  EXPECT_EQ(roomy->size(), QSize(500, 375));
  // The default budget is the picture's own size plus working memory.
  EXPECT_TRUE(jpeg::decode(bytesOf(file), 1));

  // CMYK at full size: four full-resolution components.
  const QImage small = test::makePicture(120, 80);
  const auto cmyk = jpeg::decode(bytesOf(progressiveJpeg(small, true)), 1);
  ASSERT_TRUE(cmyk) << cmyk.error.toStdString();
  // The coding is lossy, so only a mean difference per channel below 6 is required.
  EXPECT_LT(test::meanChannelDifference(*cmyk, small), 6.0);
}

TEST(JpegLimits, AProgressiveFileWithMoreScansThanAnyEncoderWritesIsRefused) {
  const QImage picture = test::makePicture(64, 48);
  // 40 scans are accepted. kMaxScans + 50 must be refused with an error that names scans.
  const auto usual = jpeg::decode(bytesOf(progressiveJpeg(picture, false, 40)), 1);
  ASSERT_TRUE(usual) << usual.error.toStdString();
  const auto many = jpeg::decode(bytesOf(progressiveJpeg(picture, false, jpeg::kMaxScans + 50)), 1);
  ASSERT_FALSE(many);
  EXPECT_TRUE(many.error.contains(QLatin1String("scans"))) << many.error.toStdString();
}

}  // namespace
}  // namespace lvx::image
