// The viewer through the real main window: Enter on the framed cell opens
// that picture; Save writes it back and refreshes its cell.

#include "main_window_fixture.h"

#include "catalog/main_state.h"
#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;

struct ViewerFromGrid : MainWindowTest {
  QStringList paths;
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    MainWindowTest::SetUp();
    const QString pictures = sandbox.mkdir(QStringLiteral("pics"));
    const QSize sizes[] = {{160, 120}, {200, 100}, {90, 120}};
    for (int i = 0; i < 3; ++i) {
      const QString path = pictures + QStringLiteral("p%1.jpg").arg(i);
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*image::jpeg::encode(test::makePicture(sizes[i].width(), sizes[i].height()), 90));
      paths << path;
    }
    prepareSettings([&](settings::SettingsStore& s) { settings::write(s, keys::LastDir, pictures); });
    form = makeForm();
    ASSERT_EQ(form->ImageEnMView1->imageCount(), 3);
  }

  void pressEnterOnCell(int index) {
    form->ImageEnMView1->setSelectedImage(index);  // the framed cell
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ImageEnMView1, &enter);
  }
};

TEST_F(ViewerFromGrid, EnterOnTheFramedCellOpensThatPictureModally) {
  pressEnterOnCell(1);
  // The viewer ran modally (the test's catcher closed it) and keeps the picture.
  ASSERT_FALSE(modals.boxes().empty());
  EXPECT_EQ(modals.boxes().back().title, "DavevArovoz");
  EXPECT_FALSE(form->Form5->isVisible());
  EXPECT_EQ(form->Form5->Doc.ViewFileName, paths[1]);
  EXPECT_EQ(form->Form5->Doc.picture.size(), QSize(200, 100));
  EXPECT_EQ(form->Form5->JfStatusBar1->panelText(2), "200 x 100");

  // Nothing selected: Enter opens nothing.
  const auto shown = modals.boxes().size();
  form->ImageEnMView1->setSelectedImage(-1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(form->ImageEnMView1, &enter);
  EXPECT_EQ(modals.boxes().size(), shown);
  EXPECT_EQ(form->Form5->Doc.ViewFileName, paths[1]);
}

TEST_F(ViewerFromGrid, FileOpenCancelledOpensNothing) {
  const auto before = modals.boxes().size();
  form->JfMenuItem14->trigger();  // the test's catcher cancels the dialog
  ASSERT_EQ(modals.boxes().size(), before + 1);
  EXPECT_EQ(modals.boxes().back().title, "Open");
  EXPECT_TRUE(form->Form5->Doc.ViewFileName.isEmpty());
}

TEST_F(ViewerFromGrid, SaveWritesThePictureBackAndRefreshesItsCell) {
  pressEnterOnCell(2);
  ASSERT_EQ(form->Form5->Doc.ViewFileName, paths[2]);
  const QString thumbnail = form->ImageEnMView1->imageFile(2);
  const qint64 oldSize = QFileInfo(paths[2]).size();
  long double othersBytes = 0;
  for (int i : {0, 1}) othersBytes += QFileInfo(paths[i]).size();

  // Paste a wide blue picture over it, then Save (the viewer's menu items).
  QImage blue(300, 150, QImage::Format_RGB32);
  blue.fill(QColor(20, 40, 220));
  QGuiApplication::clipboard()->setImage(blue);
  form->Form5->JfMenuItem30->trigger();
  ASSERT_EQ(form->Form5->Doc.picture.size(), QSize(300, 150));
  form->Form5->JfMenuItem12->trigger();

  image::WorkImage check;
  ASSERT_TRUE(check.loadFromFile(paths[2]));
  EXPECT_EQ(check.image().size(), QSize(300, 150));
  EXPECT_NE(QFileInfo(paths[2]).size(), oldSize);
  // Same cell, same thumbnail file, now showing the new picture.
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 3);
  EXPECT_EQ(form->ImageEnMView1->imageFile(2), thumbnail);
  EXPECT_EQ(processLists().FolderFiles->at(2), paths[2]);
  ASSERT_TRUE(check.loadFromFile(thumbnail));
  EXPECT_EQ(check.image().size(), QSize(100, 50));
  const QColor centre = check.image().pixelColor(50, 25);
  EXPECT_LT(centre.red(), 60);
  EXPECT_GT(centre.blue(), 180);
  EXPECT_EQ(form->JfStatusBar1->panelText(2), megabytesText(othersBytes + QFileInfo(paths[2]).size()));
}

}  // namespace
}  // namespace lvx::app
