// Undo, cut, copy, paste and crop on the viewer's picture.

#include "viewer/edit_commands.h"

#include "support/fakes.h"
#include "support/sandbox.h"
#include "support/viewer_fakes.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

// Members are built in declaration order, so `doc` exists before `window` and `edit` take
// references to it. The constructor then gives every test a 200 x 100 picture and a file name, so
// the window's refit and end of progress have a name to show.
struct EditFixture {
  ViewerDocument doc;
  test::FakeViewerWindow window{doc};
  test::FakeClipboard clipboard;
  EditCommands edit{doc, window, clipboard};
  EditFixture() {
    doc.picture = test::makePicture(200, 100);
    doc.ViewFileName = QStringLiteral("/pics/a.jpg");
  }
};

// `QRect::right()` and `bottom()` are `left + width - 1` and `top + height - 1`, so the inclusive
// loops visit exactly the rectangle. For example, QRect(10, 20, 30, 40) walks x 10..39 and y
// 20..59. An empty rectangle runs no iteration and counts as filled.
bool filledWith(const QImage& image, const QRect& rect, QColor colour) {
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (image.pixelColor(x, y) != colour) return false;
  return true;
}

// The cut must copy the selected pixels out, keep the picture's size, paint the hole and keep the
// pre-cut picture for undo. The selection is still set when `copy` runs, yet the clipboard is
// expected to get the whole picture.
TEST(EditCommands, CutPutsTheSelectionOnTheClipboardAndLeavesSilverThenCopyTakesTheWhole) {
  EditFixture f;
  const QImage before = f.doc.picture;
  f.window.selected = QRect(10, 20, 30, 40);
  f.edit.cut();
  EXPECT_EQ(f.clipboard.img, before.copy(10, 20, 30, 40));
  EXPECT_EQ(f.doc.picture.size(), QSize(200, 100));
  EXPECT_TRUE(filledWith(f.doc.picture, QRect(10, 20, 30, 40), kCutFill));
  // Only the ten columns left of the cut are compared, because the cut region starts at x = 10.
  EXPECT_EQ(f.doc.picture.copy(0, 0, 10, 100), before.copy(0, 0, 10, 100));
  EXPECT_EQ(f.doc.undo, before);
  EXPECT_EQ(f.window.refits, 0);  // no re-fit after a cut

  f.edit.copy();
  EXPECT_EQ(f.clipboard.img, f.doc.picture);
}

// A default `selected` is a null QRect. The undo state is preset to a blue 10 x 10 picture so that
// replacing it with the current picture can be seen.
TEST(EditCommands, CutAndCropWithoutSelectionOnlyReplaceTheUndoState) {
  for (bool crop : {false, true}) {
    SCOPED_TRACE(crop ? "crop" : "cut");
    EditFixture f;
    f.doc.undo = test::makePicture(10, 10, Qt::blue);
    const QImage before = f.doc.picture;
    // The conditional expression picks which command runs in this pass of the loop.
    crop ? f.edit.crop() : f.edit.cut();
    EXPECT_EQ(f.doc.picture, before);
    EXPECT_EQ(f.doc.undo, before);
    EXPECT_TRUE(f.clipboard.img.isNull());
  }
}

TEST(EditCommands, CropCutsDownToTheSelectionInsideThePicture) {
  EditFixture f;
  const QImage before = f.doc.picture;
  f.window.selected = QRect(20, 30, 50, 40);
  f.edit.crop();
  EXPECT_EQ(f.doc.picture, before.copy(20, 30, 50, 40));
  EXPECT_EQ(f.doc.undo, before);
  EXPECT_EQ(f.window.refits, 1);

  // On the 50 x 40 crop, this rectangle covers x 40..139 and y 30..129. Only its overlap with the
  // picture, x 40..49 and y 30..39, can remain, which gives 10 x 10.
  f.window.selected = QRect(40, 30, 100, 100);  // reaches past the picture
  f.edit.crop();
  EXPECT_EQ(f.doc.picture.size(), QSize(10, 10));
}

TEST(EditCommands, UndoTwiceShowsTheSamePictureBothTimes) {
  EditFixture f;
  const QImage original = f.doc.picture;
  f.window.selected = QRect(0, 0, 20, 20);
  f.edit.crop();
  f.edit.undo();
  EXPECT_EQ(f.doc.picture, original);
  f.edit.undo();
  EXPECT_EQ(f.doc.picture, original);
  EXPECT_EQ(f.doc.undo, original);
  // Three refits: one from the crop and one from each undo. The second undo swaps with an undo
  // state that already equals the original.
  EXPECT_EQ(f.window.refits, 3);
}

TEST(EditCommands, UndoBeforeAnyEditKeepsThePicture) {
  EditFixture f;
  const QImage before = f.doc.picture;
  f.edit.undo();
  EXPECT_EQ(f.doc.picture, before);
  // With nothing to take back, `pictureChanged` is never called, but the window is still re-fitted
  // once.
  EXPECT_EQ(f.window.changes, 0);
  EXPECT_EQ(f.window.refits, 1);
}

TEST(EditCommands, PasteReplacesThePictureOnlyWhenTheClipboardHoldsOne) {
  EditFixture f;
  const QImage before = f.doc.picture;
  f.edit.paste();
  EXPECT_EQ(f.doc.picture, before);
  EXPECT_TRUE(f.doc.undo.isNull());
  EXPECT_EQ(f.window.refits, 1);

  // The clipboard holds an RGB888 picture, and the paste is expected to store it as RGB32.
  QImage pasted = test::makePicture(30, 60, Qt::green).convertToFormat(QImage::Format_RGB888);
  f.clipboard.img = pasted;
  f.edit.paste();
  EXPECT_EQ(f.doc.picture.size(), QSize(30, 60));
  EXPECT_EQ(f.doc.picture.format(), QImage::Format_RGB32);
  EXPECT_EQ(f.doc.picture, pasted.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(f.doc.undo, before);
  EXPECT_EQ(f.window.refits, 2);
}

TEST(EditCommands, TheCommandsThatChangeThePictureMarkItChangedAndUndoTakesThatBack) {
  struct Case {
    const char* name;
    void (EditCommands::*command)();
    QRect selection;
    bool clipboardPicture;
    bool changes;
  };
  // The cases marked `false` are those that leave the picture as it was: no selection, an empty
  // clipboard, or a copy.
  const Case cases[] = {
      {"cut with a selection", &EditCommands::cut, QRect(5, 5, 10, 10), false, true},
      {"cut without one", &EditCommands::cut, QRect(), false, false},
      {"crop with a selection", &EditCommands::crop, QRect(5, 5, 10, 10), false, true},
      {"crop without one", &EditCommands::crop, QRect(), false, false},
      {"paste a picture", &EditCommands::paste, QRect(), true, true},
      {"paste without one", &EditCommands::paste, QRect(), false, false},
      {"copy", &EditCommands::copy, QRect(5, 5, 10, 10), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f;
    f.window.selected = c.selection;
    if (c.clipboardPicture) f.clipboard.img = test::makePicture(30, 20, Qt::red);
    (f.edit.*c.command)();
    EXPECT_EQ(f.doc.modified, c.changes);
    if (!c.changes) continue;
    f.edit.undo();  // back to the picture the file holds
    EXPECT_FALSE(f.doc.modified);
    // The changed picture again (undo of an undo is the same undo state):
    f.doc.change(test::makePicture(10, 10));
    EXPECT_TRUE(f.doc.modified);
  }
}

}  // namespace
}  // namespace lvx::viewer
