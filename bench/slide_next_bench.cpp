// From the end of a pause to the next slide on the screen: a 12 MP JPEG
// (4000 x 3000) shown on a 1280 x 800 screen (at 1067 x 800, its proportions
// kept) through the show's own steps — take the slide, fit the surface, paint
// the show window (offscreen window system, painted synchronously).
//   prefetched: the slide was decoded on the decoding thread during the pause;
//   cold: nothing was decoded ahead (header, DCT-scaled decode, fit to the
//         screen on the decoding thread while the window is served).
// Anchor in the same run: a bare full-size libjpeg-turbo decode of the same
// file from memory. Rounds interleave the three; figures are medians.

#include "support/bench_support.h"

#include "platform/image/jpeg.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "slideshow/slide_decoder.h"
#include "slideshow/slide_fit.h"
#include "slideshow/slide_pause.h"
#include "slideshow/slide_show.h"
#include "slideshow/ui/Unit3.h"
#include "state/main_state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <csetjmp>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Processor time of the whole process (the decoding thread and Qt's pool
// included), in ms: steadier than wall time on a busy machine.
double processCpuMs() { return lvx::bench::processCpuSeconds() * 1e3; }

using lvx::bench::corpusDir;
using lvx::bench::median;

// The anchor: libjpeg-turbo straight into a 32-bit buffer, nothing else.
struct BareError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

bool bareFullDecode(const QByteArray& bytes, std::vector<unsigned char>& out) {
  jpeg_decompress_struct cinfo{};
  BareError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<BareError*>(c->err)->jump, 1); };
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = std::size_t(cinfo.output_width) * 4;
  out.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

class NoTree : public lvx::IFolderTree {
 public:
  QString selectedFolder() const override { return {}; }
  void selectFolder(const QString&) override {}
  bool createDir(const QString&, const QString&, bool, QString*) override { return false; }
};

class Pump : public lvx::IMessagePump {
 public:
  void processEvents() override { QCoreApplication::processEvents(); }
};

class NoPrompts : public lvx::IPrompts {
 public:
  void showMessage(const QString&) override {}
  void showError(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  using namespace lvx;
  // A 1280 x 800 screen of the offscreen window system.
  QTemporaryDir tmp;
  const QString config = tmp.filePath(QStringLiteral("screen.json"));
  {
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
  }
  const QByteArray platform = "offscreen:configfile=" + QFile::encodeName(config);
  ::setenv("QT_QPA_PLATFORM", platform.constData(), 1);
  QApplication app(argc, argv);

  const bool quick = bench::quick();
  const int rounds = quick ? 7 : 25;
  const QDir dir(corpusDir() + QStringLiteral("/12mp"));
  const QStringList names = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    std::printf("slide_next: no corpus in %s (run bench/make-corpus)\n", qPrintable(dir.path()));
    return 0;
  }
  // The same picture under two names, so that consecutive slides differ.
  const QString source = dir.filePath(names.first());
  const QString a = tmp.filePath(QStringLiteral("a.jpg")), b = tmp.filePath(QStringLiteral("b.jpg"));
  if (!QFile::copy(source, a) || !QFile::copy(source, b)) return 1;
  QFile file(source);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const QByteArray bytes = file.readAll();

  MainState state;
  ProcessLists lists;
  lists.create();
  settings::SettingsStore settings;
  NoTree tree;
  Pump pump;
  NoPrompts prompts;
  TForm3 window(state.show);
  slideshow::SteadyShowClock clock;
  slideshow::QtEventWait wait;
  slideshow::ThreadedSlideDecoder decoder([&wait] { wait.wakeUp(); });
  slideshow::SlideLoader loader(decoder, wait);
  slideshow::SlidePause pause(clock, wait);
  slideshow::SlideShow show(state.show, lists, settings, tree, pump, prompts, window, loader, pause);

  window.Show();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  if (window.screenSize() != QSize(1280, 800)) {
    std::printf("slide_next: the offscreen screen is %d x %d, not 1280 x 800\n", window.screenSize().width(),
                window.screenSize().height());
    return 1;
  }
  loader.setScreen(window.screenSize());

  // Check once: the slide is decoded at half size and fitted to the screen.
  QSize pictureSize;
  {
    const slideshow::Slide s = slideshow::decodeSlide(a, window.screenSize());
    pictureSize = QSize(s.header.width, s.header.height);
    std::printf("slide_next: %d x %d JPEG, decoded at %d x %d, shown at %d x %d; load average ", s.header.width,
                s.header.height, s.decodedSize.width(), s.decodedSize.height(), s.picture.width(),
                s.picture.height());
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("%.2f\n", load[0]);
  }

  // Where a cold slide's time goes: the half-scale decode and the fit to the
  // screen, each alone; and one paint of the window.
  // And the floor no DCT scale goes below: a 1/8-scale decode, where the
  // inverse DCT and colour work all but vanish and the entropy decode remains.
  std::vector<double> halfDecode, fit, paint, eighthDecode;
  std::vector<double> prefetched, cold, anchor;
  std::vector<double> prefetchedCpu, coldCpu, anchorCpu;
  std::vector<unsigned char> pixels;
  QString current = b, next = a;
  for (int r = 0; r < rounds; ++r) {
    // Prefetched: the previous slide's pause decoded this one.
    show.presentSlide(current, next);
    while (!decoder.ready()) wait.waitForEvents(1000);  // the pause
    double c0 = processCpuMs();
    auto t0 = Clock::now();
    if (!show.presentSlide(next, current)) return 1;
    prefetched.push_back(ms(t0, Clock::now()));
    prefetchedCpu.push_back(processCpuMs() - c0);
    std::swap(current, next);
    while (!decoder.ready()) wait.waitForEvents(1000);

    // Cold: nothing decoded ahead.
    loader.reset();
    c0 = processCpuMs();
    t0 = Clock::now();
    if (!show.presentSlide(next)) return 1;
    cold.push_back(ms(t0, Clock::now()));
    coldCpu.push_back(processCpuMs() - c0);
    std::swap(current, next);

    c0 = processCpuMs();
    t0 = Clock::now();
    if (!bareFullDecode(bytes, pixels)) return 1;
    anchor.push_back(ms(t0, Clock::now()));
    anchorCpu.push_back(processCpuMs() - c0);

    t0 = Clock::now();
    auto half = image::jpeg::decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, 2);
    auto t1 = Clock::now();
    if (!half) return 1;
    const QImage fitted = half->scaled(slideshow::shownSize(pictureSize, window.screenSize()),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto t2 = Clock::now();
    window.Image1->repaint();
    auto t3 = Clock::now();
    halfDecode.push_back(ms(t0, t1));
    fit.push_back(ms(t1, t2));
    paint.push_back(ms(t2, t3));
    t0 = Clock::now();
    if (!image::jpeg::decode(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, 8))
      return 1;
    eighthDecode.push_back(ms(t0, Clock::now()));
  }
  std::printf("-- cold slide by step, ms: half-scale decode %.2f, fit to the screen %.2f, paint %.2f\n",
              median(halfDecode), median(fit), median(paint));
  std::printf("-- entropy decode floor (1/8-scale decode), ms: %.2f = %.3f of the bare full-size decode\n",
              median(eighthDecode), median(eighthDecode) / median(anchor));
  const double p = median(prefetched), c = median(cold), f = median(anchor);
  std::printf("-- medians of %d rounds, ms: prefetched %.2f, cold %.2f, bare full-size decode %.2f\n", rounds, p, c,
              f);
  const double pc = median(prefetchedCpu), cc = median(coldCpu), fc = median(anchorCpu);
  std::printf("-- processor time, ms: prefetched %.2f, cold %.2f, bare full-size decode %.2f "
              "(ratios %.3f and %.3f)\n",
              pc, cc, fc, pc / fc, cc / fc);
  bench::printRatio("slide_next_prefetched", p, f, "bare_full_libjpeg_decode");
  bench::printRatio("slide_next_cold", c, f, "bare_full_libjpeg_decode");
  window.hide();
  return 0;
}
