// Peak resident memory for one hostile picture on each path the program
// reads pictures by, each measured in a process of its own (so one file's
// peak cannot hide another's):
//   load     a folder load of a folder holding the picture: header query,
//            decode (JPEG at a quarter), Lanczos-3 to the thumbnail, the
//            thumbnail file and the catalog record
//   among    the same with six 12 MP photographs on either side of it in
//            the folder, thumbnailed ahead on every core as it is reached
//   scan     Scan Directory's build of the same (BuildNewThumbNail)
//   show     the slide show: the slide decoded and fitted to a 1280 x 800
//            screen on the decoding thread, kept while the next slide (the
//            same picture under another name) decodes
//   viewer   the viewer's open: the whole picture at full size
//   gallery  a gallery run over a folder holding the picture: the copy, the
//            decode at a quarter and the thumbnail
// The files, made here once and kept in $LVX_BENCH_CORPUS/hostile/:
//   png16_rgba  16-bit RGBA PNG, 12000 x 12000
//   tiff16_rgba 16-bit RGBA TIFF, 12000 x 12000, one deflated strip
//   png8_rgba   8-bit RGBA PNG, 12000 x 12000
//   jpeg_cmyk   progressive CMYK JPEG, 12000 x 12000
//   png8_strip  8-bit RGBA PNG, 1000 x 144000 (narrower than the screen)
//   jpeg_thin   baseline JPEG, 1 x 12000 (3.6 KB)
// Figure per file and path: the peak less the same path's peak over a small
// picture (what the process takes whatever it reads), divided by the
// picture's budget (decodeBudget: 4 bytes a pixel plus 64 MB, at most
// 700 MB). The goal is at most 1 on every path. Peaks are VmHWM.

#include "support/bench_support.h"
#include "support/quiet_browser.h"

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "gallery/gallery_collector.h"
#include "gallery/gallery_run.h"
#include "platform/file_search.h"
#include "platform/image/jpeg.h"
#include "platform/image/limits.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "slideshow/slide_decoder.h"
#include "slideshow/slide_pause.h"
#include "viewer/viewer_opening.h"

#include <QApplication>
#include <QDirIterator>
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
#include <map>
#include <string>

#include <unistd.h>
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

bool writePng(const QString& path, int depth, int width = kSide, int height = kSide) {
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
  png_set_IHDR(png, info, std::uint32_t(width), std::uint32_t(height), depth, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(std::size_t(width) * 4 * (depth / 8));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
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

// A JPEG one pixel wide: 3.6 KB that a thumbnail 100 pixels wide would make
// 100 x 1,200,000.
bool writeThinJpeg(const QString& path) {
  QImage thin(1, 12000, QImage::Format_RGB32);
  for (int y = 0; y < thin.height(); ++y) thin.setPixel(0, y, qRgb(y & 0xFF, 90, 200));
  const auto bytes = lvx::image::jpeg::encode(thin, 75);
  QFile f(path);
  return bytes && f.open(QIODevice::WriteOnly) && f.write(*bytes) == bytes->size();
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
    {"png8_strip", "png8_rgba_1000x144000.png", [](const QString& p) { return writePng(p, 8, 1000, 144000); }},
    {"jpeg_thin", "jpeg_1x12000.jpg", writeThinJpeg},
};

// What every path reads besides the hostile files: its figure is the peak
// over this picture subtracted from the peak over a hostile one.
bool writeSmallPng(const QString& path) { return writePng(path, 8, 64, 48); }

const char* const kPaths[] = {"load", "among", "scan", "show", "viewer", "gallery"};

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

// --- the paths, through the program's own code -------------------------------

struct FixedTree : lvx::IFolderTree {
  QString folder;
  QString selectedFolder() const override { return folder; }
  void selectFolder(const QString& p) override { folder = p; }
  bool createDir(const QString&, const QString&, bool, QString*) override { return false; }
};

// Every window the paths talk to, silent.
struct SilentWindows : lvx::IPrompts, lvx::IImageView, lvx::IStatusBar, lvx::IProgressBar, lvx::IMessagePump,
                       lvx::IThumbGrid, lvx::gallery::IGalleryWizard, lvx::IProgressDialog, lvx::IDesktop,
                       lvx::gallery::IReplaceQuestion {
  // IPrompts
  void showMessage(const QString& text) override { messages << text; }
  void showError(const QString& text) override { messages << text; }
  // IImageView, IThumbGrid
  void clear() override { cells.clear(); }
  void setBackgroundWhite() override {}
  void setImage(const QImage&) override {}
  QImage image() const override { return {}; }
  QSize viewSize() const override { return {182, 143}; }
  // IStatusBar
  void setPanelText(int, const QString&) override {}
  QString panelText(int) const override { return {}; }
  // IProgressBar, IProgressDialog
  void setMaximum(int) override {}
  void setPosition(int) override {}
  int maximum() const override { return 0; }
  int position() const override { return 0; }
  // IMessagePump
  void processEvents() override {}
  // IThumbGrid (clear() is the image view's too)
  int imageCount() const override { return int(cells.size()); }
  void appendImage(const QString& file) override { cells << file; }
  void insertImage(int index, const QString& file) override { cells.insert(index, file); }
  void replaceImage(int index, const QString& file) override { cells[index] = file; }
  void deleteImage(int index) override { cells.removeAt(index); }
  QString imageFile(int index) const override { return cells.value(index); }
  int selectedImage() const override { return -1; }
  void setSelectedImage(int) override {}
  int thumbWidth() const override { return 100; }
  int thumbHeight() const override { return 100; }
  void setThumbSize(int, int) override {}
  int bottomGap() const override { return 15; }
  int imageAtPos(int, int) const override { return -1; }
  // IGalleryWizard, IProgressDialog, IDesktop
  bool execute(const QString&) override { return true; }
  void open(const QString&) override {}
  bool isOpen() const override { return true; }
  void setLabel(const QString&) override {}
  void close() override {}
  bool openUrl(const QUrl&) override { return true; }
  bool askReplace(const QString&) override { return true; }

  QStringList messages;
  QStringList cells;
};

// Hard links where the file system allows (the same bytes, no copy).
bool place(const QString& file, const QString& as) {
  return ::link(QFile::encodeName(file).constData(), QFile::encodeName(as).constData()) == 0 || QFile::copy(file, as);
}

// A folder load, or Scan Directory's build, of `file` in a folder of its own,
// or (`among`) a load of it between photographs of the corpus.
lvx::image::Status thumbnailPath(const QString& file, bool scan, QTemporaryDir& dir, bool among = false) {
  using namespace lvx;
  const QString program = dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
  const QString folder = dir.filePath(QStringLiteral("pics")) + QLatin1Char('/');
  QDir().mkpath(program);
  QDir().mkpath(folder);
  const QString picture = folder + QFileInfo(file).fileName();
  if (!place(file, picture)) return image::Status::failure(QStringLiteral("cannot place the picture"));
  for (int i = 0; among && i < 6; ++i) {
    const QString photo = corpusDir() + QStringLiteral("/12mp/photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
    if (!place(photo, folder + QStringLiteral("a_%1.jpg").arg(i)) || !place(photo, folder + QStringLiteral("z_%1.jpg").arg(i)))
      return image::Status::failure(QStringLiteral("no 12 MP photographs in the corpus"));
  }
  MainState state;
  ProcessLists lists;
  lists.create();
  settings::SettingsStore settings;
  settings::write(settings, settings::keys::ThumbNailThreads, 0);  // one worker per core
  catalog::CatalogTable table;
  catalog::openCatalogAtStartup(table, program);
  image::WorkImage work;
  FixedTree tree;
  SilentWindows windows;
  bench::QuietBrowserWindow quiet;
  BrowserCommands browser(state, lists, table, work, settings,
                          BrowserPorts{tree, windows, windows, windows, windows, windows, windows, windows, windows, quiet,
                                       quiet, quiet, quiet, quiet, quiet, quiet},
                          program);
  if (scan) {
    browser.ThumbBuilder.BuildNewThumbNail(picture);
  } else {
    tree.folder = folder;
    browser.Loader.selectionChanging();
    browser.Loader.selectionChanged();
  }
  table.open();
  const bool recorded = table.locate(picture, catalog::LocateOptions::none());
  const bool ok = recorded && QFileInfo::exists(table.current().Filestore);
  table.close();
  if (!ok) return image::Status::failure(QStringLiteral("no thumbnail"));
  // A picture refused for its size is shown as a placeholder: say which.
  return windows.messages.isEmpty() ? image::Status::success()
                                    : image::Status::failure(windows.messages.join(QLatin1Char(' ')).simplified(),
                                                             image::Failure::Refused);
}

// The show: the slide decoded on the decoding thread and kept while the next
// one (the same picture under another name) decodes.
lvx::image::Status showPath(const QString& file, QTemporaryDir& dir) {
  using namespace lvx;
  const QString second = dir.filePath(QStringLiteral("again.") + QFileInfo(file).suffix());
  if (!place(file, second)) return image::Status::failure(QStringLiteral("cannot place the picture"));
  slideshow::QtEventWait wait;
  slideshow::ThreadedSlideDecoder decoder([&] { wait.wakeUp(); });
  slideshow::SlideLoader loader(decoder, wait);
  loader.setScreen(QSize(1280, 800));
  const slideshow::Slide first = loader.load(file);
  loader.prefetch(second);
  const slideshow::Slide next = loader.load(second);
  if (first.picture.isNull()) return image::Status::failure(first.error);
  if (next.picture.isNull()) return image::Status::failure(next.error);
  return image::Status::success();
}

lvx::image::Status viewerPath(const QString& file) {
  lvx::viewer::ViewerDocument doc;
  lvx::image::WorkImage reader;
  return lvx::viewer::openPicture(doc, reader, file);
}

lvx::image::Status galleryPath(const QString& file, QTemporaryDir& dir) {
  using namespace lvx;
  const QString source = dir.filePath(QStringLiteral("Photos")) + QLatin1Char('/');
  const QString output = dir.filePath(QStringLiteral("out")) + QLatin1Char('/');
  QDir().mkpath(source);
  QDir().mkpath(output);
  if (!place(file, source + QFileInfo(file).fileName())) return image::Status::failure(QStringLiteral("cannot place"));
  MainState state;
  ProcessLists lists;
  lists.create();
  settings::SettingsStore store;
  settings::write(store, settings::keys::HtmlOutputDir, output);
  settings::write(store, settings::keys::HtmlFormat, QStringLiteral("2"));  // JPEG thumbnails
  image::WorkImage work;
  SilentWindows windows;
  FileSearch search(windows);
  gallery::GalleryCollector collector(search, lists);
  gallery::GalleryRun run(state.gallery, lists, store, work, collector, {windows, windows, windows, windows, windows},
                          windows);
  run.JfMenuItem40Click(source);
  QDirIterator thumbs(output, {QStringLiteral("thmb_*")}, QDir::Files, QDirIterator::Subdirectories);
  if (!thumbs.hasNext()) return image::Status::failure(QStringLiteral("no thumbnail"));
  return image::Status::success();
}

// The child: reads one picture one way, then reports its own peak.
int measure(const QString& path, const QString& mode) {
  using lvx::image::Status;
  QTemporaryDir dir;
  Status s = Status::failure(QStringLiteral("unknown path"));
  if (mode == QLatin1String("load"))
    s = thumbnailPath(path, false, dir);
  else if (mode == QLatin1String("among"))
    s = thumbnailPath(path, false, dir, true);
  else if (mode == QLatin1String("scan"))
    s = thumbnailPath(path, true, dir);
  else if (mode == QLatin1String("show"))
    s = showPath(path, dir);
  else if (mode == QLatin1String("viewer"))
    s = viewerPath(path);
  else if (mode == QLatin1String("gallery"))
    s = galleryPath(path, dir);
  std::printf("PEAK %.1f %s %s\n", peakRssMB(), s ? "decoded" : s.isRefused() ? "refused" : "failed",
              qPrintable(s.error.left(110)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen: the load's and the show's code want a GUI application, never a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "measure") == 0)
    return measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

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
  const QString small = dir + QStringLiteral("small_64x48.png");
  if (!QFileInfo::exists(small) && !writeSmallPng(small)) return 1;

  auto child = [&](const QString& path, const char* mode, QString* status) -> double {
    QProcess p;
    p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("measure"), path, QLatin1String(mode)});
    if (!p.waitForFinished(600'000) || p.exitCode() != 0) return -1;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    const QStringList parts = out.split(QLatin1Char(' '));
    if (parts.size() < 2 || parts[0] != QLatin1String("PEAK")) return -1;
    if (status) *status = parts.mid(2).join(QLatin1Char(' '));
    return parts[1].toDouble();
  };

  // What each path takes over a small picture.
  std::map<std::string, double> base;
  std::printf("peak_memory_hostile: each path over a 64 x 48 picture peaks at");
  for (const char* mode : kPaths) {
    base[mode] = child(small, mode, nullptr);
    std::printf(" %s %.1f MB", mode, base[mode]);
  }
  std::printf("\n");

  double worst = 0;
  double highest = 0;
  for (const Hostile& h : kFiles) {
    const QString path = dir + QLatin1String(h.file);
    lvx::image::WorkImage header;
    const auto p = header.paramsFromFile(path);
    const double budget = double(lvx::image::decodeBudget(p.width, p.height)) / kMB;
    std::printf("  %s: %d x %d, budget %.0f MB\n", h.name, p.width, p.height, budget);
    for (const char* mode : kPaths) {
      QString status;
      const double peak = child(path, mode, &status);
      if (peak < 0 || base[mode] < 0) {
        std::printf("    %-8s failed to run\n", mode);
        worst = std::max(worst, 99.0);
        continue;
      }
      const double ratio = std::max(0.0, peak - base[mode]) / budget;
      std::printf("    %-8s peak %7.1f MB  above the small picture %7.1f MB  ratio %.3f  %s\n", mode, peak,
                  peak - base[mode], ratio, qPrintable(status));
      worst = std::max(worst, ratio);
      highest = std::max(highest, peak);
    }
  }
  std::printf("peak_memory_hostile: highest peak %.1f MB\n", highest);
  lvx::bench::printRatio("peak_memory_hostile", worst, 1.0, "decode_budget");
  return 0;
}
