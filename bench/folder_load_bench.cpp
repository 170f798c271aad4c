// Folder loading through the real code (folder loader, catalog, work image,
// thumbnail files, the grid's model, status bar, message pump), each beside
// its anchor in the same run:
//
//   cold_load  200 new 12-megapixel JPEGs: ours / `vipsthumbnail -s 100x`
//              (one thread) over the same files.
//   warm_load  a catalogued folder of 10,000 pictures: ours / a bare C++ loop
//              doing the same I/O (readdir + fstatat, case-insensitive sort,
//              one prepared-statement lookup per file in one read transaction,
//              one stat of the thumbnail file).
//   rss_100k   resident memory after loading a catalogued folder of 100,000
//              pictures (full runs only), against a budget of 300 MB.

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_grid_view.h"
#include "support/bench_support.h"
#include "support/bench_browser.h"

#include <QApplication>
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

  // Warm the page cache once for both.
  runCommand("cat " + shellQuote(folder) + "*.jpg >/dev/null");
  std::vector<double> ours, theirs;
  for (int r = 0; r < rounds; ++r) {
    QTemporaryDir program;
    Browser b(program.path() + "/");
    ours.push_back(b.load(folder));
    if (b.grid.imageCount() != files.size())
      std::printf("cold_load: expected %lld cells, got %d\n", static_cast<long long>(files.size()), b.grid.imageCount());
    theirs.push_back(runCommand(anchor));
  }
  std::printf("cold_load: %lld files, ours %.3f s, vipsthumbnail %.3f s (medians of %d)\n",
              static_cast<long long>(files.size()), median(ours), median(theirs), rounds);
  bench::printRatio("cold_load", median(ours), median(theirs), "vipsthumbnail");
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
  std::vector<double> ours, bare;
  int found = 0;
  for (int r = 0; r < (bench::quick() ? 5 : 11); ++r) {
    ours.push_back(b.load(folder));
    bare.push_back(bareWarmLoop(programFolder, folder, &found));
  }
  if (b.grid.imageCount() != count || found != count || b.prompts.shown)
    std::printf("warm_load: expected %d cells, got %d (bare %d, messages %d)\n", count, b.grid.imageCount(), found,
                b.prompts.shown);
  std::printf("warm_load: %d files, ours %.1f ms, bare loop %.1f ms (medians)\n", count, median(ours) * 1e3,
              median(bare) * 1e3);
  bench::printRatio("warm_load", median(ours), median(bare), "bare_io_loop");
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

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // "warm" or "rss" run one measurement alone.
  if (argc > 1 && std::strcmp(argv[1], "warm") == 0) {
    warmLoad();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "rss") == 0) {
    rss100k();  // in a process of its own, so earlier work does not count
    return 0;
  }
  const char* corpus = std::getenv("LVX_BENCH_CORPUS");
  coldLoad(QString::fromLocal8Bit(corpus ? corpus : "bench/corpus"));
  warmLoad();
  if (!bench::quick()) std::system((shellQuote(QString::fromLocal8Bit(argv[0])) + " rss").c_str());
  return 0;
}
