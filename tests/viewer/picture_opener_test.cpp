// Opening a large picture in the viewer serves messages while it decodes: an
// open asked for meanwhile stops it and follows it, and a closed owner
// window stops it without showing anything. Driven by a scripted pump whose
// first call is the decode's first check (a large picture's decode asks at
// its first row).

#include "viewer/picture_opener.h"

#include "support/fakes.h"
#include "support/image_compare.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

struct PictureOpenerTest : ::testing::Test {
  QString picture(const QString& name, QSize size, QColor colour) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    image::WorkImage w;
    w.setImage(img);
    const QString path = box.file(name);
    EXPECT_TRUE(w.saveToFile(path).ok);
    return path;
  }

  test::Sandbox box;
  ViewerDocument doc;
  image::WorkImage reader;
  test::ScriptedPump pump;
  bool ownerClosed = false;
  PictureOpener opener{doc, reader, pump, [this] { return ownerClosed; }};
};

TEST_F(PictureOpenerTest, AnOpenAskedForDuringALargeDecodeStopsItAndFollows) {
  const QString large = picture("large.png", QSize(2000, 2000), Qt::darkGreen);
  const QString next = picture("next.png", QSize(64, 48), Qt::red);
  std::optional<image::Status> nested = image::Status::success();
  bool servedInsideTheDecode = false;
  pump.at(1, [&] {
    servedInsideTheDecode = doc.picture.isNull() && reader.isEmpty();
    nested = opener.open(next);  // Enter on another picture meanwhile
  });
  const std::optional<image::Status> opened = opener.open(large);
  EXPECT_TRUE(servedInsideTheDecode);
  EXPECT_FALSE(nested);  // handed over: only the outer open shows the viewer
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->ok) << opened->error.toStdString();
  EXPECT_EQ(doc.ViewFileName, next);
  EXPECT_EQ(doc.picture.size(), QSize(64, 48));
  EXPECT_EQ(doc.picture.pixel(0, 0), QColor(Qt::red).rgb());
  EXPECT_EQ(pump.calls(), 1);  // the large decode stopped at that check
}

TEST_F(PictureOpenerTest, AnOwnerClosedDuringALargeDecodeStopsItAndNothingShows) {
  const QString large = picture("large.png", QSize(2000, 2000), Qt::darkGreen);
  pump.at(1, [&] { ownerClosed = true; });  // File > Exit of the main window
  EXPECT_FALSE(opener.open(large));
  EXPECT_TRUE(doc.picture.isNull());
  EXPECT_EQ(pump.calls(), 1);
}

TEST_F(PictureOpenerTest, SmallPicturesOpenWithoutServingMessages) {
  const QString small = picture("small.png", QSize(640, 480), Qt::blue);
  const std::optional<image::Status> opened = opener.open(small);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->ok);
  EXPECT_EQ(doc.picture.size(), QSize(640, 480));
  EXPECT_EQ(pump.calls(), 0);
}

}  // namespace
}  // namespace lvx::viewer
