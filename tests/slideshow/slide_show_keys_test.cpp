// The show under the user's hand: Right / Space for the next picture at once,
// Left for the one before, P to hold the show and go on again; a forward show
// from the picture framed in the grid.

#include "slideshow_fixture.h"

#include <QSet>

#include <set>

namespace lvx::slideshow {
namespace {

using testing::SlideShowTest;

constexpr int kForward = 0, kRandom = 1, kReverse = 2;

// What the user does during the pause after the n-th picture shown (from 1).
using Script = std::map<int, std::function<void()>>;

struct ShowKeys : SlideShowTest {
  // Runs each step of `script` once, in the first wait after its picture shows.
  void follow(Script script) {
    wait.onWait = [this, script = std::move(script), done = std::set<int>()]() mutable {
      const int n = static_cast<int>(window.pictures.size());
      if (done.count(n) || !script.count(n)) return;
      done.insert(n);
      script.at(n)();
    };
  }
};

TEST_F(ShowKeys, NextEndsThePauseAtOnceAndPreviousGoesBackInEveryOrder) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) picture(QString::fromLatin1(name));
  int played = 0;
  for (const int sequence : {kForward, kReverse, kRandom}) {
    SCOPED_TRACE(sequence);
    window.pictures.clear();
    // Second picture: back to the first; shown again, it goes on; fourth: on at once.
    follow({{2, [&] { show.previousSlide(); }}, {4, [&] { show.nextSlide(); }}});
    play(sequence, 30);
    const QStringList seen = shown();
    ASSERT_EQ(seen.size(), 6);
    // The order of the first two again, then on without a picture twice.
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_EQ(seen[3], seen[1]);
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 4);
    EXPECT_EQ(state.show.SlideShowRunning, 0);
    EXPECT_EQ(window.closes, ++played);
    EXPECT_FALSE(window.visible);
  }
}

TEST_F(ShowKeys, ForwardOrderSteppedThroughWithNextShowsEachPictureOnce) {
  picture("a.png");
  picture("b.png");
  picture("c.png");
  follow({{1, [&] { show.nextSlide(); }}, {2, [&] { show.nextSlide(); }}, {3, [&] { show.nextSlide(); }}});
  wait.slice = 100;  // messages keep coming: time passes 100 ms per wait
  const std::uint64_t start = clock.tick;
  play(kForward, 60);
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png", "c.png"}));
  // Each pause ended with the wait in which the key came.
  EXPECT_EQ(wait.waits.size(), 3u);
  EXPECT_EQ(clock.tick - start, 300u);
}

TEST_F(ShowKeys, PreviousOnTheFirstPictureShowsItAgain) {
  picture("a.png");
  picture("b.png");
  follow({{1, [&] { show.previousSlide(); }}});
  play(kForward, 2);
  EXPECT_EQ(shown(), QStringList({"a.png", "a.png", "b.png"}));
}

TEST_F(ShowKeys, PauseHoldsThePictureWithTheMarkUntilPAgainThenAWholePause) {
  picture("a.png");
  picture("b.png");
  int heldWaits = 0;
  std::uint64_t resumedAt = 0, nextShownAt = 0;
  wait.onWait = [&] {
    const int n = static_cast<int>(window.pictures.size());
    if (n == 1 && !show.paused() && heldWaits == 0) {
      show.togglePause();  // P
      return;
    }
    if (n == 1 && show.paused()) {
      // Held far beyond the 3-second pause, the picture stays.
      if (++heldWaits == 20) {
        show.togglePause();  // P again
        resumedAt = clock.tick;
      }
    }
    if (n == 2 && nextShownAt == 0) nextShownAt = clock.tick;
  };
  play(kForward, 3);
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png"}));
  EXPECT_EQ(heldWaits, 20);
  EXPECT_FALSE(show.paused());
  // The mark went on once, off when going on again (and not again at the end).
  EXPECT_EQ(window.pausedMarks, std::vector<bool>({false, true, false}));
  // Going on again gave the picture a whole pause (at least 2 s of a 3 s pause).
  EXPECT_GE(nextShownAt - resumedAt, 2000u);
}

TEST_F(ShowKeys, NextWhileHeldShowsTheNextPictureAndTheShowStaysHeld) {
  picture("a.png");
  picture("b.png");
  picture("c.png");
  int heldOnB = 0;
  wait.onWait = [&] {
    const int n = static_cast<int>(window.pictures.size());
    if (n == 1 && !show.paused()) show.togglePause();
    else if (n == 1 && show.paused()) show.nextSlide();
    else if (n == 2 && show.paused() && ++heldOnB == 5) show.togglePause();
  };
  play(kForward, 3);
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png", "c.png"}));
  EXPECT_EQ(heldOnB, 5);
}

TEST_F(ShowKeys, EscapeWhileHeldEndsTheShowAndTakesTheMarkOff) {
  picture("a.png");
  picture("b.png");
  int held = 0;
  wait.onWait = [&] {
    if (!show.paused() && held == 0) {
      show.togglePause();
      return;
    }
    if (++held == 3) window.Image1Click();  // Escape and a click both close the window
  };
  play(kForward, 3);
  EXPECT_EQ(shown(), QStringList({"a.png"}));
  EXPECT_EQ(state.show.SlideShowRunning, 0);
  ASSERT_FALSE(window.pausedMarks.empty());
  EXPECT_FALSE(window.pausedMarks.back());
  EXPECT_FALSE(show.paused());
}

TEST_F(ShowKeys, KeysOutsideAShowDoNothing) {
  show.nextSlide();
  show.previousSlide();
  show.togglePause();
  EXPECT_FALSE(show.paused());
  EXPECT_TRUE(window.pausedMarks.empty());
}

TEST_F(ShowKeys, ForwardShowStartsFromTheFramedPictureAndComesRoundToTheOnesBefore) {
  picture("a.png");
  picture("b.png");
  picture("c.png");
  settings::write(settings, settings::keys::Sequence, kForward);
  settings::write(settings, settings::keys::DelaySeconds, 1);
  show.start(box.file("b.png"));
  EXPECT_EQ(shown(), QStringList({"b.png", "c.png", "a.png"}));
  // The other orders, and a picture the search did not find, start at their beginning.
  window.pictures.clear();
  settings::write(settings, settings::keys::Sequence, kReverse);
  show.start(box.file("b.png"));
  EXPECT_EQ(shown(), QStringList({"c.png", "b.png", "a.png"}));
  window.pictures.clear();
  settings::write(settings, settings::keys::Sequence, kForward);
  show.start(box.file("gone.png"));
  EXPECT_EQ(shown(), QStringList({"a.png", "b.png", "c.png"}));
}

}  // namespace
}  // namespace lvx::slideshow
