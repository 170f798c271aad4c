#pragma once
// The full-screen slide show: F3 searches the selected folder and its
// subfolders (`FSearch1`), sorts what it found into `SlideShowList` and plays
// it forward, at random or in reverse, with a pause of whole seconds after
// each picture. The show runs inside the command that started it and serves
// the window system while it loads and pauses; `SlideShowRunning` stops it.

#include "platform/file_search.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "slideshow/slide_decoder.h"
#include "slideshow/slide_pause.h"
#include "state/main_state.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>

namespace lvx::slideshow {

// What the user asks of a playing show with the show window's keys.
class IShowControl {
 public:
  virtual ~IShowControl() = default;
  // Right or Space: the next picture now.
  virtual void nextSlide() = 0;
  // Left: the picture shown before this one.
  virtual void previousSlide() = 0;
  // P: the show holds on the picture shown until P again (or a step).
  virtual void togglePause() = 0;
};

// The show window (`TForm3`) as the show drives it.
class IShowWindow {
 public:
  virtual ~IShowWindow() = default;
  // In device pixels.
  virtual QSize screenSize() const = 0;
  // The size of the picture about to be decoded, from its header.
  virtual void ResizePicture(int height, int width) = 0;
  // Puts a decoded picture on the display surface; it is visible at once.
  virtual void showPicture(const QImage& picture) = 0;
  // Shows the window over the whole screen, above all others.
  virtual void Show() = 0;
  // Hides the window. Like every close request of the window, it clears
  // `SlideShowRunning`.
  virtual void Close() = 0;
  // The show the window's keys steer; set once, by the show.
  virtual void setShowControl(IShowControl* control) { (void)control; }
  // The small "Paused" mark on the picture, on or off.
  virtual void showPaused(bool paused) { (void)paused; }
};

// The show's own masks; the other picture names follow them (image::pictureMask).
inline constexpr char kSlideShowMask[] = "*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.pcx;*.png;*.wmf;*.emf";

class SlideShow : public IShowControl {
 public:
  // Pictures whose names are not UTF-8 (their text names no file) are left
  // out of the show and named once through `prompts` when it has ended.
  SlideShow(ShowState& state, ProcessLists& lists, const settings::SettingsStore& settings, IFolderTree& tree,
            IMessagePump& pump, IPrompts& prompts, IShowWindow& window, SlideLoader& loader, SlidePause& pause);

  // "&SlideShow": clears the list and searches the selected folder; the
  // search's end plays the show. Returns when the show has ended. A forward
  // show starts from `from` (the picture framed in the grid) when the search
  // found it, and comes round to the pictures before it at the end.
  void start(const QString& from = {});

  // The search's events.
  void FSearch1FileFind(const QString& fullpath, const SearchRecord& info);
  void FSearch1Finish();

  // The three orders; each plays `SlideShowList` and returns when the show
  // has ended. Right and Space end a picture's pause at once, Left shows the
  // picture before again (the pictures shown are remembered, in any order),
  // and P holds the show on its picture until P again.
  void SlideShowForward();
  void SlideShowRandom();
  void SlideShowReverse();

  // One turn's picture: loads `path` and, when it is a picture we know, fits
  // and shows it (false: skipped, nothing shown). Starts decoding `next`
  // ahead when given.
  bool presentSlide(const QString& path, const QString& next = {});

  // IShowControl: the window's keys; nothing while no show plays.
  void nextSlide() override;
  void previousSlide() override;
  void togglePause() override;
  bool paused() const { return paused_; }

  FileSearch FSearch1;

 private:
  // What ended a picture's pause.
  enum class Request { None, Next, Previous };
  // The pictures of an order, one after another.
  struct SlideOrder {
    std::function<bool()> more;    // another picture is left
    std::function<QString()> take;  // the next picture
    std::function<QString()> peek;  // what take() gives next, to decode ahead (empty: none)
  };
  // Plays an order's pictures, remembering them so that Left can go back.
  void play(SlideOrder& order, int delay, std::uint64_t generation);
  // The pause after a picture: its full length, or until the user asks for
  // another picture, and while the show is held (P), until it goes on.
  Request rest(int delay, std::uint64_t generation);
  // The delay read at each start; a stored value below 1 counts as 1.
  int readDelay() const;
  // The probe before the window opens: false when the order's first picture
  // is not a picture we know (no window, no message).
  bool probe(const QString& path);
  // The list's entry, or empty once the list has been released.
  QString entry(qsizetype index) const;
  qsizetype count() const;
  // Whether the turn loop of the show numbered `generation` goes on.
  bool goesOn(std::uint64_t generation) const;
  void finish();

  ShowState& state_;
  ProcessLists& lists_;
  const settings::SettingsStore& settings_;
  IFolderTree& tree_;
  IPrompts& prompts_;
  IShowWindow& window_;
  SlideLoader& loader_;
  SlidePause& pause_;
  std::mt19937 random_;
  bool searching_ = false;
  QStringList unreadable_;  // left out of the search under way
  // Each start counts up: a show started while another one pauses ends that
  // one when control returns to it.
  std::uint64_t generation_ = 0;
  QString from_;  // the forward order's first picture, when the search found it
  int playing_ = 0;  // shows playing (one inside another's pause counts twice)
  Request request_ = Request::None;
  bool paused_ = false;
};

// The show as the main window runs it: the system's clocks, an event wait in
// the Qt event loop and a decoding thread.
class DesktopSlideShow {
 public:
  DesktopSlideShow(ShowState& state, ProcessLists& lists, const settings::SettingsStore& settings,
                   IFolderTree& tree, IMessagePump& pump, IPrompts& prompts, IShowWindow& window);
  SlideShow& show() { return show_; }

 private:
  SteadyShowClock clock_;
  QtEventWait wait_;
  ThreadedSlideDecoder decoder_;
  SlideLoader loader_;
  SlidePause pause_;
  SlideShow show_;
};

}  // namespace lvx::slideshow
