#include "slideshow/slide_show.h"

#include "platform/fs.h"
#include "platform/image/format.h"
#include "platform/image/interrupt.h"
#include "platform/settings/settings_keys.h"

#include <algorithm>
#include <utility>

namespace lvx::slideshow {

namespace keys = settings::keys;

SlideShow::SlideShow(MainState& state, ProcessLists& lists, const settings::SettingsStore& settings,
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
}

// --- start ------------------------------------------------------------------------------

void SlideShow::start() {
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
  if (count() == 0 || !probe(entry(0))) {
    loader_.reset();
    return;
  }
  const qsizetype n = count();
  for (qsizetype i = 0;; ++i) {
    if (i == n) state_.SlideShowRunning = 0;
    if (!goesOn(me)) break;
    turn(entry(i), i + 1 < n ? entry(i + 1) : QString(), delay, me);
  }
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
  const qsizetype n = count();
  for (qsizetype j = n;; --j) {
    if (j == 0) state_.SlideShowRunning = 0;
    if (!goesOn(me)) break;
    turn(entry(j - 1), j >= 2 ? entry(j - 2) : QString(), delay, me);
  }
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
  std::uint32_t r = random_();
  for (qsizetype k = 0;; ++k) {
    if (k == m) state_.SlideShowRunning = 0;
    if (!goesOn(me)) break;
    const qsizetype b = c > 0 ? static_cast<qsizetype>(r % static_cast<std::uint64_t>(c)) : 0;
    const QString path = entry(b);
    // Known type or not, the entry leaves the list.
    if (b < count()) lists_.SlideShowList->removeAt(b);
    c = count();
    // The next turn's draw, taken now so its picture decodes during this
    // pause; the generator yields the same sequence either way.
    r = random_();
    const QString next = c > 0 ? entry(static_cast<qsizetype>(r % static_cast<std::uint64_t>(c))) : QString();
    turn(path, next, delay, me);
  }
  finish();
}

// --- one picture ------------------------------------------------------------------------------

bool SlideShow::probe(const QString& path) {
  const Slide slide = loader_.load(path);
  if (slide.header.format == image::Format::Unknown) return false;
  window_.ResizePicture(slide.header.height, slide.header.width);
  window_.Show();
  return true;
}

void SlideShow::turn(const QString& path, const QString& next, int delay, std::uint64_t generation) {
  // Unknown types (and pictures that fail to decode) pass without a pause.
  if (presentSlide(path, next)) pause_.Sys_Timer(delay, [this, generation] { return !goesOn(generation); });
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

DesktopSlideShow::DesktopSlideShow(MainState& state, ProcessLists& lists, const settings::SettingsStore& settings,
                                   IFolderTree& tree, IMessagePump& pump, IPrompts& prompts, IShowWindow& window)
    : decoder_([this] { wait_.wakeUp(); }),
      loader_(decoder_, wait_),
      pause_(clock_, wait_),
      show_(state, lists, settings, tree, pump, prompts, window, loader_, pause_) {}

}  // namespace lvx::slideshow
