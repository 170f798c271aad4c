// Folder loading through the real code (folder loader, catalog, work image,
// thumbnail files, the grid's model, status bar, message pump), each beside
// its anchor in the same run:
//
//   cold_load  200 new 12-megapixel JPEGs: ours on one thread /
//              `vipsthumbnail -s 100x` (one thread) over the same files.
//   cold_load_parallel  the same load with one worker per core / the same
//              anchor; the thread count and the speed-up over cold_load are printed.
//   warm_load  a catalogued folder of 10,000 pictures: ours / a bare C++ loop
//              doing the same I/O (readdir + fstatat, case-insensitive sort,
//              one prepared-statement lookup per file in one read transaction,
//              one stat of the thumbnail file).
//   first_paint_100k  a catalogued folder of 100,000 pictures (10,000 in a
//              quick run), from the selection to the first screenful of cells
//              painted (1200 x 800) / a QListView in icon mode with uniform
//              item sizes over the same thumbnails (listing, sorting, model,
//              first paint).
//   rss_100k   resident memory after loading a catalogued folder of 100,000
//              pictures (full runs only), against a budget of 300 MB.

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "catalog/thumbnail_pipeline.h"
#include "platform/settings/settings_keys.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_grid_view.h"
#include "support/bench_support.h"
#include "support/bench_browser.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFileInfo>
#include <QListView>
#include <QPixmap>
#include <QPixmapCache>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

using lvx::bench::median;
using lvx::bench::seconds;

// The main window's logic with real controls (never shown), timed.
struct Browser : bench::BenchBrowser {
  using BenchBrowser::BenchBrowser;
  double load(const QString& folder) {
    const auto t0 = Clock::now();
    select(folder);
    return seconds(t0, Clock::now());
  }
};

double runCommand(const std::string& cmd) {
  const auto t0 = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double s = seconds(t0, Clock::now());
  if (rc != 0) std::fprintf(stderr, "anchor failed (%d): %s\n", rc, cmd.c_str());
  return s;
}

std::string shellQuote(const QString& s) {
  std::string out = "'";
  for (char c : s.toStdString()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// --- cold load --------------------------------------------------------------------

void coldLoad(const QString& corpus) {
  QString folder = corpus + "/12mp/";
  QStringList files = QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    std::printf("cold_load: no corpus in %s (run bench/make-corpus)\n", qPrintable(folder));
    return;
  }
  // A quick run loads a folder of the first 20 pictures only.
  QTemporaryDir quickFolder;
  if (bench::quick() && files.size() > 20) {
    files = files.mid(0, 20);
    for (const QString& f : files) QFile::link(folder + f, quickFolder.path() + "/" + f);
    folder = quickFolder.path() + "/";
  }
  const int rounds = bench::quick() ? 1 : 3;
  std::string anchor = "VIPS_CONCURRENCY=1 vipsthumbnail -s 100x";
  QTemporaryDir anchorOut;
  for (const QString& f : files) {
    anchor += ' ';
    anchor += shellQuote(folder + f);
  }
  anchor += " -o ";
  anchor += shellQuote(anchorOut.path() + "/%s.jpg[Q=75]");
  anchor += " >/dev/null 2>&1";

  // Warm the page cache once for all.
  runCommand("cat " + shellQuote(folder) + "*.jpg >/dev/null");
  std::vector<double> ours, parallel, theirs;
  int threads = 1;
  for (int r = 0; r < rounds; ++r) {
    // One thread: the loop decodes every picture itself.
    {
      QTemporaryDir program;
      Browser b(program.path() + "/");
      settings::write(b.settings, settings::keys::ThumbNailThreads, 1);
      ours.push_back(b.load(folder));
      if (b.grid.imageCount() != files.size())
        std::printf("cold_load: expected %lld cells, got %d\n", static_cast<long long>(files.size()),
                    b.grid.imageCount());
    }
    // One worker per core.
    {
      QTemporaryDir program;
      Browser b(program.path() + "/");
      threads = thumbnailThreads(b.settings);
      {
        const bench::TakenFromWorkers taken("cold_load_parallel");
        parallel.push_back(b.load(folder));
      }
      if (b.grid.imageCount() != files.size())
        std::printf("cold_load_parallel: expected %lld cells, got %d\n", static_cast<long long>(files.size()),
                    b.grid.imageCount());
    }
    theirs.push_back(runCommand(anchor));
  }
  std::printf("cold_load: %lld files, ours %.3f s, vipsthumbnail %.3f s (medians of %d)\n",
              static_cast<long long>(files.size()), median(ours), median(theirs), rounds);
  std::printf("cold_load_parallel: %d threads, ours %.3f s, speed-up over one thread %.2fx\n", threads,
              median(parallel), median(parallel) > 0 ? median(ours) / median(parallel) : 0.0);
  bench::printRatio("cold_load", median(ours), median(theirs), "vipsthumbnail");
  bench::printRatio("cold_load_parallel", median(parallel), median(theirs), "vipsthumbnail");
}

// --- warm load --------------------------------------------------------------------

// A folder of `count` small pictures, each with a catalog record and a
// thumbnail file, as a previous load leaves them.
void makeCataloguedFolder(const QString& programFolder, const QString& folder, int count) {
  QDir().mkpath(folder);
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(QColor(120, 140, 160));
  image::WorkImage w;
  w.setImage(img);
  const QString sample = programFolder + "sample.jpg";
  w.saveToFile(sample);
  QFile s(sample);
  s.open(QIODevice::ReadOnly);
  const QByteArray bytes = s.readAll();

  catalog::CatalogTable table;
  table.setDatabase(programFolder);
  table.createTable();
  table.open();
  for (int i = 0; i < count; ++i) {
    // Mixed letter case, as cameras and people name files.
    const QString name = QString(i % 3 == 0 ? "IMG_%1.JPG" : "photo_%1.jpg").arg(i, 6, 10, QChar('0'));
    const QString path = folder + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    const QString thumb = catalog::thumbnailPathFor(programFolder, path, i == 0);
    QFile::copy(sample, thumb);
    FileInfo info;
    queryFileInfo(path, &info);
    table.append();
    table.edit();
    auto& rec = table.current();
    rec.Filename = path;
    rec.Filestore = thumb;
    rec.Filesize = info.size;
    rec.Date = info.date;
    rec.Time = info.time;
    rec.Width = 64;
    rec.Height = 48;
    table.post();
  }
  table.close();
}

// A program folder and a catalogued folder of `count` pictures in a temporary folder.
struct CataloguedFolder {
  explicit CataloguedFolder(int count)
      : programFolder(root.path() + "/prog/"), folder(root.path() + "/pics/") {
    QDir().mkpath(programFolder);
    makeCataloguedFolder(programFolder, folder, count);
  }
  QTemporaryDir root;
  QString programFolder;
  QString folder;
};

// The same I/O as a warm load with nothing else around it.
double bareWarmLoop(const QString& programFolder, const QString& folder, int* found) {
  const auto t0 = Clock::now();
  const std::string dirName = QFile::encodeName(folder).toStdString();
  struct Entry {
    std::string name;
    off_t size;
  };
  std::vector<Entry> entries;
  const int dfd = ::open(dirName.c_str(), O_RDONLY | O_DIRECTORY);
  DIR* dir = ::fdopendir(dfd);
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({e->d_name, st.st_size});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return ::strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });

  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(programFolder + "Lumivex.dat").constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT Filestore, Filesize FROM Lumivex WHERE Filename = ?1 COLLATE NOCASE", -1, &st,
                     nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  int n = 0;
  for (const Entry& e : entries) {
    const std::string path = dirName + e.name;
    sqlite3_bind_text(st, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const char* thumb = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      struct stat ts {};
      if (thumb && ::stat(thumb, &ts) == 0) ++n;
    }
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  sqlite3_close(db);
  *found = n;
  return seconds(t0, Clock::now());
}

long residentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(f);
  return kb;
}

void warmLoad() {
  const int count = bench::quick() ? 2000 : 10000;
  const CataloguedFolder f(count);
  const QString& programFolder = f.programFolder;
  const QString& folder = f.folder;

  Browser b(programFolder);
  b.load(folder);  // first load: opens the catalog, fills the caches
  // The same load with one thread: the thumbnail files looked for in the loop.
  Browser alone(programFolder);
  settings::write(alone.settings, settings::keys::ThumbNailThreads, 1);
  alone.load(folder);
  std::vector<double> ours, ours1, bare, cpu, cpu1;
  int found = 0;
  for (int r = 0; r < (bench::quick() ? 5 : 11); ++r) {
    double c0 = bench::threadCpuSeconds();
    ours.push_back(b.load(folder));
    cpu.push_back(bench::threadCpuSeconds() - c0);
    c0 = bench::threadCpuSeconds();
    ours1.push_back(alone.load(folder));
    cpu1.push_back(bench::threadCpuSeconds() - c0);
    bare.push_back(bareWarmLoop(programFolder, folder, &found));
  }
  // What the window thread itself spends: the part the other cores cannot take.
  std::printf("warm_load: window thread %.1f ms, one thread %.1f ms (processor time, medians)\n", median(cpu) * 1e3,
              median(cpu1) * 1e3);
  if (b.grid.imageCount() != count || found != count || b.prompts.shown)
    std::printf("warm_load: expected %d cells, got %d (bare %d, messages %d)\n", count, b.grid.imageCount(), found,
                b.prompts.shown);
  std::printf("warm_load: %d files, ours %.1f ms (%d threads), one thread %.1f ms, bare loop %.1f ms (medians)\n",
              count, median(ours) * 1e3, thumbnailThreads(b.settings), median(ours1) * 1e3, median(bare) * 1e3);
  bench::printRatio("warm_load", median(ours), median(bare), "bare_io_loop");
  bench::printRatio("warm_load_one_thread", median(ours1), median(bare), "bare_io_loop");
}

void rss100k() {
  const int count = 100000;
  const CataloguedFolder f(count);
  const QString& programFolder = f.programFolder;
  const QString& folder = f.folder;
  Browser b(programFolder);
  b.grid.resize(1200, 800);
  b.load(folder);
  b.grid.grab();  // paint the visible cells as a shown grid would
  const double mb = residentKb() / 1024.0;
  std::printf("rss_100k: %d cells, %.1f MB resident\n", b.grid.imageCount(), mb);
  bench::printRatio("rss_100k", mb, 300.0, "budget_300MB");
}

// --- first paint --------------------------------------------------------------------

// The anchor: a QListView in icon mode with uniform item sizes over the same
// thumbnails, the folder listed and sorted by name, each thumbnail read when
// its item is painted.
class ThumbnailModel : public QAbstractListModel {
 public:
  explicit ThumbnailModel(QStringList files) : files_(std::move(files)) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(files_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) return QFileInfo(files_[index.row()]).fileName();
    if (role != Qt::DecorationRole) return {};
    QPixmap pixmap;
    if (!QPixmapCache::find(files_[index.row()], &pixmap)) {
      pixmap.load(files_[index.row()]);
      QPixmapCache::insert(files_[index.row()], pixmap);
    }
    return pixmap;
  }

 private:
  QStringList files_;
};

class TimedListView : public QListView {
 public:
  Clock::time_point painted{};
  bool done = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QListView::paintEvent(e);
    if (!done && model() && model()->rowCount() > 0) {
      painted = Clock::now();
      done = true;
    }
  }
};

void firstPaint() {
  const int count = bench::quick() ? 10000 : 100000;
  const CataloguedFolder f(count);
  const QSize screen(1200, 800);
  std::vector<double> ours, theirs;
  for (int r = 0; r < (bench::quick() ? 3 : 5); ++r) {
    {
      Browser b(f.programFolder);
      b.grid.resize(screen);
      b.grid.show();
      QCoreApplication::processEvents();
      // The screenful is painted when its last cell is drawn.
      const int columns = b.grid.columnCount();
      const int rows = b.grid.viewport()->height() / (b.grid.thumbHeight() + widgets::ThumbGridView::kBorder);
      const int last = columns * std::max(1, rows) - 1;
      Clock::time_point painted{};
      QObject::connect(&b.grid, &widgets::ThumbGridView::imageDraw, [&](int idx, int, int, QPainter*) {
        if (idx == last && painted == Clock::time_point{}) painted = Clock::now();
      });
      QPixmapCache::clear();
      b.tree.folder = f.folder;
      const auto t0 = Clock::now();
      b.loader.selectionChanging();
      b.loader.selectionChanged();
      if (painted == Clock::time_point{}) {  // a load faster than its first paint
        b.grid.repaint();
        painted = Clock::now();
      }
      ours.push_back(seconds(t0, painted));
    }
    {
      QPixmapCache::clear();
      TimedListView view;
      view.setViewMode(QListView::IconMode);
      view.setUniformItemSizes(true);
      view.setIconSize(QSize(100, 100));
      view.setGridSize(QSize(104, 119));
      view.resize(screen);
      view.show();
      QCoreApplication::processEvents();
      const auto t0 = Clock::now();
      QDir dir(f.folder);
      const QStringList names = dir.entryList({"*.jpg"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
      QStringList thumbs;
      thumbs.reserve(names.size());
      for (const QString& n : names) thumbs << catalog::thumbnailPathFor(f.programFolder, f.folder + n, false);
      ThumbnailModel model(thumbs);
      view.setModel(&model);
      while (!view.done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      theirs.push_back(seconds(t0, view.painted));
      view.setModel(nullptr);
    }
  }
  std::printf("first_paint_100k: %d catalogued pictures, ours %.1f ms, QListView %.1f ms (medians)\n", count,
              median(ours) * 1e3, median(theirs) * 1e3);
  bench::printRatio("first_paint_100k", median(ours), median(theirs), "qlistview_icon_mode");
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // "warm" or "rss" run one measurement alone.
  if (argc > 1 && std::strcmp(argv[1], "warm") == 0) {
    warmLoad();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "paint") == 0) {
    firstPaint();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "rss") == 0) {
    rss100k();  // in a process of its own, so earlier work does not count
    return 0;
  }
  const char* corpus = std::getenv("LVX_BENCH_CORPUS");
  coldLoad(QString::fromLocal8Bit(corpus ? corpus : "bench/corpus"));
  warmLoad();
  std::system((shellQuote(QString::fromLocal8Bit(argv[0])) + " paint").c_str());
  if (!bench::quick()) std::system((shellQuote(QString::fromLocal8Bit(argv[0])) + " rss").c_str());
  return 0;
}
