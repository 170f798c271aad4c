// The viewer window as a user meets it: an open that fails shows no viewer,
// closing a changed picture asks, Save writes only a change and keeps every
// metadata segment of the file, the window stays on its screen after a re-fit,
// and Color Adjust works on whatever picture is shown.

#include "viewer/ui/Unit5.h"
#include "viewer/ui/preview_dialog.h"

#include "jpeg_fixtures.h"
#include "platform/image/jpeg.h"
#include "support/fakes.h"
#include "support/modal_script.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <libexif/exif-data.h>

#include <functional>

namespace lvx::viewer {
namespace {

using testing::ReadExif;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `step` once the viewer's modal loop has started.
void whenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Serves messages until `done` holds or the time runs out.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 4000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Waits until the viewer takes keys (shortcuts reach the active window only);
// a viewer that never does is closed, so that the test ends.
bool active(TForm5& form) {
  // A window manager gives the viewer the keys back when a dialog over it
  // closes; the offscreen platform has none.
  if (!form.isActiveWindow()) form.activateWindow();
  if (waitFor([&] { return form.isActiveWindow(); })) return true;
  ADD_FAILURE() << "the viewer did not become the active window";
  form.done(QDialog::Rejected);
  return false;
}

// A key on the viewer's image area, sent after the current handler returns
// (the key may open a modal box, which a test answers from its script).
void keyLater(TForm5& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTimer::singleShot(0, &form, [&form, key, modifiers] { QTest::keyClick(form.ImageEnView1, key, modifiers); });
}

struct ViewerFaults : ::testing::Test {
  const bool appReady = (test::ensureQApplication(), true);
  test::Sandbox sandbox;
  settings::SettingsStore store;
  test::FakeClipboard clipboard;
  QStringList refreshed;
  TForm5 form{store, clipboard, [this](const QString& p) { refreshed << p; }, nullptr};

  QString png(const QString& name, QSize size, QColor colour = QColor(200, 80, 40)) {
    return sandbox.write(name, test::encodeWithQt(test::makePicture(size.width(), size.height(), colour), "png"));
  }
  // The message boxes shown, answered with `button`.
  void answerBoxes(test::ModalScript& script, QStringList* texts, QMessageBox::StandardButton button, int count = 1) {
    for (int i = 0; i < count; ++i)
      script.then<QMessageBox>([texts, button](QMessageBox* box) {
        *texts << box->text();
        box->button(button)->click();
      });
  }
};

TEST_F(ViewerFaults, AnOpenThatFailsSaysSoAndShowsNoViewer) {
  const QString good = png("good.png", {120, 90});
  whenModal([&] { form.close(); });
  form.open(good);
  for (const QString& bad : {sandbox.write("notes.xyz", "no picture"), sandbox.write("broken.png", "not a png"),
                             sandbox.file("missing.jpg")}) {
    SCOPED_TRACE(bad.toStdString());
    test::ModalScript script;
    QStringList texts;
    script.then<QMessageBox>([&](QMessageBox* box) {
      texts << box->text();
      box->accept();
    });
    // Watches for a viewer coming up (and closes it, so the test goes on).
    bool viewerShown = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!form.isVisible()) return;
      viewerShown = true;
      form.done(QDialog::Rejected);
    });
    watch.start();
    form.open(bad);  // returns at once: no viewer waits for the user
    watch.stop();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith("The picture could not be opened.")) << texts[0].toStdString();
    EXPECT_FALSE(viewerShown);
    EXPECT_FALSE(form.isVisible());
  }
}

TEST_F(ViewerFaults, ClosingAChangedPictureAsksAndCancelKeepsTheViewer) {
  const QString path = png("p.png", {300, 200});
  const QByteArray before = readAll(path);
  test::ModalScript script;
  QStringList asked;
  answerBoxes(script, &asked, QMessageBox::Cancel);
  answerBoxes(script, &asked, QMessageBox::No);
  bool stillOpenAfterCancel = false;
  whenModal([&] {
    if (!active(form)) return;
    form.ImageEnView1->setSelection(QRect(10, 10, 50, 40));
    QTest::keyClick(form.ImageEnView1, Qt::Key_R, Qt::ControlModifier);  // Crop
    EXPECT_EQ(form.Doc.picture.size(), QSize(50, 40));
    keyLater(form, Qt::Key_Escape);  // asks; Cancel
    QTimer::singleShot(50, &form, [&] {
      stillOpenAfterCancel = form.isVisible();
      keyLater(form, Qt::Key_Escape);  // asks again; No
    });
  });
  form.open(path);
  EXPECT_TRUE(stillOpenAfterCancel);
  EXPECT_EQ(asked, QStringList({"Save changes to p.png?", "Save changes to p.png?"}));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(readAll(path), before);  // No: the file as it was
  EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(ViewerFaults, YesOnClosingSavesAndAnUnchangedPictureClosesWithoutAQuestion) {
  const QString path = png("p.png", {300, 200});
  test::ModalScript script;
  QStringList asked;
  answerBoxes(script, &asked, QMessageBox::Yes);
  whenModal([&] {
    form.ImageEnView1->setSelection(QRect(0, 0, 100, 80));
    form.JfMenuItem25->trigger();  // Crop
    form.JfMenuItem38->trigger();  // Exit: asks; Yes saves
  });
  form.open(path);
  EXPECT_EQ(asked, QStringList({"Save changes to p.png?"}));
  EXPECT_EQ(refreshed, QStringList({path}));
  EXPECT_EQ(QImage(path).size(), QSize(100, 80));

  // Opened again and closed unchanged: no question.
  whenModal([&] { QTest::keyClick(form.ImageEnView1, Qt::Key_Escape); });
  form.open(path);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewerFaults, SaveOfAnUnchangedPictureWritesNothing) {
  QImage photo(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) photo.setPixel(x, y, qRgb((x * 13 + y * 7) % 256, (x * y) % 256, (x ^ y) % 256));
  const QString path = sandbox.write("photo.jpg", *image::jpeg::encode(photo, 97));
  const QByteArray before = readAll(path);
  const QDateTime written = QFileInfo(path).lastModified();
  whenModal([&] {
    if (!active(form)) return;
    QTest::keyClick(form.ImageEnView1, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(form.ImageEnView1, Qt::Key_Escape);
  });
  form.open(path);
  EXPECT_EQ(readAll(path), before);  // not re-encoded at 80
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
  EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(ViewerFaults, SaveOfANameItCannotWriteSaysSoAndChangesNothing) {
  const QImage picture = test::makePicture(64, 48);
  const std::pair<const char*, QByteArray> cases[] = {
      {"shot.jpe", *image::jpeg::encode(picture, 90)},
      {"old.dib", test::encodeWithQt(picture, "bmp")},
      {"icon.ico", test::encodeWithQt(picture, "ico")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const QString path = sandbox.write(name, bytes);
    test::ModalScript script;
    QStringList texts;
    answerBoxes(script, &texts, QMessageBox::Ok);
    answerBoxes(script, &texts, QMessageBox::No);  // closing: the change is dropped
    bool opened = false;
    whenModal([&] {
      opened = true;
      form.ImageEnView1->setSelection(QRect(0, 0, 20, 20));
      form.JfMenuItem25->trigger();  // Crop
      if (!active(form)) return;
      keyLater(form, Qt::Key_S, Qt::ControlModifier);
      QTimer::singleShot(50, &form, [&] { keyLater(form, Qt::Key_Escape); });
    });
    form.open(path);
    ASSERT_TRUE(opened);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Lumivex cannot save %1 in this format. Use Save As.").arg(name));
    EXPECT_EQ(texts[1], QStringLiteral("Save changes to %1?").arg(name));
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_TRUE(refreshed.isEmpty());
  }
}

TEST_F(ViewerFaults, RotatedAndSavedAJpegKeepsEveryMetadataSegmentInOrderUprightWithANewThumbnail) {
  const QByteArray original = readAll(test::fixturesDir() + "/viewer/metadata_64x48_o6.jpg");
  ASSERT_FALSE(original.isEmpty());
  const QString path = sandbox.write("holiday.jpg", original);
  test::ModalScript script;
  script.then<PreviewDialog>([](PreviewDialog* d) {
    d->setParams(effects::RotateParams{90, false, false});
    d->JfBitBtn2->click();  // Ok
  });
  QSize shown, rotated;
  whenModal([&] {
    shown = form.Doc.picture.size();
    form.JfMenuItem34->trigger();  // Image ▸ Effects
    rotated = form.Doc.picture.size();
    if (!active(form)) return;
    QTest::keyClick(form.ImageEnView1, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(form.ImageEnView1, Qt::Key_Escape);
  });
  form.open(path);
  EXPECT_EQ(shown, QSize(48, 64));  // upright: orientation 6
  EXPECT_EQ(rotated, QSize(64, 48));
  ASSERT_EQ(refreshed, QStringList({path}));

  const QByteArray saved = readAll(path);
  const JpegMetadata before = jpegMetadataFromBytes(original);
  const JpegMetadata after = jpegMetadataFromBytes(saved);
  // JFIF, EXIF, XMP, IPTC, comment: each one there, in the same order.
  ASSERT_EQ(before.segments.size(), 5u);
  ASSERT_EQ(after.segments.size(), before.segments.size());
  for (std::size_t i = 0; i < before.segments.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after.segments[i].left(2), before.segments[i].left(2));  // the same marker
  }
  EXPECT_EQ(after.segments[0], before.segments[0]);  // JFIF
  EXPECT_EQ(after.segments[3], before.segments[3]);  // IPTC: caption and keyword
  EXPECT_EQ(after.segments[4], before.segments[4]);  // the comment
  EXPECT_TRUE(after.segments[4].endsWith("Lumivex test comment"));
  QByteArray xmpExpected = before.segments[2];
  xmpExpected.replace("tiff:Orientation=\"6\"", "tiff:Orientation=\"1\"");
  EXPECT_EQ(after.segments[2], xmpExpected);  // rating and keywords kept, upright
  EXPECT_TRUE(after.segments[2].contains("xmp:Rating=\"4\""));

  const ReadExif exif(after.exif());
  ASSERT_TRUE(exif.ok());
  EXPECT_EQ(exif.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MAKE), "TestCam");
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 64);
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 48);
  // The thumbnail is the saved picture, not the green one of the file.
  const QImage thumb = test::decodeJpeg(exif.thumbnail());
  ASSERT_EQ(thumb.size(), QSize(64, 48));
  const QImage picture = test::decodeJpeg(saved);
  ASSERT_EQ(picture.size(), QSize(64, 48));
  // A quarter turn clockwise of the upright picture (blue left, red right):
  // blue on top, red below, in the file and in its thumbnail.
  for (const QImage* image : {&picture, &thumb}) {
    EXPECT_GT(image->pixelColor(32, 8).blue(), 150);
    EXPECT_LT(image->pixelColor(32, 8).red(), 100);
    EXPECT_GT(image->pixelColor(32, 40).red(), 150);
    EXPECT_LT(image->pixelColor(32, 40).green(), 100);
  }
  const auto header = image::jpeg::readHeader(
      {reinterpret_cast<const std::uint8_t*>(saved.constData()), static_cast<std::size_t>(saved.size())});
  ASSERT_TRUE(header);
  EXPECT_EQ(header->orientation, 1);
}

TEST_F(ViewerFaults, ARefitKeepsTheWholeWindowOnItsScreen) {
  const QString path = png("small.png", {200, 150});
  QRect area, after;
  whenModal([&] {
    area = form.screen()->availableGeometry();
    // Near the bottom-right corner, then a large picture pasted in.
    form.move(area.right() - form.frameGeometry().width() - 5, area.bottom() - form.frameGeometry().height() - 5);
    EXPECT_TRUE(waitFor([&] { return form.frameGeometry().bottom() >= area.bottom() - 10; }));
    if (!active(form)) return;
    clipboard.img = test::makePicture(area.width() / 2, area.height() - 150);
    QTest::keyClick(form.ImageEnView1, Qt::Key_V, Qt::ControlModifier);
    waitFor([&] { return false; }, 50);
    after = form.frameGeometry();
    form.Doc.modified = false;  // leave without the question
    form.close();
  });
  form.open(path);
  EXPECT_TRUE(area.contains(after)) << after.x() << "," << after.y() << " " << after.width() << "x"
                                    << after.height();
}

TEST_F(ViewerFaults, ColorAdjustOpensForAGreyscaleJpegAndExplainsAOnePixelPicture) {
  const QString grey = test::fixturesDir() + "/jpeg/grey_67x45.jpg";
  const QString dot = png("dot.png", {1, 1});
  QStringList opened, texts;
  test::ModalScript script;
  script.then<PreviewDialog>([&](PreviewDialog* d) {
    opened << d->windowTitle();
    d->JfBitBtn1->click();  // Cancel
  });
  whenModal([&] {
    form.JfMenuItem33->trigger();  // Image ▸ Color Adjust
    form.close();
  });
  form.open(grey);
  EXPECT_EQ(opened.size(), 1);

  answerBoxes(script, &texts, QMessageBox::Ok);
  whenModal([&] {
    form.JfMenuItem34->trigger();  // Image ▸ Effects
    form.close();
  });
  form.open(dot);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("1 x 1")) << texts[0].toStdString();
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace lvx::viewer
