#pragma once
// The slide show driven without a display: a fake show window, a clock and an
// event wait that move time by hand, slides decoded inline, and a folder of
// solid-colour pictures whose colour tells which one is on the screen.

#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "slideshow/slide_decoder.h"
#include "slideshow/slide_fit.h"
#include "slideshow/slide_pause.h"
#include "slideshow/slide_show.h"
#include "state/main_state.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace lvx::slideshow::testing {

class FakeShowClock : public IShowClock {
 public:
  std::uint64_t tickMs() override { return tick; }
  std::int64_t secondsNow() override { return seconds; }
  std::uint64_t tick = 100000;
  std::int64_t seconds = 1700000000;
};

// Each wait first runs `onWait` (what the user does meanwhile), then lets
// the time pass: all of it, or `slice` ms when messages keep arriving.
class FakeEventWait : public IEventWait {
 public:
  explicit FakeEventWait(FakeShowClock& clock) : clock_(clock) {}
  void waitForEvents(int timeoutMs) override {
    waits.push_back(timeoutMs);
    if (onWait) onWait();
    clock_.tick += static_cast<std::uint64_t>(slice > 0 ? std::min(timeoutMs, slice) : timeoutMs);
  }
  void wakeUp() override { ++wakeUps; }
  std::vector<int> waits;
  std::function<void()> onWait;
  int slice = 0;
  int wakeUps = 0;

 private:
  FakeShowClock& clock_;
};

class FakeShowWindow : public IShowWindow {
 public:
  explicit FakeShowWindow(MainState& state) : state_(state) {}
  QSize screenSize() const override { return screen; }
  void ResizePicture(int height, int width) override { fits.push_back(QSize(width, height)); }
  void showPicture(const QImage& p) override {
    picture = p;
    pictures.push_back(p);
  }
  void Show() override {
    visible = true;
    ++shows;
  }
  void Close() override {
    state_.show.SlideShowRunning = 0;  // a close request of the window
    visible = false;
    ++closes;
  }
  void showPaused(bool paused) override { pausedMarks.push_back(paused); }
  // A click on the picture.
  void Image1Click() {
    state_.show.SlideShowRunning = 0;
    Close();
  }

  QSize screen{1280, 800};
  bool visible = false;
  int shows = 0;
  int closes = 0;
  QImage picture;
  std::vector<QImage> pictures;
  std::vector<QSize> fits;
  std::vector<bool> pausedMarks;  // the "Paused" mark put on (true) and off

 private:
  MainState& state_;
};

class SlideShowTest : public ::testing::Test {
 protected:
  SlideShowTest() {
    test::ensureQApplication();
    lists.create();
    tree.selected = box.path();
  }

  // A solid-colour PNG named `relative`, `size` big; its colour names it.
  QString picture(const QString& relative, QSize size = QSize(40, 30)) {
    const QColor colour = QColor::fromHsv(static_cast<int>(names_.size()) * 37 % 360, 255, 120 + static_cast<int>(names_.size()) % 5 * 25);
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    names_[colour.rgb() & 0xFFFFFF] = relative;
    return box.write(relative, test::encodeWithQt(img, "png"));
  }
  // A file with a picture's name that is no picture.
  QString junk(const QString& relative) { return box.write(relative, "not a picture at all"); }

  // Which pictures the window showed, in order.
  QStringList shown() const {
    QStringList out;
    for (const QImage& p : window.pictures) {
      auto it = names_.find(p.pixel(p.width() / 2, p.height() / 2) & 0xFFFFFF);
      out << (it == names_.end() ? QStringLiteral("?") : it->second);
    }
    return out;
  }
  // Plays a show of the sandbox in this order.
  void play(int sequence, int delay = 3) {
    settings::write(settings, settings::keys::Sequence, sequence);
    settings::write(settings, settings::keys::DelaySeconds, delay);
    show.start();
  }

  test::Sandbox box;
  MainState state;
  ProcessLists lists;
  settings::SettingsStore settings;
  test::FakeFolderTree tree;
  test::ScriptedPump pump;
  FakeShowClock clock;
  FakeEventWait wait{clock};
  InlineSlideDecoder decoder;
  SlideLoader loader{decoder, wait};
  SlidePause pause{clock, wait};
  FakeShowWindow window{state};
  test::RecordingPrompts prompts;
  SlideShow show{state.show, lists, settings, tree, pump, prompts, window, loader, pause};

 private:
  std::map<QRgb, QString> names_;
};

}  // namespace lvx::slideshow::testing
