// Opening a 12-megapixel JPEG in the viewer through the real main window:
// Enter on the grid's framed cell until the viewer's image area has painted
// the picture in its fitted window, beside a bare full-size libjpeg-turbo
// decode of the same file (read + decode to 32-bit pixels, the library's
// defaults) in the same run. Rounds alternate which goes first; the figures
// are medians of the rounds. The windows run on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "app/Unit1.h"
#include "state/main_state.h"
#include "support/bare_jpeg.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

using lvx::bench::corpusDir;
using lvx::bench::median;
using lvx::bench::seconds;

// Processor time of this thread: less sensitive than wall time to other work
// on the machine.
double cpuSeconds() { return lvx::bench::threadCpuSeconds(); }


}  // namespace

int main(int argc, char** argv) {
  using namespace lvx;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const bool quick = bench::quick();
  const int rounds = quick ? 5 : 21;

  const QDir corpus(corpusDir() + QStringLiteral("/12mp"));
  const QFileInfoList files = corpus.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) {
    std::printf("viewer_open: no corpus in %s (run bench/make-corpus)\n", qPrintable(corpus.path()));
    return 0;
  }

  // A program folder and a folder holding the one picture.
  QTemporaryDir tmp;
  const QString program = tmp.filePath(QStringLiteral("prog")) + QLatin1Char('/');
  const QString pictures = tmp.filePath(QStringLiteral("pics")) + QLatin1Char('/');
  QDir().mkpath(program);
  QDir().mkpath(pictures);
  const QString picture = pictures + files.first().fileName();
  if (!QFile::copy(files.first().absoluteFilePath(), picture)) return 1;

  app::TForm1 form(program);
  form.show();
  app.processEvents();
  form.JamShellTree1->selectFolder(pictures);  // loads it: one thumbnail to build
  if (form.ImageEnMView1->imageCount() != 1) {
    std::printf("viewer_open: the folder did not load\n");
    return 1;
  }
  form.ImageEnMView1->setSelectedImage(0);
  form.ImageEnMView1->setFocus();

  // Times one Enter: from the key until the image area has painted the picture.
  viewer::TForm5* viewer = form.Form5.get();
  Clock::time_point painted{};
  bool armed = false;
  QObject::connect(viewer->ImageEnView1, &viewer::PictureArea::picturePainted, viewer, [&] {
    if (!armed || viewer->ImageEnView1->picture().isNull()) return;
    armed = false;
    painted = Clock::now();
    QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
  });
  auto oursOnce = [&]() -> double {
    armed = true;
    const auto t0 = Clock::now();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form.ImageEnMView1, &enter);  // returns once the viewer is closed
    if (armed) return -1;
    return seconds(t0, painted);
  };

  QSize decoded;
  if (oursOnce() < 0 || lvx::bench::bareJpegDecode(picture, &decoded) < 0) {  // warm-up: first window, caches
    std::printf("viewer_open: the viewer did not paint %s\n", qPrintable(picture));
    return 1;
  }
  const viewer::ViewerGeometry& g = viewer->geometry();
  std::printf("viewer_open: %s, %d x %d, %lld bytes; window %d x %d, image area %d x %d; %d rounds\n",
              qPrintable(files.first().fileName()), decoded.width(), decoded.height(),
              static_cast<long long>(QFileInfo(picture).size()), g.window.width(), g.window.height(),
              g.imageArea.width(), g.imageArea.height(), rounds);

  std::vector<double> ours, bare, oursCpu, bareCpu;
  auto runOurs = [&] {
    const double c0 = cpuSeconds();
    ours.push_back(oursOnce());
    oursCpu.push_back(cpuSeconds() - c0);
  };
  auto runBare = [&] {
    QSize unused;
    const double c0 = cpuSeconds();
    bare.push_back(lvx::bench::bareJpegDecode(picture, &unused));
    bareCpu.push_back(cpuSeconds() - c0);
  };
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      runOurs();
      runBare();
    } else {
      runBare();
      runOurs();
    }
  }
  if (std::any_of(ours.begin(), ours.end(), [](double t) { return t < 0; }) ||
      std::any_of(bare.begin(), bare.end(), [](double t) { return t < 0; })) {
    std::printf("viewer_open: a round failed\n");
    return 1;
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  Enter until painted     %8.2f ms   cpu %8.2f ms (medians)\n", median(ours) * 1e3,
              median(oursCpu) * 1e3);
  std::printf("  bare full-size decode   %8.2f ms   cpu %8.2f ms (medians)\n", median(bare) * 1e3,
              median(bareCpu) * 1e3);
  std::printf("  processor time, ours / bare decode: %.3f (load average %.2f)\n", median(oursCpu) / median(bareCpu),
              load[0]);
  bench::printRatio("viewer_open", median(ours), median(bare), "libjpeg_turbo_full_decode");
  return 0;
}
