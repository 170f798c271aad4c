// Thumbnails ▸ Scan Directory through the real code (the search, the sort, the
// builds with the catalog and the thumbnail files) over a tree of 2,000
// photographs of 2 megapixels (four folders of 500; 80 in a quick run), into
// an empty program folder, beside its anchor in the same run:
//
//   scan_directory  ours, one worker per core / `vipsthumbnail -s 100x` (one
//                   thread) over the same files. The scan on one thread is
//                   timed too (scan_directory_one_thread, same anchor), and
//                   the thread count and speed-up are printed.

#include "catalog/thumbnail_pipeline.h"
#include "platform/settings/settings_keys.h"
#include "support/bench_browser.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace lvx;
using lvx::bench::Clock;
using lvx::bench::median;
using lvx::bench::seconds;

// The browser as the main window builds it: the scan builds ahead with more than one core.
struct Scanner : bench::BenchBrowser {
  using BenchBrowser::BenchBrowser;
  double run(const QString& folder) {
    tree.folder = folder;
    const auto t0 = Clock::now();
    browser.Scan.run();
    return seconds(t0, Clock::now());
  }
  int records() {
    table.open();
    return table.recordCount();
  }
};

double runCommand(const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  if (!bench::run(args)) std::fprintf(stderr, "anchor failed: %s\n", args.front().c_str());
  return seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QString tree = bench::corpusDir() + (bench::quick() ? "/tree2mp-quick/" : "/tree2mp/");
  QStringList files;
  for (QDirIterator it(tree, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
  std::sort(files.begin(), files.end());
  if (files.isEmpty()) {
    std::printf("scan_directory: no tree in %s (run bench/make-corpus)\n", qPrintable(tree));
    return 0;
  }
  // Warm the page cache once for all.
  for (const QString& f : files) {
    QFile file(f);
    if (file.open(QIODevice::ReadOnly)) file.readAll();
  }
  QTemporaryDir anchorOut;
  std::vector<std::string> anchor = {"vipsthumbnail", "-s", "100x"};
  for (const QString& f : files) anchor.push_back(f.toStdString());
  anchor.push_back("-o");
  anchor.push_back((anchorOut.path() + "/%s.jpg[Q=75]").toStdString());
  ::setenv("VIPS_CONCURRENCY", "1", 1);

  const int rounds = bench::quick() ? 1 : 3;
  std::vector<double> alone, parallel, theirs;
  int threads = 1;
  for (int r = 0; r < rounds; ++r) {
    {
      QTemporaryDir program;
      Scanner s(program.path() + "/");
      settings::write(s.settings, settings::keys::ThumbNailThreads, 1);
      alone.push_back(s.run(tree));
      if (s.records() != files.size())
        std::printf("scan_directory: expected %lld records, got %d\n", static_cast<long long>(files.size()), s.records());
    }
    {
      QTemporaryDir program;
      Scanner s(program.path() + "/");
      threads = thumbnailThreads(s.settings);
      {
        const bench::TakenFromWorkers taken("scan_directory");
        parallel.push_back(s.run(tree));
      }
      if (s.records() != files.size())
        std::printf("scan_directory: expected %lld records, got %d\n", static_cast<long long>(files.size()), s.records());
    }
    theirs.push_back(runCommand(anchor));
  }
  std::printf("scan_directory: %lld files, %d threads %.3f s, one thread %.3f s (speed-up %.2fx), "
              "vipsthumbnail %.3f s (medians of %d)\n",
              static_cast<long long>(files.size()), threads, median(parallel), median(alone),
              median(parallel) > 0 ? median(alone) / median(parallel) : 0.0, median(theirs), rounds);
  bench::printRatio("scan_directory", median(parallel), median(theirs), "vipsthumbnail");
  bench::printRatio("scan_directory_one_thread", median(alone), median(theirs), "vipsthumbnail");
  return 0;
}
