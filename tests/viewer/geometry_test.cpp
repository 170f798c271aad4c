// The viewer's size rules: opening, the re-fit after an edit, the layout rule.

#include "viewer/viewer_geometry.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

const QSize kScreen{1024, 768};

struct Case {
  QSize picture;
  QSize window;
  QSize imageArea;
  int statusTop;
};

TEST(ViewerGeometry, OpeningSizesTheWindowToThePicture) {
  const Case cases[] = {
      {{640, 480}, {652, 568}, {644, 484}, 544},
      {{100, 80}, {230, 168}, {222, 84}, 144},
      {{1200, 500}, {984, 588}, {936, 504}, 564},  // wider than the screen less 20
      {{600, 900}, {630, 718}, {622, 634}, 694},   // taller than the screen allows
      {{230, 100}, {230, 188}, {222, 104}, 164},   // 230 wide: the narrow window
      {{231, 100}, {243, 188}, {235, 104}, 164},
      {{1004, 100}, {984, 188}, {936, 104}, 164},  // exactly 20 narrower than the screen
      {{1003, 100}, {1015, 188}, {1007, 104}, 164},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
    const ViewerGeometry g = openingGeometry(laidOut({400, 300}), c.picture, kScreen);
    EXPECT_EQ(g.window, c.window);
    EXPECT_EQ(g.imageArea, c.imageArea);
    EXPECT_EQ(g.statusTop, c.statusTop);
    EXPECT_EQ(g.statusWidth, c.window.width() - 8);
    EXPECT_EQ(g.menuWidth, c.window.width() - 8);
  }
}

TEST(ViewerGeometry, RefitUsesItsOwnSmallAndWideLimits) {
  const Case cases[] = {
      {{50, 40}, {258, 128}, {54, 44}, 104},        // a 50 x 40 crop
      {{240, 100}, {258, 188}, {244, 104}, 164},    // 240 is still small here
      {{241, 100}, {253, 188}, {245, 104}, 164},
      {{640, 480}, {652, 568}, {644, 484}, 544},
      {{1004, 100}, {1016, 188}, {1008, 104}, 164}, // needs the full screen width ...
      {{1024, 100}, {984, 188}, {936, 104}, 163},   // ... to be narrowed
      {{600, 900}, {630, 718}, {622, 634}, 693},  // no final status bar placement here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
    const ViewerGeometry g = refitGeometry(laidOut({652, 568}), c.picture, kScreen);
    EXPECT_EQ(g.window, c.window);
    EXPECT_EQ(g.imageArea, c.imageArea);
    EXPECT_EQ(g.statusTop, c.statusTop);
  }
}

TEST(ViewerGeometry, LayoutRuleRunsOnlyWhenTheSizeChanges) {
  ViewerGeometry g = openingGeometry(laidOut({400, 300}), {1200, 500}, kScreen);
  ASSERT_EQ(g.imageArea.width(), 936);
  setWindowWidth(g, g.window.width());  // same size: the opening's exception stays
  EXPECT_EQ(g.imageArea.width(), 936);
  setWindowWidth(g, 800);
  EXPECT_EQ(g.imageArea, QSize(792, 504));
  EXPECT_EQ(g.statusTop, 588 - 25);
  EXPECT_EQ(g.statusWidth, 792);
  EXPECT_EQ(g.menuWidth, 792);
}

}  // namespace
}  // namespace lvx::viewer
