// The rules around the preview dialogs that need no display: when they open,
// what part they work on, the preview on a reduced copy and the full-size
// result.

#include "viewer/preview_pages.h"
#include "viewer/preview_session.h"

#include "support/image_compare.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <variant>

namespace lvx::viewer {
namespace {

using namespace effects;

QImage filled(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((x * 5) % 256, (y * 7) % 256, (x * y) % 256));
  return img.convertToFormat(format);
}

TEST(PreviewSession, OpensOnlyForTrueColourPicturesOfAtLeastTwoPixelsAndSaysWhyNot) {
  struct Case {
    const char* name;
    QImage picture;
    const char* because;  // a part of the refusal; nullptr: it opens
  };
  const Case cases[] = {
      {"24-bit 100 x 80", filled(100, 80), nullptr},
      {"indexed pixels", filled(100, 80, QImage::Format_Indexed8), "8 bits per pixel"},
      {"1 x 1", filled(1, 1), "this picture is 1 x 1"},
      {"2 x 1", filled(2, 1), nullptr},
      {"1 x 2", filled(1, 2), nullptr},
      {"no picture", QImage(), "no picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString refusal = previewRefusal(c.picture);
    if (!c.because)
      EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    else
      EXPECT_TRUE(refusal.contains(QLatin1String(c.because))) << refusal.toStdString();
  }
}

TEST(PreviewSession, WorksOnTheSelectionInsideThePictureOrTheWholePicture) {
  const QImage pic = filled(100, 80);
  EXPECT_EQ(workArea(pic, QRect()), pic.rect());
  EXPECT_EQ(workArea(pic, QRect(10, 20, 30, 40)), QRect(10, 20, 30, 40));
  EXPECT_EQ(workArea(pic, QRect(90, 70, 50, 50)), QRect(90, 70, 10, 10));  // clipped
  EXPECT_EQ(workArea(pic, QRect(200, 200, 5, 5)), pic.rect());  // outside: as if none
}

TEST(PreviewSession, ConfirmedOperationChangesOnlyTheSelection) {
  const QImage pic = filled(60, 40);
  const QImage before = pic.copy();
  const QRect sel(10, 5, 20, 15);
  const PreviewSession session(pic, sel, QSize(360, 270));
  const QImage out = session.apply(RgbParams{0, 0, 200});
  ASSERT_EQ(out.size(), pic.size());
  EXPECT_EQ(out.format(), pic.format());
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      if (sel.contains(x, y)) {
        ASSERT_EQ(qBlue(out.pixel(x, y)), std::min(255, qBlue(pic.pixel(x, y)) + 200));
      } else {
        ASSERT_EQ(out.pixel(x, y), pic.pixel(x, y)) << x << "," << y;
      }
    }
  // The caller's picture is left as it was.
  EXPECT_EQ(test::firstDifferingPixel(pic, before), QString());
}

TEST(PreviewSession, RotatedSelectionStaysInItsRectangleAndWholePictureGrows) {
  const QImage pic = filled(60, 40);
  const QRect sel(10, 10, 30, 10);
  const PreviewSession part(pic, sel, QSize(360, 270));
  const QImage out = part.apply(RotateParams{90, false, false});
  ASSERT_EQ(out.size(), pic.size());
  EXPECT_EQ(out.pixel(0, 0), pic.pixel(0, 0));
  EXPECT_EQ(out.pixel(59, 39), pic.pixel(59, 39));
  // 30 x 10 turned is 10 x 30: centred in the 30 x 10 rectangle, silver beside it.
  EXPECT_EQ(out.pixel(10, 15), kBackground);
  EXPECT_EQ(out.pixel(39, 15), kBackground);
  EXPECT_NE(out.pixel(25, 15), kBackground);
  EXPECT_EQ(part.preview(RotateParams{90, false, false}).size(), part.original().size());

  const PreviewSession whole(pic, QRect(), QSize(360, 270));
  EXPECT_EQ(whole.apply(RotateParams{90, false, false}).size(), QSize(40, 60));
}

TEST(PreviewSession, PreviewOfAReducedCopyLooksLikeTheResultReduced) {
  // A large picture: the preview works on a copy reduced to fit the box.
  QImage pic(1200, 900, QImage::Format_RGB32);
  for (int y = 0; y < pic.height(); ++y)
    for (int x = 0; x < pic.width(); ++x)
      pic.setPixel(x, y, qRgb(x * 255 / 1200, y * 255 / 900, ((x / 60 + y / 60) % 2) * 200 + 20));
  const PreviewSession session(pic, QRect(), QSize(300, 300));
  ASSERT_EQ(session.original().size(), QSize(300, 225));
  EXPECT_DOUBLE_EQ(session.factor(), 0.25);
  const Params cases[] = {HsvParams{60, -30, 10}, WaveParams{24, 240, 0, WaveDirection::Both},
                          MorphParams{MorphOp::Minimum, 4}};
  for (const Params& p : cases) {
    SCOPED_TRACE(p.index());
    const QImage expected = reduced(session.apply(p), QSize(300, 300));
    EXPECT_LT(test::meanChannelDifference(session.preview(p), expected), 4.0);
  }
}

TEST(PreviewSession, FullSizeApplyReportsProgressOnTheCallersThread) {
  // Large enough for libvips to report between tiles.
  const QImage pic = filled(1500, 1000);
  const PreviewSession session(pic, QRect(), QSize(100, 100));
  std::vector<int> seen;
  bool elsewhere = false;
  const auto caller = std::this_thread::get_id();
  const QImage out = session.apply(HsvParams{30, 0, 0}, [&](int p) {
    seen.push_back(p);
    // The viewer serves window messages here: only its own thread may.
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  ASSERT_FALSE(out.isNull());
  ASSERT_GT(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FALSE(elsewhere);
}

TEST(PreviewPages, EachSetOffersItsPagesInOrder) {
  std::vector<QString> colour, effect;
  for (PreviewPage p : pagesOf(PreviewSet::ColorAdjust)) colour.push_back(pageTitle(p));
  for (PreviewPage p : pagesOf(PreviewSet::Effects)) effect.push_back(pageTitle(p));
  EXPECT_EQ(colour, (std::vector<QString>{"Contrast", "HSV", "HSL", "RGB", "User Filter", "Equalize", "FFT"}));
  EXPECT_EQ(effect, (std::vector<QString>{"Bump Map", "Lens", "Wave", "Morphology", "Rotate"}));
  for (auto set : {PreviewSet::ColorAdjust, PreviewSet::Effects})
    for (PreviewPage p : pagesOf(set)) EXPECT_EQ(pageOf(defaultParams(p)), p) << pageTitle(p).toStdString();
}

TEST(PreviewPages, EveryKindOfValuesBelongsToExactlyOnePage) {
  // The kind picks the operation and the page's controls: a kind without a
  // page could not be chosen, one shared by two pages would give both the
  // first one's controls.
  std::set<std::size_t> kinds;
  std::set<PreviewPage> pages;
  for (const PreviewPageRow& row : previewPages()) {
    SCOPED_TRACE(row.title);
    EXPECT_TRUE(kinds.insert(row.start().index()).second);
    EXPECT_TRUE(pages.insert(row.page).second);
    EXPECT_EQ(&pageRow(row.page), &row);
  }
  EXPECT_EQ(kinds.size(), std::variant_size_v<effects::Params>);
  EXPECT_EQ(pages.size(), pagesOf(PreviewSet::ColorAdjust).size() + pagesOf(PreviewSet::Effects).size());
}

}  // namespace
}  // namespace lvx::viewer
