#include "slideshow/slide_show.h"

#include "platform/fs.h"
#include "platform/image/format.h"
#include "platform/image/interrupt.h"
#include "platform/settings/settings_keys.h"

#include <algorithm>
#include <utility>

namespace lvx::slideshow {

namespace keys = settings::keys;

SlideShow::SlideShow(ShowState& state, ProcessLists& lists, const settings::SettingsStore& settings,
                     IFolderTree& tree, IMessagePump& pump, IPrompts& prompts, IShowWindow& window,
                     SlideLoader& loader, SlidePause& pause)
    : FSearch1(pump),
      state_(state),
      lists_(lists),
      settings_(settings),
      tree_(tree),
      prompts_(prompts),
      window_(window),
      loader_(loader),
      pause_(pause) {
  FSearch1.OnFileFind = [this](const QString& fullpath, const SearchRecord& info) { FSearch1FileFind(fullpath, info); };
  FSearch1.OnFinish = [this] { FSearch1Finish(); };
  window_.setShowControl(this);
}

// --- start ------------------------------------------------------------------------------

void SlideShow::start(const QString& from) {
  // Released lists: the main window is closing.
  if (!lists_.SlideShowList) return;
  // Started while a large picture decodes: the show follows that decode.
  if (image::decodeServingMessages()) return image::deferUntilDecodeEnds([this] { start(); });
  // NOTE: the search serves messages and cannot be interrupted; a second
  // start inside it would clear the list the first one is filling.
  if (searching_) return;
  const QString folder = tree_.selectedFolder();
  // A tree node that is no folder: searching the working folder instead would
  // show pictures the user never chose.
  if (folder.isEmpty()) return;
  lists_.SlideShowList->clear();
  unreadable_.clear();
  from_ = from;
  FSearch1.Stop = false;
  FSearch1.setSearchFile(folder + image::pictureMask(QString::fromLatin1(kSlideShowMask)));
  searching_ = true;
  FSearch1.Start();
}

void SlideShow::FSearch1FileFind(const QString& fullpath, const SearchRecord& info) {
  if (!lists_.SlideShowList) return;
  // NOTE: the whole path is tested, since a folder's name may be the one
  // that is not UTF-8.
  const QString path = fullpath + info.name;
  if (!info.isFolder && isUnreadableName(QString(), path)) {
    unreadable_ << path;
    return;
  }
  lists_.SlideShowList->append(path);
}

void SlideShow::FSearch1Finish() {
  searching_ = false;
  const int sequence = settings::read(settings_, keys::Sequence);
  state_.SlideShowRunning = 1;
  if (!lists_.SlideShowList) return;
  const QStringList unreadable = std::exchange(unreadable_, {});
  const std::uint64_t before = generation_;
  QStringList& list = *lists_.SlideShowList;
  std::sort(list.begin(), list.end(), lessIgnoringCase);
  switch (sequence) {
    case 0: SlideShowForward(); break;
    case 1: SlideShowRandom(); break;
    case 2: SlideShowReverse(); break;
    default: break;  // no show
  }
  from_.clear();
  // Said once the show is over, unless the main window closed meanwhile or a
  // show started inside this one has said it already.
  if (!unreadable.isEmpty() && lists_.alive() && generation_ <= before + 1)
    prompts_.showMessage(unreadableNamesText(unreadable));
}

// --- the orders ---------------------------------------------------------------------------

void SlideShow::SlideShowForward() {
  const std::uint64_t me = ++generation_;
  const int delay = readDelay();
  loader_.reset();
  loader_.setScreen(window_.screenSize());
  // From the framed picture when the search found it, round to the ones before it.
  const qsizetype first =
      lists_.SlideShowList && !from_.isEmpty() ? std::max<qsizetype>(0, lists_.SlideShowList->indexOf(from_)) : 0;
  if (count() == 0 || !probe(entry(first))) {
    loader_.reset();
    return;
  }
  const qsizetype n = count();
  qsizetype i = 0;
  SlideOrder order{[&] { return i < n; }, [&] { return entry((first + i++) % n); },
                   [&] { return i < n ? entry((first + i) % n) : QString(); }};
  play(order, delay, me);
  finish();
}

void SlideShow::SlideShowReverse() {
  const std::uint64_t me = ++generation_;
  const int delay = readDelay();
  loader_.reset();
  loader_.setScreen(window_.screenSize());
  if (count() == 0 || !probe(entry(count() - 1))) {
    loader_.reset();
    return;
  }
  qsizetype j = count();
  SlideOrder order{[&] { return j > 0; }, [&] { return entry(--j); },
                   [&] { return j >= 1 ? entry(j - 1) : QString(); }};
  play(order, delay, me);
  finish();
}

void SlideShow::SlideShowRandom() {
  const std::uint64_t me = ++generation_;
  const int delay = readDelay();
  state_.SlideShowRunning = 1;
  random_.seed(static_cast<std::uint32_t>(pause_.clock().secondsNow()));
  loader_.reset();
  loader_.setScreen(window_.screenSize());
  qsizetype c = count();
  if (c == 0) return;
  const qsizetype a = static_cast<qsizetype>(random_() % static_cast<std::uint64_t>(c));
  if (!probe(entry(a))) {  // the probe's pick stays in the list
    loader_.reset();
    return;
  }
  const qsizetype m = count();
  c = m;
  qsizetype k = 0;
  std::uint32_t r = random_();
  const auto draw = [&] { return c > 0 ? static_cast<qsizetype>(r % static_cast<std::uint64_t>(c)) : 0; };
  SlideOrder order{[&] { return k < m; },
                   [&] {
                     ++k;
                     const qsizetype b = draw();
                     const QString path = entry(b);
                     // Known type or not, the entry leaves the list.
                     if (b < count()) lists_.SlideShowList->removeAt(b);
                     c = count();
                     // The next turn's draw, taken now so its picture decodes
                     // during this pause; the generator yields the same
                     // sequence either way.
                     r = random_();
                     return path;
                   },
                   [&] { return c > 0 ? entry(draw()) : QString(); }};
  play(order, delay, me);
  finish();
}

void SlideShow::play(SlideOrder& order, int delay, std::uint64_t generation) {
  ++playing_;
  request_ = Request::None;
  paused_ = false;
  window_.showPaused(false);
  QStringList shown;  // the pictures shown, in the order shown
  qsizetype at = 0;   // the place in `shown` of the picture to show now
  for (;;) {
    if (at == shown.size()) {
      // A new picture of the order.
      if (!order.more()) state_.SlideShowRunning = 0;
      if (!goesOn(generation)) break;
      const QString path = order.take();
      // Unknown types (and pictures that fail to decode) pass without a pause.
      if (!presentSlide(path, order.peek())) continue;
      shown << path;
    } else {
      // One shown before, gone back to with Left (or forward again).
      if (!goesOn(generation)) break;
      const QString path = shown[at];
      if (!presentSlide(path, at + 1 < shown.size() ? shown[at + 1] : order.peek())) {
        shown.removeAt(at);  // gone from the disk meanwhile
        continue;
      }
    }
    if (rest(delay, generation) == Request::Previous)
      at = std::max<qsizetype>(0, at - 1);
    else
      ++at;
  }
  if (paused_) window_.showPaused(false);
  paused_ = false;
  request_ = Request::None;
  --playing_;
}

SlideShow::Request SlideShow::rest(int delay, std::uint64_t generation) {
  const auto interrupted = [this, generation] {
    return !goesOn(generation) || request_ != Request::None || paused_;
  };
  for (;;) {
    if (request_ == Request::None && !paused_) pause_.Sys_Timer(delay, interrupted);
    if (!goesOn(generation)) return Request::None;
    if (request_ != Request::None) return std::exchange(request_, Request::None);
    if (!paused_) return Request::None;  // the pause ran its length
    pause_.hold([this, generation] { return !goesOn(generation) || request_ != Request::None || !paused_; });
    if (!goesOn(generation)) return Request::None;
    if (request_ != Request::None) return std::exchange(request_, Request::None);
    // Going on again: the picture gets a whole pause.
  }
}

void SlideShow::nextSlide() {
  if (playing_ > 0 && state_.SlideShowRunning) request_ = Request::Next;
}

void SlideShow::previousSlide() {
  if (playing_ > 0 && state_.SlideShowRunning) request_ = Request::Previous;
}

void SlideShow::togglePause() {
  if (playing_ == 0 || !state_.SlideShowRunning) return;
  paused_ = !paused_;
  window_.showPaused(paused_);
}

// --- one picture ------------------------------------------------------------------------------

bool SlideShow::probe(const QString& path) {
  const Slide slide = loader_.load(path);
  if (slide.header.format == image::Format::Unknown) return false;
  window_.ResizePicture(slide.header.height, slide.header.width);
  window_.Show();
  return true;
}

bool SlideShow::presentSlide(const QString& path, const QString& next) {
  if (path.isEmpty()) return false;
  const Slide slide = loader_.load(path);
  if (slide.header.format == image::Format::Unknown || slide.picture.isNull()) return false;
  // Fitted only now that the picture is there: the window is served while it
  // loads, and must not draw the last picture with this one's fit meanwhile.
  window_.ResizePicture(slide.header.height, slide.header.width);
  window_.showPicture(slide.picture);
  if (!next.isEmpty()) loader_.prefetch(next);
  return true;
}

void SlideShow::finish() {
  window_.Close();
  loader_.reset();
}

// --- helpers ------------------------------------------------------------------------------------

int SlideShow::readDelay() const { return std::max(1, settings::read(settings_, keys::DelaySeconds)); }

QString SlideShow::entry(qsizetype index) const {
  const QStringList* list = lists_.SlideShowList.get();
  return list != nullptr && index >= 0 && index < list->size() ? list->at(index) : QString();
}

qsizetype SlideShow::count() const { return lists_.SlideShowList ? lists_.SlideShowList->size() : 0; }

bool SlideShow::goesOn(std::uint64_t generation) const {
  return state_.SlideShowRunning != 0 && generation == generation_;
}

// --- the desktop's show ---------------------------------------------------------------------------

DesktopSlideShow::DesktopSlideShow(ShowState& state, ProcessLists& lists, const settings::SettingsStore& settings,
                                   IFolderTree& tree, IMessagePump& pump, IPrompts& prompts, IShowWindow& window)
    : decoder_([this] { wait_.wakeUp(); }),
      loader_(decoder_, wait_),
      pause_(clock_, wait_),
      show_(state, lists, settings, tree, pump, prompts, window, loader_, pause_) {}

}  // namespace lvx::slideshow
