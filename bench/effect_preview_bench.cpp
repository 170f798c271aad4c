// One live-preview update of the colour dialog's HSV page on a 12-megapixel
// photograph, as the dialog runs it when a control moves: the HSV operation
// on the reduced copy made when the dialog opened. Anchor, in the same run:
// the same libvips operation on the whole picture (what confirming does).
//
//   effect_preview  preview update / full-size operation (goal <= 0.1)
//
// Also shown: the one-off cost of opening the dialog (making the reduced
// copy). Rounds alternate which side goes first; figures are medians.

#include "support/bench_support.h"

#include "platform/image/work_image.h"
#include "viewer/effects_ops.h"
#include "viewer/preview_session.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

using lvx::bench::corpusDir;
using lvx::bench::median;
using lvx::bench::seconds;

// Processor time of the whole process (libvips' worker threads included):
// less sensitive than wall time to other work on the machine.
double cpuSeconds() { return lvx::bench::processCpuSeconds(); }

// The corpus' first 12-megapixel photograph; a synthetic one of the same
// size when the corpus has not been made.
QImage twelveMegapixels() {
  image::WorkImage w;
  if (w.loadFromFile(corpusDir() + QStringLiteral("/12mp/photo_0000.jpg")) && w.width() == 4000) return w.image();
  std::fprintf(stderr, "effect_preview: no corpus picture, using a synthetic one\n");
  QImage img(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      row[x] = qRgb((x * 255 / 4000 + (x * y) % 17) & 255, y * 255 / 3000, ((x / 40 + y / 40) % 2) * 150 + 50);
  }
  return img;
}

}  // namespace

int main() {
  const QImage picture = twelveMegapixels();
  const viewer::effects::HsvParams hsv{30, 20, -10};
  const int rounds = bench::quick() ? 3 : 7;
  const int updatesPerRound = 20;

  std::vector<double> open, update, full, openCpu, updateCpu, fullCpu;
  viewer::PreviewSession* keep = nullptr;
  std::size_t checksum = 0;
  for (int r = 0; r < rounds; ++r) {
    auto runOurs = [&] {
      const double o0 = cpuSeconds();
      auto t0 = Clock::now();
      auto* session = new viewer::PreviewSession(picture, QRect(), viewer::kPreviewBox);
      open.push_back(seconds(t0, Clock::now()));
      openCpu.push_back(cpuSeconds() - o0);
      const double c0 = cpuSeconds();
      t0 = Clock::now();
      for (int i = 0; i < updatesPerRound; ++i) checksum += session->preview(hsv).sizeInBytes();
      update.push_back(seconds(t0, Clock::now()) / updatesPerRound);
      updateCpu.push_back((cpuSeconds() - c0) / updatesPerRound);
      delete keep;
      keep = session;
    };
    auto runAnchor = [&] {
      const double c0 = cpuSeconds();
      const auto t0 = Clock::now();
      checksum += viewer::effects::process(picture, hsv).sizeInBytes();
      full.push_back(seconds(t0, Clock::now()));
      fullCpu.push_back(cpuSeconds() - c0);
    };
    if (r % 2) {
      runOurs();
      runAnchor();
    } else {
      runAnchor();
      runOurs();
    }
  }
  const QSize shown = keep ? keep->original().size() : QSize();
  delete keep;
  if (checksum == 0) {
    std::fprintf(stderr, "effect_preview: the operation produced nothing\n");
    return 1;
  }
  std::printf("effect_preview: %d x %d picture, preview copy %d x %d, %d rounds (medians)\n", picture.width(),
              picture.height(), shown.width(), shown.height(), rounds);
  std::printf("  preview update      %8.2f ms   cpu %8.2f ms\n", median(update) * 1e3, median(updateCpu) * 1e3);
  std::printf("  full-size HSV       %8.2f ms   cpu %8.2f ms\n", median(full) * 1e3, median(fullCpu) * 1e3);
  std::printf("  opening (reduced copy, once per dialog) %.2f ms   cpu %.2f ms\n", median(open) * 1e3,
              median(openCpu) * 1e3);
  std::printf("  processor time, preview update / full-size HSV: %.3f\n", median(updateCpu) / median(fullCpu));
  bench::printRatio("effect_preview", median(update), median(full), "vips_hsv_full_picture");
  return 0;
}
