// The Resize dialog's size table, limit and fits.

#include "viewer/resize_table.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

// Percent entries scale the area passed in, not a picture; the "9" edits are ignored by these
// entries, and only 400 % asks for its numbers to be announced.
TEST(ResizeTable, EntriesScaleTheImageAreaOrNameASize) {
  struct Case {
    const char* choice;
    QSize area;
    QSize expected;
    bool announce;
  } cases[] = {
      {"50 %", {644, 484}, {322, 242}, false},  // the area, not the 640 x 480 picture
      {"50 %", {222, 84}, {111, 42}, false},
      {"25 %", {645, 487}, {161, 121}, false},
      {"75 %", {645, 487}, {483, 363}, false},  // (A / 4) x 3
      {"150 %", {645, 487}, {966, 729}, false}, // (A / 2) x 3
      {"200 %", {100, 50}, {200, 100}, false},
      {"300 %", {100, 50}, {300, 150}, false},
      {"400 %", {644, 484}, {2576, 1936}, true},
      {"160x120", {1, 1}, {160, 120}, false},
      {"1600x1200", {1, 1}, {1600, 1200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // Quarter entries divide before multiplying: 75 % of 645 x 487 is (645 / 4) x 3 = 161 x 3 =
    // 483 and (487 / 4) x 3 = 121 x 3 = 363, not 483.75 rounded.
    const NewSize s = newSizeFor(QString::fromLatin1(c.choice), c.area, "9", "9");
    ASSERT_EQ(s.kind, NewSize::Kind::Size);
    EXPECT_EQ(QSize(s.width, s.height), c.expected);
    EXPECT_EQ(s.announce, c.announce);
  }
}

// Custom trims spaces from the edits, so " 1699 " reads as 1699; empty, non-numeric, zero,
// negative and decimal edits give BadCustom rather than a size.
TEST(ResizeTable, CustomTakesTheEditsAndRefusesWhatIsNoSize) {
  const NewSize ok = newSizeFor("Custom", {1, 1}, "2458", " 1699 ");
  ASSERT_EQ(ok.kind, NewSize::Kind::Size);
  EXPECT_EQ(QSize(ok.width, ok.height), QSize(2458, 1699));
  for (auto [w, h] : {std::pair{"", "100"}, {"abc", "100"}, {"0", "100"}, {"100", "-5"}, {"12.5", "10"}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_EQ(newSizeFor("Custom", {1, 1}, w, h).kind, NewSize::Kind::BadCustom);
  }
}

// Entry names match exactly: a different case, a missing space or a trailing space gives NoMatch.
TEST(ResizeTable, TextsThatNameNoEntryMatchNothing) {
  for (const char* text : {"", "custom", "50%", "50 % ", "Custom                                  x"})
    EXPECT_EQ(newSizeFor(QString::fromLatin1(text), {644, 484}, "10", "10").kind, NewSize::Kind::NoMatch) << text;
}

// Both sides are inclusive bounds: 2458 x 1699 passes and one more dot on either side fails; the
// message keeps its space before the line break.
TEST(ResizeTable, LimitIs2458By1699) {
  auto limit = [](int w, int h) {
    NewSize s;
    s.kind = NewSize::Kind::Size;
    s.width = w;
    s.height = h;
    return withinLimit(s);
  };
  EXPECT_TRUE(limit(2458, 1699));
  EXPECT_FALSE(limit(2459, 1699));
  EXPECT_FALSE(limit(2458, 1700));
  EXPECT_EQ(tooLargeMessage(),
            "The largest size you can select is 2458 x 1699 \n      Please select a size within this region");
}

// "Width" keeps the requested width and scales the height by the picture's proportion, so 2000 x
// 1000 at width 1600 gives 1600 x 800; "Height" at 1200 gives 2400 x 1200; "Both" takes the
// request as is.
TEST(ResizeTable, FitsKeepProportionsOnTheSideTheyName) {
  struct Case {
    const char* fit;
    QSize requested;
    QSize picture;
    std::optional<QSize> expected;
  } cases[] = {
      {"Width", {1600, 1200}, {800, 600}, QSize(1600, 1200)},
      {"Width", {1600, 1200}, {2000, 1000}, QSize(1600, 800)},
      {"Height", {1600, 1200}, {2000, 1000}, QSize(2400, 1200)},
      {"Both", {1600, 1200}, {2000, 1000}, QSize(1600, 1200)},
      // The limit tests the table's numbers: 2000 x 100 passes, "Width" makes 2000 x 6000.
      {"Width", {2000, 100}, {1000, 3000}, QSize(2000, 6000)},
      {"Width", {100, 100}, {3000, 1}, QSize(100, 1)},  // never below 1
      {"width", {100, 100}, {200, 100}, std::nullopt},
      {"", {100, 100}, {200, 100}, std::nullopt},
      {"Both", {0, 5}, {200, 100}, std::nullopt},
  };
  // A fit name in the wrong case, an empty one or a requested side of zero gives no size; width
  // 100 on 3000 x 1 gives a height of 100 / 3000 = 0.03, kept at 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fit);
    EXPECT_EQ(fittedSize(QString::fromLatin1(c.fit), c.requested, c.picture), c.expected);
  }
  // The table size 2000 x 100 passes the limit even though its "Width" fit is 2000 x 6000.
  NewSize passes;
  passes.kind = NewSize::Kind::Size;
  passes.width = 2000;
  passes.height = 100;
  EXPECT_TRUE(withinLimit(passes));
}

TEST(ResizeTable, ListsHoldTheirEntriesInOrder) {
  EXPECT_EQ(newSizeChoices(), QStringList({"Custom", "25 %", "50 %", "75 %", "150 %", "200 %", "300 %", "400 %",
                                           "160x120", "320x240", "640x480", "800x600", "1024x768", "1280x1024",
                                           "1600x1200"}));
  EXPECT_EQ(aspectFitChoices(), QStringList({"Both", "Width", "Height"}));
}

}  // namespace
}  // namespace lvx::viewer
