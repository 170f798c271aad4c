#include "slideshow_fixture.h"

#include <QFile>

#include "platform/fs.h"

#include <cstdio>

#include <QSet>

namespace lvx::slideshow {
namespace {

using testing::SlideShowTest;

constexpr int kForward = 0, kRandom = 1, kReverse = 2;

TEST_F(SlideShowTest, ForwardPlaysAscendingIgnoringCaseWithSubfoldersAfterTheFolder) {
  picture("b.png");
  picture("A.png");
  picture("c/x.png");
  picture("c/deeper/y.gif.png");
  play(kForward);
  EXPECT_EQ(shown(), QStringList({"A.png", "b.png", "c/deeper/y.gif.png", "c/x.png"}));
  // A pause after every picture, the window shown once and closed at the end.
  EXPECT_EQ(wait.waits.size(), 4u);
  EXPECT_EQ(window.shows, 1);
  EXPECT_EQ(window.closes, 1);
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(state.show.SlideShowRunning, 0);
  // The list stays complete and sorted.
  EXPECT_EQ(lists.SlideShowList->size(), 4);
  EXPECT_EQ(lists.SlideShowList->first(), box.file("A.png"));
}

TEST_F(SlideShowTest, ReversePlaysDescending) {
  picture("b.png");
  picture("A.png");
  picture("c/x.png");
  play(kReverse);
  EXPECT_EQ(shown(), QStringList({"c/x.png", "b.png", "A.png"}));
  EXPECT_EQ(window.closes, 1);
}

TEST_F(SlideShowTest, RandomShowsEachPictureOnceAndTheSameSecondGivesTheSameOrder) {
  QStringList all;
  for (int i = 0; i < 7; ++i) all << QStringLiteral("p%1.png").arg(i);
  for (const QString& name : all) picture(name);
  play(kRandom);
  const QStringList first = shown();
  EXPECT_EQ(first.size(), all.size());
  EXPECT_EQ(QSet<QString>(first.begin(), first.end()), QSet<QString>(all.begin(), all.end()));
  EXPECT_TRUE(lists.SlideShowList->isEmpty());  // every entry left the list as it played
  EXPECT_EQ(state.show.SlideShowRunning, 0);

  window.pictures.clear();
  play(kRandom);  // started within the same second of the clock
  EXPECT_EQ(shown(), first);
}

TEST_F(SlideShowTest, OnePictureIsShownOnceForOnePauseInEveryOrder) {
  picture("only.png");
  for (int sequence : {kForward, kRandom, kReverse}) {
    SCOPED_TRACE(sequence);
    window.pictures.clear();
    wait.waits.clear();
    window.closes = 0;
    play(sequence);
    EXPECT_EQ(shown(), QStringList({"only.png"}));
    EXPECT_EQ(wait.waits.size(), 1u);
    EXPECT_EQ(window.closes, 1);
  }
}

TEST_F(SlideShowTest, NoPictureStartsNoShow) {
  junk("notes.txt");
  for (int sequence : {kForward, kRandom, kReverse}) {
    play(sequence);
    EXPECT_EQ(window.shows, 0);
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.pictures.empty());
  }
}

TEST_F(SlideShowTest, FirstPictureOfUnknownTypeStartsNoShow) {
  junk("a.jpg");
  picture("b.png");
  play(kForward);
  EXPECT_EQ(window.shows, 0);
  EXPECT_TRUE(window.pictures.empty());
  // In reverse the first picture is the last one: it plays, and the
  // unknown file passes without a pause.
  play(kReverse);
  EXPECT_EQ(shown(), QStringList({"b.png"}));
  EXPECT_EQ(wait.waits.size(), 1u);
}

TEST_F(SlideShowTest, LaterUnknownTypeIsSkippedWithoutPauseInEveryOrder) {
  picture("a.png");
  junk("b.jpg");
  box.mkdir(QStringLiteral("c.bmp"));  // a folder named like a picture is listed too
  picture("d.png");
  for (int sequence : {kForward, kReverse}) {
    SCOPED_TRACE(sequence);
    window.pictures.clear();
    wait.waits.clear();
    play(sequence);
    EXPECT_EQ(shown(), sequence == kForward ? QStringList({"a.png", "d.png"}) : QStringList({"d.png", "a.png"}));
    EXPECT_EQ(wait.waits.size(), 2u);
  }
  // The random order's first pick is random: take a second of the clock
  // whose pick is a picture.
  window.pictures.clear();
  for (clock.seconds = 0; window.pictures.empty() && clock.seconds < 50; ++clock.seconds) {
    wait.waits.clear();
    play(kRandom);
  }
  QStringList seen = shown();
  seen.sort();
  EXPECT_EQ(seen, QStringList({"a.png", "d.png"}));
  EXPECT_EQ(wait.waits.size(), 2u);
  EXPECT_TRUE(lists.SlideShowList->isEmpty());  // the skipped entries left the list too
}

TEST_F(SlideShowTest, SequenceOutsideTheThreeSortsTheListAndStartsNothing) {
  picture("b.png");
  picture("a.png");
  play(3);
  EXPECT_EQ(window.shows, 0);
  EXPECT_EQ(*lists.SlideShowList, QStringList({box.file("a.png"), box.file("b.png")}));
}

TEST_F(SlideShowTest, NoFolderSelectedShowsNothing) {
  picture("a.png");
  tree.selected.clear();
  play(kForward);
  EXPECT_EQ(window.shows, 0);
  EXPECT_TRUE(lists.SlideShowList->isEmpty());
}

// A click on the picture and any close request of the window (Escape) act alike.
class StopDuringPause : public SlideShowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StopDuringPause, HidesTheWindowEndsThePauseAndNoFurtherPictureIsShown) {
  const bool click = GetParam();
  for (int i = 0; i < 5; ++i) picture(QStringLiteral("p%1.png").arg(i));
  wait.slice = 100;  // messages keep coming: a pause is many waits
  bool stopped = false;
  std::size_t waitsAtStop = 0;
  std::uint64_t tickAtStop = 0;
  wait.onWait = [&] {
    if (window.pictures.size() == 3 && !stopped) {
      stopped = true;
      waitsAtStop = wait.waits.size();
      tickAtStop = clock.tick;
      if (click)
        window.Image1Click();
      else
        window.Close();
      EXPECT_FALSE(window.visible);  // at once
    }
  };
  play(kForward, 20);
  EXPECT_EQ(shown(), QStringList({"p0.png", "p1.png", "p2.png"}));
  EXPECT_EQ(state.show.SlideShowRunning, 0);
  EXPECT_FALSE(window.visible);
  // The third pause ended with the wait in which the stop came.
  EXPECT_EQ(wait.waits.size(), waitsAtStop);
  EXPECT_EQ(clock.tick, tickAtStop + 100);
}

INSTANTIATE_TEST_SUITE_P(ClickOrEscape, StopDuringPause, ::testing::Bool());

TEST_F(SlideShowTest, DelayBelowOneSecondCountsAsOne) {
  picture("a.png");
  for (int delay : {0, -5}) {
    SCOPED_TRACE(delay);
    wait.waits.clear();
    clock.tick = 20250;
    play(kForward, delay);
    EXPECT_EQ(wait.waits, std::vector<int>({750}));
  }
}

TEST_F(SlideShowTest, EachPictureIsDecodedOnceTheNextOneDuringThePause) {
  picture("a.png");
  picture("b.png");
  picture("c.png");
  QStringList decodingDuringPause;
  wait.onWait = [&] { decodingDuringPause << decoder.pending().mid(box.path().size()); };
  play(kForward);
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png", "c.png"}));
  // The probe's decode serves the first turn as well.
  EXPECT_EQ(decoder.decodes, 3);
  EXPECT_EQ(decodingDuringPause, QStringList({"b.png", "c.png", ""}));
}

TEST_F(SlideShowTest, PicturesLargerThanTheScreenAreFittedKeepingTheirProportionsOthersKeepTheirSize) {
  picture("a.png", QSize(1600, 1200));  // a 4:3 photo on a 16:10 screen
  picture("b.png", QSize(900, 1200));   // upright
  picture("c.png", QSize(1280, 400));   // as wide as the screen, and fits
  picture("d.png", QSize(101, 1601));   // tall and narrow
  play(kForward);
  ASSERT_EQ(window.pictures.size(), 4u);
  // Fitted to the screen once, ahead of painting.
  EXPECT_EQ(window.pictures[0].size(), QSize(1067, 800));
  EXPECT_EQ(window.pictures[1].size(), QSize(600, 800));
  EXPECT_EQ(window.pictures[2].size(), QSize(1280, 400));
  EXPECT_EQ(window.pictures[3].size(), QSize(50, 800));
  EXPECT_EQ(window.fits.back(), QSize(101, 1601));  // the header's size
}

TEST_F(SlideShowTest, PicturesWhoseNamesAreNotUtf8AreLeftOutAndNamedOnceAfterTheShow) {
  picture("a.png");
  const QByteArray raw = QFile::encodeName(box.path()) + "caf\xE9.png";
  picture("b.png");
  {
    // A copy of b.png under a name in Latin-1.
    QFile same(box.file("b.png"));
    same.open(QIODevice::ReadOnly);
    const QByteArray bytes = same.readAll();
    FILE* f = std::fopen(raw.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), f);
    std::fclose(f);
  }
  bool visibleAtMessage = true;
  prompts.onMessage = [&] { visibleAtMessage = window.visible; };
  play(kForward);
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(prompts.messages, QStringList({unreadableNamesText({QFile::decodeName(raw)})}));
  EXPECT_FALSE(visibleAtMessage);
  EXPECT_EQ(lists.SlideShowList->size(), 2);
}

TEST_F(SlideShowTest, ClosingTheMainWindowDuringAPauseEndsTheShowWithoutTouchingTheList) {
  for (int i = 0; i < 4; ++i) picture(QStringLiteral("p%1.png").arg(i));
  for (int sequence : {kForward, kRandom, kReverse}) {
    SCOPED_TRACE(sequence);
    lists.create();
    window.pictures.clear();
    wait.onWait = [&] {
      // The main window's close request, then its close event.
      state.show.SlideShowRunning = 0;
      lists.release();
    };
    play(sequence);
    EXPECT_EQ(window.pictures.size(), 1u);
    EXPECT_FALSE(lists.alive());
  }
  wait.onWait = nullptr;
  lists.create();
}

TEST_F(SlideShowTest, AShowStartedDuringAnotherOnesPauseEndsTheFirstWhenItResumes) {
  picture("a.png");
  picture("b.png");
  picture("c.png");
  bool nested = false;
  wait.onWait = [&] {
    if (nested) return;
    nested = true;
    settings::write(settings, settings::keys::Sequence, kReverse);
    show.start();  // F3 again, from the main window
  };
  play(kForward);
  // The first show's first picture, the whole second show, nothing more.
  EXPECT_EQ(shown(), QStringList({"a.png", "c.png", "b.png", "a.png"}));
  EXPECT_EQ(state.show.SlideShowRunning, 0);
  EXPECT_FALSE(window.visible);
}

}  // namespace
}  // namespace lvx::slideshow
