// Selecting, hovering and drawing cells: the preview's JPEG reduction, the
// status bar path, the file-name position, the megabyte figure.

#include "browser_fixture.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;

TEST(Preview, DecodesJpegsAtTheStrongestReductionThatCoversTheView) {
  // Take the 4000x3000 cases: 1/8 is 500x375, which covers 182x143, so it is chosen. For 600x400,
  // 1/8 is too narrow, so 1/4 (1000x750) is used. For 2100x1400, 1/2 (2000x1500) is too narrow, so
  // the full size is used.
  struct Case {
    const char* name;
    QSize picture;
    QSize view;
    QSize decoded;
  } cases[] = {
      {"big.jpg", {4000, 3000}, {182, 143}, {500, 375}},    // 1/8
      {"big.jpg", {4000, 3000}, {600, 400}, {1000, 750}},   // 1/4
      {"big.jpg", {4000, 3000}, {2100, 1400}, {4000, 3000}},  // nothing smaller covers it
      {"small.jpg", {150, 100}, {182, 143}, {150, 100}},    // smaller than the view: full size
      {"pic.png", {640, 480}, {182, 143}, {640, 480}},      // other formats: full size
  };
  BrowserFixture f;
  // All pictures are added before one folder load; big.jpg is the same file in three cases. The
  // loop then only changes the view size and selects again.
  for (const auto& c : cases) f.addPicture(QString::fromLatin1(c.name), c.picture.width(), c.picture.height());
  f.select(f.pictures);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " in " << c.view.width() << "x" << c.view.height());
    // The view size is set before selecting, because the reduction is chosen when the cell is
    // selected.
    f.preview.size = c.view;
    // The cell is found by path, because the grid follows the folder listing's order, not the
    // order of the cases.
    const int index = static_cast<int>(f.folderFiles().indexOf(f.pictures + c.name));
    ASSERT_GE(index, 0);
    f.selectCell(index);
    EXPECT_EQ(f.selection.previewReader().lastDecodeSize(), c.decoded);
    EXPECT_EQ(f.preview.img.size(), c.decoded);
    EXPECT_EQ(f.status.panelText(3), f.pictures + c.name);
  }
}

TEST(Preview, NoSelectionChangesNothingAndAnUnreadableFileLeavesNoStalePicture) {
  BrowserFixture f;
  f.addPicture("a.png", 50, 40);
  // The bytes are not a PNG, so decoding b.png fails.
  f.sandbox.write("pics/b.png", "not a png");
  f.select(f.pictures);
  f.selectCell(0);
  f.status.setPanelText(3, "kept");
  // The index -1 selects no cell; the status text and the current preview must both stay as they
  // were.
  f.selection.imageSelect(-1);
  EXPECT_EQ(f.status.panelText(3), "kept");
  EXPECT_FALSE(f.preview.img.isNull());
  f.selectCell(1);
  // A failed decode clears the preview rather than leaving a.png's image on show.
  EXPECT_TRUE(f.preview.img.isNull());
}

TEST(Preview, ACellSelectedWhileALargePictureDecodesIsPreviewedOnceThatDecodeIsOver) {
  // The load decodes a 4-megapixel picture and serves messages meanwhile: a
  // click on a cell then would decode a second picture beside it; its preview
  // waits for the decode instead.
  BrowserFixture f;
  f.addPicture("a.png", 120, 90);
  QImage big(2000, 2000, QImage::Format_RGB32);
  big.fill(QColor(10, 200, 10));
  f.addPicture("big.png", big);
  // The flag starts true so that the test fails if the callback never runs.
  bool previewedDuringTheDecode = true;
  // Calls: 1, 2 at the load's start, 3 before a, 4 before big, 5 inside its decode.
  f.pump.at(5, [&] {
    f.selectCell(0);
    previewedDuringTheDecode = !f.preview.img.isNull();
  });
  f.select(f.pictures);
  EXPECT_FALSE(previewedDuringTheDecode);
  // The selection is served once the big decode is over, and a.png is shown at its full 120x90.
  EXPECT_EQ(f.preview.img.size(), QSize(120, 90));
  EXPECT_EQ(f.status.panelText(3), f.pictures + "a.png");
}

TEST(Hover, ShowsThePathUnlessAScanRunsOrNothingIsUnderThePointer) {
  BrowserFixture f;
  f.addPicture("a.png", 50, 40);
  f.addPicture("b.png", 50, 40);
  f.select(f.pictures);
  // hoverIndex is the cell the grid reports under the pointer; -1 means no cell.
  f.grid.hoverIndex = 1;
  f.selection.mouseMove(10, 10);
  EXPECT_EQ(f.status.panelText(3), f.pictures + "b.png");
  f.grid.hoverIndex = -1;
  f.selection.mouseMove(900, 900);
  EXPECT_EQ(f.status.panelText(3), f.pictures + "b.png");
  f.state.scan.ScanRunning = 1;
  f.grid.hoverIndex = 0;
  f.selection.mouseMove(10, 10);
  EXPECT_EQ(f.status.panelText(3), f.pictures + "b.png");
}

TEST(CellLabel, IsCentredInItsCellOnePixelIntoTheNameBandAndNeverWiderThanTheCell) {
  test::ensureQApplication();  // fonts
  // The metrics are bound to an image, so widths are measured for that device and do not depend on
  // the screen.
  QImage canvas(10, 10, QImage::Format_RGB32);
  const QFontMetrics metrics(cellLabelFont(), &canvas);
  const QRect cell(10, 20, 100, 100);
  const struct {
    QString name;
    bool shortened;
  } cases[] = {
      {"a.jpg", false},
      {"holiday.png", false},
      {"PXL_20230514_182233_holiday_at_the_beach_with_family_02960.jpg", true},
      {QString(300, QChar('W')) + ".jpg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The last argument is the name band's height. Here the label's top is 20 + 100 - 15 + 1 =
    // 106, and its left is 10 + 50 - width/2.
    const CellLabel label = cellLabel(c.name, metrics, cell, 15);
    // A label counts as shortened exactly when its text differs from the name.
    EXPECT_EQ(label.text != c.name, c.shortened);
    if (c.shortened) {
      EXPECT_TRUE(label.text.contains(QChar(0x2026)));  // in the middle: both ends stay
      EXPECT_EQ(label.text.front(), c.name.front());
      EXPECT_EQ(label.text.back(), c.name.back());
    }
    const int width = metrics.horizontalAdvance(label.text);
    EXPECT_LE(width, cell.width());
    EXPECT_EQ(label.rect.left(), cell.left() + cell.width() / 2 - width / 2);
    EXPECT_EQ(label.rect.top(), cell.top() + cell.height() - 15 + 1);
    EXPECT_TRUE(cell.contains(label.rect));
  }
}

TEST(CellLabel, TheTooltipIsTheWholeName) {
  BrowserFixture f;
  const QString name = "PXL_20230514_182233_holiday_at_the_beach_with_family_02960.png";
  f.addPicture(name, 40, 30);
  f.select(f.pictures);
  EXPECT_EQ(f.selection.imageHint(0), name);
  // Index 1 is past the only picture, so the hint is empty.
  EXPECT_EQ(f.selection.imageHint(1), QString());
}

TEST(StatusBar, MegabytesAreBytesOverOneMillionTwentyFourThousand) {
  // Bytes are divided by 1024000: 1048576 gives 1.024, shown as "1.02", and 3.5e9 gives
  // 3417.96875, shown as "3417.97".
  EXPECT_EQ(megabytesText(0), "0.00 MB");
  EXPECT_EQ(megabytesText(1024000), "1.00 MB");
  EXPECT_EQ(megabytesText(1048576), "1.02 MB");
  EXPECT_EQ(megabytesText(3'500'000'000.0L), "3417.97 MB");
}

}  // namespace
}  // namespace lvx
