// Page Down in the viewer to the next 12-megapixel JPEG of the grid, through
// the real main window: from the key until the image area has painted the
// next picture, which the viewer decoded ahead while the user looked at the
// one before (the grid's pictures in order, Home back to the first) (the bench waits for that decode, as a user looking at a picture
// for a second or two would). Beside it, in the same run, the same anchor as
// viewer_open: a bare full-size libjpeg-turbo decode of the same file. Rounds
// alternate which goes first; the figures are medians.

#include "app/Unit1.h"
#include "support/bare_jpeg.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <csetjmp>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;
using lvx::bench::corpusDir;
using lvx::bench::median;
using lvx::bench::seconds;


// Serves messages until `done` holds; false when `timeoutMs` ran out first.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lvx;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const bool quick = bench::quick();
  const int rounds = quick ? 6 : 18;

  const QDir corpus(corpusDir() + QStringLiteral("/12mp"));
  const QFileInfoList files = corpus.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  if (files.size() < 2) {
    std::printf("viewer_next: no corpus in %s (run bench/make-corpus)\n", qPrintable(corpus.path()));
    return 0;
  }
  QTemporaryDir tmp;
  const QString program = tmp.filePath(QStringLiteral("prog")) + QLatin1Char('/');
  const QString pictures = tmp.filePath(QStringLiteral("pics")) + QLatin1Char('/');
  QDir().mkpath(program);
  QDir().mkpath(pictures);
  const int count = static_cast<int>(std::min<qsizetype>(files.size(), 4));
  QStringList paths;
  for (int i = 0; i < count; ++i) {
    paths << pictures + files[i].fileName();
    if (!QFile::copy(files[i].absoluteFilePath(), paths.back())) return 1;
  }

  app::TForm1 form(program);
  form.show();
  app.processEvents();
  form.JamShellTree1->selectFolder(pictures);
  if (form.ImageEnMView1->imageCount() != count) {
    std::printf("viewer_next: the folder did not load\n");
    return 1;
  }
  form.ImageEnMView1->setSelectedImage(0);
  form.ImageEnMView1->setFocus();

  viewer::TForm5* viewer = form.Form5.get();
  Clock::time_point painted{};
  bool armed = false;
  QObject::connect(viewer->ImageEnView1, &viewer::PictureArea::picturePainted, viewer, [&] {
    if (!armed || viewer->ImageEnView1->picture().isNull()) return;
    armed = false;
    painted = Clock::now();
  });
  // One Page Down from the picture shown to the next; after waiting for the
  // decode ahead when `prefetched`. Seconds, < 0 when nothing was painted.
  auto step = [&](int key, bool prefetched) -> double {
    if (prefetched && !waitFor([&] { return viewer->prefetch().ready(); }, 30000)) {
      std::printf("viewer_next: nothing was decoded ahead (%s; %s)\n", qPrintable(viewer->prefetch().wanted()), qPrintable(viewer->windowTitle()));
      return -1;
    }
    const QString before = viewer->Doc.ViewFileName;
    armed = true;
    const auto t0 = Clock::now();
    // To the control with the focus, as the window system sends a key (the
    // viewer sees it first).
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : viewer;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!waitFor([&] { return !armed; }, 30000) || viewer->Doc.ViewFileName == before) {
      std::printf("viewer_next: no other picture was painted (%s)\n", qPrintable(viewer->Doc.ViewFileName));
      return -1;
    }
    return seconds(t0, painted);
  };

  std::vector<double> warm, bare;
  bool failed = false;
  QTimer::singleShot(0, viewer, [&] {
    // Forward through the folder, again and again (Home, not timed, back to
    // the first picture); each step's anchor decodes the picture that step
    // shows.
    int at = 0;
    for (int r = 0; r < rounds && !failed; ++r) {
      if (at == count - 1) {
        if (step(Qt::Key_Home, false) < 0) failed = true;
        at = 0;
      }
      QSize unused;
      double b = -1, ours = -1;
      if (r % 2 == 0) {
        ours = step(Qt::Key_PageDown, true);
        b = lvx::bench::bareJpegDecode(paths[at + 1], &unused);
      } else {
        b = lvx::bench::bareJpegDecode(paths[at + 1], &unused);
        ours = step(Qt::Key_PageDown, true);
      }
      ++at;
      if (ours < 0 || b < 0) failed = true;
      warm.push_back(ours);
      bare.push_back(b);
    }
    viewer->close();
  });
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(form.ImageEnMView1, &enter);  // returns once the viewer is closed
  if (failed) {
    std::printf("viewer_next: a step failed\n");
    return 1;
  }
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("viewer_next: %d pictures of %s, %d steps (load average %.2f)\n", count,
              qPrintable(corpus.path()), rounds, load[0]);
  std::printf("  Page Down, decoded ahead   %8.2f ms (median)\n", median(warm) * 1e3);
  std::printf("  bare full-size decode      %8.2f ms (median)\n", median(bare) * 1e3);
  bench::printRatio("viewer_next", median(warm), median(bare), "libjpeg_turbo_full_decode");
  return 0;
}
