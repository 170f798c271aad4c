// Opening a picture: the document filled from the file.

#include "viewer/viewer_opening.h"

#include "platform/image/jpeg.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

TEST(ViewerOpening, FillsTheDocumentAtFullSizeWithAFreshUndoState) {
  test::Sandbox sandbox;
  const QString path = sandbox.write("Pic.JPG", *image::jpeg::encode(test::makePicture(640, 480), 90));
  ViewerDocument doc;
  // What an earlier file left: an edit and its undo state.
  doc.change(test::makePicture(20, 20));
  doc.undo = test::makePicture(30, 30);
  image::WorkImage reader;
  reader.setJpegScale(image::JpegScale::Quarter);  // whatever the reader did before
  ASSERT_TRUE(openPicture(doc, reader, path));
  EXPECT_EQ(doc.ViewFileName, path);
  EXPECT_EQ(doc.picture.size(), QSize(640, 480));
  EXPECT_EQ(doc.reader.format, image::Format::Jpeg);
  EXPECT_EQ(QSize(doc.reader.width, doc.reader.height), QSize(640, 480));
  EXPECT_EQ(doc.ViewSizeText, "640 x 480");
  // Undo never brings back a picture of another file.
  EXPECT_FALSE(doc.hasUndo());
  EXPECT_FALSE(doc.modified);
  EXPECT_TRUE(reader.isEmpty());  // the document holds the only copy of the pixels
}

TEST(ViewerOpening, AFileThatCannotBeDecodedLeavesNoPictureAndSaysWhy) {
  test::Sandbox sandbox;
  ViewerDocument doc;
  image::WorkImage reader;
  const QString good = sandbox.write("good.png", test::encodeWithQt(test::makePicture(30, 20), "png"));
  ASSERT_TRUE(openPicture(doc, reader, good));
  for (const QString& bad : {sandbox.write("bad.jpg", "not a jpeg at all"), sandbox.write("notes.txt", "hello"),
                             sandbox.file("missing.png")}) {
    SCOPED_TRACE(bad.toStdString());
    doc.change(test::makePicture(30, 20));
    doc.saveUndo();
    const image::Status s = openPicture(doc, reader, bad);
    EXPECT_FALSE(s);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(doc.ViewFileName, good);  // the path of the last picture opened
    EXPECT_TRUE(doc.picture.isNull());
    EXPECT_FALSE(doc.hasUndo());
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(QSize(doc.reader.width, doc.reader.height), QSize(0, 0));
  }
}

}  // namespace
}  // namespace lvx::viewer
