// Rotate Right of a 12-megapixel JPEG from the grid, the command itself (read,
// turn the blocks, put the metadata back, replace the file through a
// temporary file written to disk), beside `jpegtran -rotate 90 -copy all` of
// the same file, program start included, in the same run. Rounds alternate
// which goes first; the figures are medians.

#include "support/bench_support.h"
#include "viewer/file_turn.h"

#include "platform/ports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using lvx::bench::Clock;
using lvx::bench::median;
using lvx::bench::seconds;

// Failures are counted, never shown.
struct SilentPrompts : lvx::IPrompts {
  void showMessage(const QString&) override { ++told; }
  void showError(const QString&) override { ++told; }
  int told = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace lvx;
  QCoreApplication app(argc, argv);
  const int rounds = bench::quick() ? 5 : 15;
  const QDir corpus(bench::corpusDir() + QStringLiteral("/12mp"));
  const QFileInfoList files = corpus.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    std::printf("rotate_lossless: no corpus in %s (run bench/make-corpus)\n", qPrintable(corpus.path()));
    return 0;
  }
  if (QStandardPaths::findExecutable(QStringLiteral("jpegtran")).isEmpty()) {
    std::printf("rotate_lossless: jpegtran not found (libjpeg-turbo-progs)\n");
    return 1;
  }
  QTemporaryDir tmp;
  const QString source = files.first().absoluteFilePath();
  const QString ours = tmp.filePath(QStringLiteral("ours.jpg"));
  const std::string theirs = tmp.filePath(QStringLiteral("theirs.jpg")).toStdString();
  SilentPrompts prompts;
  viewer::FileTurnCommand turn(prompts, [](const QString&) {});

  auto runOurs = [&]() -> double {
    QFile::remove(ours);
    if (!QFile::copy(source, ours)) return -1;
    const auto t0 = Clock::now();
    const bool done = turn.apply(ours, image::Turn::QuarterRight);
    const double t = seconds(t0, Clock::now());
    return done ? t : -1;
  };
  auto runTheirs = [&]() -> double {
    const auto t0 = Clock::now();
    const bool done = bench::run({"jpegtran", "-rotate", "90", "-copy", "all", "-outfile", theirs,
                                  source.toStdString()});
    const double t = seconds(t0, Clock::now());
    return done ? t : -1;
  };
  if (runOurs() < 0 || runTheirs() < 0) {  // warm-up: the file in the page cache
    std::printf("rotate_lossless: a rotation failed (%d messages)\n", prompts.told);
    return 1;
  }
  std::vector<double> a, b;
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      a.push_back(runOurs());
      b.push_back(runTheirs());
    } else {
      b.push_back(runTheirs());
      a.push_back(runOurs());
    }
    if (a.back() < 0 || b.back() < 0) {
      std::printf("rotate_lossless: a round failed\n");
      return 1;
    }
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("rotate_lossless: %s, %lld bytes, %d rounds (load average %.2f)\n",
              qPrintable(files.first().fileName()), static_cast<long long>(files.first().size()), rounds, load[0]);
  std::printf("  Rotate Right (file replaced)     %8.2f ms (median)\n", median(a) * 1e3);
  std::printf("  jpegtran -rotate 90 -copy all   %8.2f ms (median)\n", median(b) * 1e3);
  bench::printRatio("rotate_lossless", median(a), median(b), "jpegtran_rotate_90");
  return 0;
}
