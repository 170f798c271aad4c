// Peak resident memory for one hostile picture: small files that decode to
// 144 megapixels, each measured in a process of its own (so one file's peak
// cannot hide another's) for the two ways the program reads a picture:
//   view       the whole picture at full size (viewer, slide show, clipboard)
//   thumbnail  the folder load's build: header query, JPEG at a quarter,
//              Lanczos-3 to 100 pixels wide, JPEG at quality 75
// The files, made here once and kept in $LVX_BENCH_CORPUS/hostile/:
//   png16_rgba  16-bit RGBA PNG, 12000 x 12000
//   tiff16_rgba 16-bit RGBA TIFF, 12000 x 12000, one deflated strip
//   png8_rgba   8-bit RGBA PNG, 12000 x 12000
//   jpeg_cmyk   progressive CMYK JPEG, 12000 x 12000
// Figure: the worst peak over files and modes, divided by that file's picture
// at 8-bit RGBA (12000 x 12000 x 4 bytes) plus 100 MB; the goal is at most 1,
// and no peak above 800 MB. Peaks (VmHWM) include the process's own start-up
// memory.

#include "support/bench_support.h"

#include "platform/image/work_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

constexpr int kSide = 12000;
constexpr double kMB = 1e6;

using lvx::bench::corpusDir;

// Smooth content that compresses to a few megabytes: every channel a ramp,
// alpha below opaque, so nothing can take the opaque shortcut.
std::uint16_t sample16(int x, int y, int channel) {
  switch (channel) {
    case 0: return std::uint16_t(x * 5);
    case 1: return std::uint16_t(y * 5);
    case 2: return std::uint16_t((x + y) * 2);
    default: return std::uint16_t(0xC000 + (y & 0xFF));
  }
}

bool writePng(const QString& path, int depth) {
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kSide, kSide, depth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(std::size_t(kSide) * 4 * (depth / 8));
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 4; ++c) {
        const std::uint16_t v = sample16(x, y, c);
        if (depth == 16) {
          row[(std::size_t(x) * 4 + c) * 2] = std::uint8_t(v >> 8);
          row[(std::size_t(x) * 4 + c) * 2 + 1] = std::uint8_t(v);
        } else {
          row[std::size_t(x) * 4 + c] = std::uint8_t(v >> 8);
        }
      }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool writeTiff(const QString& path) {
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kSide));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(kSide));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  // One strip for the whole picture: the worst case for a reader that
  // decodes strip by strip.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kSide));
  std::vector<std::uint16_t> row(std::size_t(kSide) * 4);
  bool ok = true;
  for (int y = 0; y < kSide && ok; ++y) {
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 4; ++c) row[std::size_t(x) * 4 + c] = sample16(x, y, c);
    ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

bool writeProgressiveCmykJpeg(const QString& path) {
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = kSide;
  cinfo.image_height = kSide;
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 75, TRUE);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(std::size_t(kSide) * 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = int(cinfo.next_scanline);
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 4; ++c) row[std::size_t(x) * 4 + c] = std::uint8_t(sample16(x, y, c) >> 8);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

struct Hostile {
  const char* name;
  const char* file;
  bool (*make)(const QString&);
};

const Hostile kFiles[] = {
    {"png16_rgba", "png16_rgba_12000.png", [](const QString& p) { return writePng(p, 16); }},
    {"tiff16_rgba", "tiff16_rgba_12000.tif", writeTiff},
    {"png8_rgba", "png8_rgba_12000.png", [](const QString& p) { return writePng(p, 8); }},
    {"jpeg_cmyk", "jpeg_cmyk_progressive_12000.jpg", writeProgressiveCmykJpeg},
};

// The process's peak resident memory: VmHWM, which belongs to the memory of
// this program alone. NOTE: getrusage's ru_maxrss would do after fork, but
// after exec Linux carries the parent's peak over into it.
double peakRssMB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024.0 / kMB;
  }
  return -1;
}

// The child: reads one picture one way, then reports its own peak.
int measure(const QString& path, const QString& mode) {
  using lvx::image::Format;
  using lvx::image::JpegScale;
  lvx::image::WorkImage w;
  lvx::image::Status s = lvx::image::Status::success();
  if (mode == QLatin1String("view")) {
    w.setJpegScale(JpegScale::Full);
    s = w.loadFromFile(path);
  } else if (mode == QLatin1String("thumbnail")) {
    w.setJpegScale(JpegScale::Quarter);
    const auto p = w.paramsFromFile(path);
    if (p.format == Format::Jpeg && p.width < 100) w.setJpegScale(JpegScale::Full);
    s = w.loadFromFile(path, p.format == Format::Unknown ? Format::Png : p.format);
    if (s && w.width() >= 100) s = w.resample(100, -1);
    if (s) {
      QTemporaryDir dir;
      w.setDurableWrites(false);
      s = w.saveToFile(dir.filePath(QStringLiteral("thumb.jpg")));
    }
  }
  std::printf("PEAK %.1f %s %s\n", peakRssMB(), s ? "decoded" : "refused", qPrintable(s.error.left(120)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "measure") == 0)
    return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  if (argc == 2 && std::strcmp(argv[1], "idle") == 0) {
    std::printf("PEAK %.1f idle\n", peakRssMB());
    return 0;
  }

  const QString dir = corpusDir() + QStringLiteral("/hostile/");
  QDir().mkpath(dir);
  for (const Hostile& h : kFiles) {
    const QString path = dir + QLatin1String(h.file);
    if (QFileInfo::exists(path)) continue;
    std::printf("peak_memory_hostile: making %s\n", h.file);
    std::fflush(stdout);
    if (!h.make(path + QStringLiteral(".part")) || !QFile::rename(path + QStringLiteral(".part"), path)) {
      std::printf("peak_memory_hostile: could not make %s\n", h.file);
      return 1;
    }
  }

  auto child = [&](const QStringList& args, QString* status) -> double {
    QProcess p;
    p.start(QString::fromLocal8Bit(argv[0]), args);
    if (!p.waitForFinished(600'000) || p.exitCode() != 0) return -1;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const QStringList parts = out.split(QLatin1Char(' '));
    if (parts.size() < 2 || parts[0] != QLatin1String("PEAK")) return -1;
    if (status) *status = parts.mid(2).join(QLatin1Char(' '));
    return parts[1].toDouble();
  };

  const double idle = child({QStringLiteral("idle")}, nullptr);
  const double picture = double(kSide) * kSide * 4 / kMB;
  const double allowed = picture + 100;
  std::printf("peak_memory_hostile: picture at 8-bit RGBA %.0f MB, allowed %.0f MB (and never above 800 MB); "
              "a process that reads nothing peaks at %.1f MB\n",
              picture, allowed, idle);
  double worst = 0;
  double highest = 0;
  for (const Hostile& h : kFiles) {
    const QString path = dir + QLatin1String(h.file);
    for (const char* mode : {"view", "thumbnail"}) {
      QString status;
      const double peak = child({QStringLiteral("measure"), path, QLatin1String(mode)}, &status);
      if (peak < 0) {
        std::printf("  %-12s %-10s failed to run\n", h.name, mode);
        worst = std::max(worst, 99.0);
        continue;
      }
      std::printf("  %-12s %-10s peak %7.1f MB  ratio %.3f  %s\n", h.name, mode, peak, peak / allowed,
                  qPrintable(status));
      worst = std::max(worst, peak / allowed);
      highest = std::max(highest, peak);
    }
  }
  std::printf("peak_memory_hostile: highest peak %.1f MB (limit 800 MB)\n", highest);
  lvx::bench::printRatio("peak_memory_hostile", worst, 1.0, "rgba8_plus_100MB");
  return 0;
}
