#include "main_window_fixture.h"

#include <QMenu>
#include <QMetaObject>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;

TEST_F(MainWindowTest, SettingsWrittenDuringTheRunAreInTheFileAfterTheWindowIsGone) {
  auto form = makeForm();
  settings::write(form->Settings, keys::ThumbNailJpegQuality, 55);
  form->close();
  settings::SettingsStore beforeDestruction;
  QString error;
  settings::SettingsFile::load(beforeDestruction, programFolder, &error);
  EXPECT_FALSE(beforeDestruction.exists("ThumbNailJpegQuality"));  // written only at destruction
  form.reset();

  settings::SettingsStore saved;
  ASSERT_TRUE(settings::SettingsFile::load(saved, programFolder, &error)) << error.toStdString();
  EXPECT_EQ(settings::read(saved, keys::ThumbNailJpegQuality), 55);
  EXPECT_TRUE(saved.exists("TForm1/Width"));
}

TEST_F(MainWindowTest, CloseStopsLoopsServesMessagesThenReleasesListsAndClosesCatalog) {
  auto form = makeForm();
  ASSERT_TRUE(form->EasyTable1.open());
  form->State.scan.ScanRunning = 1;
  form->State.show.SlideShowRunning = 1;
  form->State.load.StopLoading = 0;

  // Runs inside the first message-serving call of the close request.
  struct Seen {
    bool ran = false;
    int stopLoading = -1, scanRunning = -1, slideShowRunning = -1;
    bool listsAlive = false, catalogOpen = false;
  } seen;
  QObject probe;
  QMetaObject::invokeMethod(
      &probe,
      [&] {
        seen.ran = true;
        seen.stopLoading = form->State.load.StopLoading;
        seen.scanRunning = form->State.scan.ScanRunning;
        seen.slideShowRunning = form->State.show.SlideShowRunning;
        seen.listsAlive = form->Lists.alive();
        seen.catalogOpen = form->EasyTable1.isOpen();
      },
      Qt::QueuedConnection);

  form->show();
  EXPECT_TRUE(form->close());
  ASSERT_TRUE(seen.ran);
  EXPECT_EQ(seen.stopLoading, 1);
  EXPECT_EQ(seen.scanRunning, 0);
  EXPECT_EQ(seen.slideShowRunning, 1);  // cleared after the first serving
  EXPECT_TRUE(seen.listsAlive);         // the close event comes after
  EXPECT_TRUE(seen.catalogOpen);

  EXPECT_EQ(form->State.show.SlideShowRunning, 0);
  EXPECT_FALSE(form->Lists.alive());
  EXPECT_FALSE(form->Lists.FolderFiles);
  EXPECT_FALSE(form->Lists.ScanFiles);
  EXPECT_FALSE(form->EasyTable1.isOpen());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, CloseArrivingInsideANestedHandlerLeavesTheWindowAlive) {
  const QString pictures = sandbox.mkdir(QStringLiteral("pics"));
  for (const char* name : {"a.png", "b.png"}) {
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(pictures + name));
  }
  auto form = makeForm();
  form->show();
  form->JamShellTree1->selectFolder(pictures);
  ASSERT_EQ(form->ImageEnMView1->imageCount(), 2);
  bool closedInside = false;
  QObject probe;
  QMetaObject::invokeMethod(
      &probe,
      [&] {
        // "Exit" picked while a long loop serves messages.
        form->JfMenuItem23->trigger();
        closedInside = !form->isVisible();
      },
      Qt::QueuedConnection);
  form->State.load.StopLoading = 0;
  form->Pump.processEvents();  // the long loop's message serving
  EXPECT_TRUE(closedInside);
  // Back in the loop: its flag is set and the window is still there.
  EXPECT_EQ(form->State.load.StopLoading, 1);
  EXPECT_FALSE(form->Lists.alive());
  // Nothing was torn down under the loop: the grid still holds its cells.
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 2);
}

}  // namespace
}  // namespace lvx::app
