// The folder watch through the real code (inotify watcher, folder watch,
// thumbnail builder, catalog, shown folder, a shown grid), beside its anchor
// in the same run:
//
//   watch_burst  1,000 pictures (the 2-megapixel corpus, twice over) copied by
//                another thread into the folder shown, from the first copy
//                until the last cell is painted / a cold load of the same
//                1,000 pictures (a folder unknown to the catalog), from the
//                selection until the last cell is painted. Goal: at most 1.1.

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "platform/folder_watcher.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_grid_view.h"
#include "support/bench_support.h"
#include "support/bench_browser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace lvx;
using lvx::bench::Clock;
using lvx::bench::median;
using lvx::bench::seconds;

// The main window's logic with real controls, a shown grid and the folder
// watched.
struct Browser : bench::BenchBrowser {
  explicit Browser(const QString& folder) : BenchBrowser(folder, /*watchFolders=*/true) {
    grid.resize(1200, 800);
    grid.show();
    QObject::connect(&grid, &widgets::ThumbGridView::imageDraw,
                     [this](int idx, int, int, QPainter*) { lastPainted = std::max(lastPainted, idx); });
  }

  void load(const QString& folder) { select(folder); }
  // Serves messages until `count` cells are there, then shows the last one
  // and serves messages until it is painted.
  bool untilLastCellPainted(int count) {
    QElapsedTimer limit;
    limit.start();
    while (grid.imageCount() < count && limit.elapsed() < 600'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (grid.imageCount() < count) return false;
    lastPainted = -1;
    grid.setSelectedImage(count - 1);
    while (lastPainted < count - 1 && limit.elapsed() < 600'000) QCoreApplication::processEvents();
    return lastPainted == count - 1;
  }

  int lastPainted = -1;
};

struct Source {
  std::string from;
  std::string name;
};

std::vector<Source> burstOf(const QString& corpus, int count) {
  const QStringList files = QDir(corpus).entryList({"*.jpg"}, QDir::Files, QDir::Name);
  std::vector<Source> out;
  for (int i = 0; !files.isEmpty() && i < count; ++i) {
    const QString file = files[i % files.size()];
    const QString name = QString("%1_%2").arg(i < files.size() ? "a" : "b").arg(file);
    out.push_back({(corpus + file).toStdString(), name.toStdString()});
  }
  return out;
}

void copyAll(const std::vector<Source>& files, const std::string& folder) {
  for (const Source& s : files)
    std::filesystem::copy_file(s.from, folder + s.name, std::filesystem::copy_options::overwrite_existing);
}

void watchBurst() {
  const int count = bench::quick() ? 40 : 1000;
  const QString corpus = bench::corpusDir() + "/2mp/";
  const std::vector<Source> files = burstOf(corpus, count);
  if (static_cast<int>(files.size()) < count) {
    std::printf("watch_burst: no corpus in %s (run bench/make-corpus)\n", qPrintable(corpus));
    return;
  }
  const int rounds = bench::quick() ? 1 : 3;
  std::vector<double> watched, cold;
  for (int r = 0; r < rounds; ++r) {
    // The anchor: the same pictures loaded cold.
    {
      QTemporaryDir root;
      const QString program = root.path() + "/prog/", folder = root.path() + "/pics/";
      QDir().mkpath(program);
      QDir().mkpath(folder);
      copyAll(files, folder.toStdString());
      Browser b(program);
      const auto t0 = Clock::now();
      b.load(folder);
      const bool painted = b.untilLastCellPainted(count);
      cold.push_back(seconds(t0, Clock::now()));
      if (!painted) std::printf("watch_burst: the cold load showed %d cells\n", b.grid.imageCount());
    }
    // Ours: copied into the folder shown.
    {
      QTemporaryDir root;
      const QString program = root.path() + "/prog/", folder = root.path() + "/pics/";
      QDir().mkpath(program);
      QDir().mkpath(folder);
      Browser b(program);
      b.load(folder);
      const auto t0 = Clock::now();
      std::thread copier(copyAll, std::cref(files), folder.toStdString());
      const bool painted = b.untilLastCellPainted(count);
      watched.push_back(seconds(t0, Clock::now()));
      copier.join();
      if (!painted) std::printf("watch_burst: the watch showed %d cells\n", b.grid.imageCount());
    }
  }
  std::printf("watch_burst: %d pictures, watched %.3f s, cold load %.3f s (medians of %d)\n", count, median(watched),
              median(cold), rounds);
  bench::printRatio("watch_burst", median(watched), median(cold), "cold_load_same_pictures");
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  watchBurst();
  return 0;
}
