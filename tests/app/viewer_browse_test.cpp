// The viewer and the slide show under the user's hand, through the real main
// window: Page Down / Page Up / Home / End in the viewer go through the
// grid's pictures in the grid's order and the grid's frame follows; Rotate
// Right on the grid turns a JPEG without loss, keeps its metadata and
// rebuilds its thumbnail; Right, Left and P steer a playing slide show.

#include "main_window_fixture.h"

#include "../viewer/jpeg_fixtures.h"
#include "platform/image/jpeg.h"
#include "platform/image/turn.h"
#include "platform/image/work_image.h"
#include "viewer/jpeg_metadata.h"
#include "viewer/ui/Unit5.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST_F(MainWindowTest, ViewerStepsThroughTheGridsPicturesPassingOverAnUnknownFileAndTheFrameFollows) {
  const QString folder = sandbox.mkdir(QStringLiteral("pics"));
  const QSize sizes[] = {{160, 120}, {200, 100}, {0, 0}, {90, 120}};
  QStringList paths;
  for (int i = 0; i < 4; ++i) {
    const QString path = folder + QStringLiteral("p%1.jpg").arg(i);
    writeFile(path, i == 2 ? QByteArray("this is no picture")
                           : *image::jpeg::encode(test::makePicture(sizes[i].width(), sizes[i].height()), 90));
    paths << path;
  }
  auto form = makeForm();
  ASSERT_TRUE(showActive(*form));
  form->JamShellTree1->selectFolder(folder);
  ASSERT_EQ(form->ImageEnMView1->imageCount(), 4);
  form->ImageEnMView1->setFocus();

  QStringList seen, places, framed;
  modals.answer = [&](QWidget* modal) {
    auto* viewer = qobject_cast<viewer::TForm5*>(modal);
    if (!viewer) return false;
    if (!waitFor([viewer] { return viewer->isActiveWindow(); })) return false;
    for (Qt::Key k : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp}) {
      QTest::keyClick(viewer->ImageEnView1, k);
      seen << QFileInfo(viewer->Doc.ViewFileName).fileName();
      places << viewer->JfStatusBar1->panelText(1);
      framed << QFileInfo(form->Browser->Shown.selectedPath()).fileName();
    }
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_Escape);
    return true;
  };
  QTest::mouseClick(form->ImageEnMView1->viewport(), Qt::LeftButton, {}, form->ImageEnMView1->cellRect(0).center());
  QTest::keyClick(form->ImageEnMView1, Qt::Key_Return);

  EXPECT_EQ(seen, QStringList({"p1.jpg", "p3.jpg", "p0.jpg", "p3.jpg", "p1.jpg"}));
  EXPECT_EQ(framed, seen);
  EXPECT_TRUE(places[1].startsWith("p2.jpg skipped")) << places[1].toStdString();
  EXPECT_TRUE(places[1].contains("4 / 4"));
  EXPECT_TRUE(places[4].startsWith("p2.jpg skipped"));
  // Closed on p1.jpg: the grid's frame and the preview are on it.
  EXPECT_EQ(form->Browser->Shown.selectedPath(), paths[1]);
  EXPECT_EQ(form->Browser->Shown.selectedIndex(), 1);
}

TEST_F(MainWindowTest, RotateRightOnTheGridTurnsAJpegWithoutLossKeepsItsMetadataAndRebuildsItsThumbnail) {
  const QString folder = sandbox.mkdir(QStringLiteral("pics"));
  // Stored 160 x 96 (whole 16 x 16 blocks), shown upright as 96 x 160 (EXIF orientation 6).
  const QByteArray segments = viewer::testing::exifSegment(6, 160, 96) +
                              viewer::testing::iccSegment(1, 1, viewer::testing::profileBytes(300, 3)) +
                              viewer::testing::segmentOf(0xFE, "a comment of the user's");
  // Grey flat 8 x 8 blocks: each block holds only its mean, so its decode is
  // the same whichever way it lies and pixels can be compared exactly.
  QImage grey(160, 96, QImage::Format_Grayscale8);
  for (int y = 0; y < grey.height(); ++y)
    for (int x = 0; x < grey.width(); ++x) grey.scanLine(y)[x] = static_cast<uchar>((x / 8 * 37 + y / 8 * 101) % 220 + 16);
  const QByteArray plain = test::encodeWithQt(grey, "jpg", 95);
  const int jfifEnd = 4 + ((uchar(plain[4]) << 8) | uchar(plain[5]));
  const QString path = folder + QStringLiteral("photo.jpg");
  writeFile(path, plain.left(jfifEnd) + segments + plain.mid(jfifEnd));
  const QByteArray before = readAll(path);
  // Decoded as shown: set upright by the orientation.
  const QImage shownBefore = test::decodeJpeg(before);
  ASSERT_EQ(shownBefore.size(), QSize(96, 160));

  auto form = makeForm();
  ASSERT_TRUE(showActive(*form));
  form->JamShellTree1->selectFolder(folder);
  ASSERT_EQ(form->ImageEnMView1->imageCount(), 1);
  const QString thumbnail = form->ImageEnMView1->imageFile(0);
  image::WorkImage check;
  ASSERT_TRUE(check.loadFromFile(thumbnail));
  const QSize thumbBefore = check.image().size();
  EXPECT_LT(thumbBefore.width(), thumbBefore.height());  // upright: portrait
  form->ImageEnMView1->setFocus();
  QTest::mouseClick(form->ImageEnMView1->viewport(), Qt::LeftButton, {}, form->ImageEnMView1->cellRect(0).center());

  QTest::keyClick(form->ImageEnMView1, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);

  const QByteArray after = readAll(path);
  ASSERT_NE(after, before);
  // Shown as 160 x 96 now, stored that way with orientation normal: what the
  // user saw, turned to the right, exactly (no pixel encoded again).
  const auto header = image::jpeg::readHeader(
      {reinterpret_cast<const std::uint8_t*>(after.constData()), static_cast<std::size_t>(after.size())});
  ASSERT_TRUE(header);
  EXPECT_EQ(header->orientation, 1);
  const QImage shownAfter = test::decodeJpeg(after);
  ASSERT_EQ(shownAfter.size(), QSize(160, 96));
  EXPECT_EQ(shownAfter, image::turned(shownBefore, image::Turn::QuarterRight));
  // Every metadata segment, in order: the same but for the EXIF orientation.
  const auto kept = viewer::jpegMetadataFromBytes(after).segments;
  const auto had = viewer::jpegMetadataFromBytes(before).segments;
  ASSERT_EQ(kept.size(), had.size());
  std::size_t exifAt = had.size();
  for (std::size_t i = 0; i < had.size(); ++i) {
    if (had[i].mid(4, 6) == QByteArray("Exif\0\0", 6)) {
      exifAt = i;
      continue;
    }
    EXPECT_EQ(kept[i], had[i]) << i;
  }
  ASSERT_LT(exifAt, had.size());
  viewer::testing::ReadExif exif(kept[exifAt]);
  ASSERT_TRUE(exif.ok());
  EXPECT_EQ(exif.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MAKE), "TestCam");
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 160);
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 96);
  // The same cell and thumbnail file, now landscape.
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 1);
  EXPECT_EQ(form->ImageEnMView1->imageFile(0), thumbnail);
  ASSERT_TRUE(check.loadFromFile(thumbnail));
  const QSize thumbAfter = check.image().size();
  EXPECT_GT(thumbAfter.width(), thumbAfter.height());
  EXPECT_NEAR(double(thumbAfter.width()) / thumbAfter.height(), 160.0 / 96.0, 0.05);
  EXPECT_EQ(form->Browser->Shown.selectedPath(), path);
}

TEST_F(MainWindowTest, SlideShowKeysNextPreviousAndPauseWithItsMark) {
  const QString folder = sandbox.mkdir(QStringLiteral("pictures"));
  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) {
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colours[i]);
    sandbox.write(QStringLiteral("pictures/%1.png").arg(QChar('a' + i)), test::encodeWithQt(img, "png"));
  }
  prepareSettings([](settings::SettingsStore& s) {
    settings::write(s, keys::Sequence, 0);
    settings::write(s, keys::DelaySeconds, 100);  // only the keys move the show on
  });
  auto form = makeForm();
  form->show();
  QApplication::setActiveWindow(form.get());
  form->JamShellTree1->selectFolder(folder);
  ASSERT_TRUE(waitFor([&] { return form->ImageEnMView1->imageCount() == 3; }));

  TForm3* show = form->Form3.get();
  const auto centre = [show] {
    const QImage shot = show->Image1->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  };
  // Each step waits for the picture it expects, then presses its key.
  struct Step {
    QColor expect;
    Qt::Key key;
  };
  const Step steps[] = {{Qt::red, Qt::Key_Right},  {Qt::green, Qt::Key_Left}, {Qt::red, Qt::Key_Space},
                        {Qt::green, Qt::Key_P},    {Qt::green, Qt::Key_P},    {Qt::green, Qt::Key_Right},
                        {Qt::blue, Qt::Key_Escape}};
  std::size_t at = 0;
  QStringList log;
  bool markWhileHeld = false, markAfter = true;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (at >= std::size(steps) || !show->isVisible() || show->Image1->picture().isNull()) return;
    if (centre() != steps[at].expect) return;
    log << centre().name();
    if (at == 4) markWhileHeld = show->Label1->isVisible();
    if (at == 5) markAfter = show->Label1->isVisible();
    QTest::keyClick(show, steps[at].key);
    ++at;
  });
  poll.start();
  QTest::keyClick(form.get(), Qt::Key_F3);  // returns when the show has ended
  poll.stop();
  EXPECT_EQ(at, std::size(steps)) << log.join(' ').toStdString();
  EXPECT_TRUE(markWhileHeld);
  EXPECT_FALSE(markAfter);
  EXPECT_FALSE(show->isVisible());
  EXPECT_EQ(form->State.show.SlideShowRunning, 0);
}

}  // namespace
}  // namespace lvx::app
