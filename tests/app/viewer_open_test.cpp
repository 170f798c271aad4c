// The viewer through the real main window: Enter on the framed cell opens
// that picture; Ctrl+V and Ctrl+S in the viewer write the picture back and
// refresh its cell.

#include "main_window_fixture.h"

#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"
#include "state/main_state.h"
#include "viewer/ui/Unit5.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QTest>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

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
    form = makeForm();
    ASSERT_TRUE(showActive(*form));
    form->JamShellTree1->selectFolder(pictures);
    ASSERT_EQ(form->ImageEnMView1->imageCount(), 3);
    form->ImageEnMView1->setFocus();
  }

  // Frames a cell with a click and presses Enter in the grid.
  void enterOnCell(int index) {
    QTest::mouseClick(form->ImageEnMView1->viewport(), Qt::LeftButton, {},
                      form->ImageEnMView1->cellRect(index).center());
    QTest::keyClick(form->ImageEnMView1, Qt::Key_Return);
  }
};

TEST_F(ViewerFromGrid, EnterOnTheFramedCellOpensThatPictureModally) {
  bool modalOverMain = false;
  modals.answer = [&](QWidget* modal) {
    auto* viewer = qobject_cast<viewer::TForm5*>(modal);
    if (!viewer) return false;
    modalOverMain = viewer->isVisible() && viewer->parentWidget() == form.get();
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_Escape);  // Escape closes it
    return true;
  };
  enterOnCell(1);
  ASSERT_FALSE(modals.boxes().empty());
  // The picture's name, its place among the grid's pictures and its size before the caption.
  EXPECT_EQ(modals.boxes().back().title, "p1.jpg - 2 / 3 - 200 x 100 - DavevArovoz");
  EXPECT_TRUE(modalOverMain);
  EXPECT_FALSE(form->Form5->isVisible());
  EXPECT_EQ(form->Form5->Doc.ViewFileName, paths[1]);
  EXPECT_EQ(form->Form5->Doc.picture.size(), QSize(200, 100));
  EXPECT_EQ(form->Form5->JfStatusBar1->panelText(2), "200 x 100");
}

TEST_F(ViewerFromGrid, FileOpenCancelledOpensNothing) {
  const auto before = modals.boxes().size();
  form->JfMenuItem14->trigger();  // the test's catcher cancels the dialog
  ASSERT_EQ(modals.boxes().size(), before + 1);
  EXPECT_EQ(modals.boxes().back().title, "Open");
  EXPECT_TRUE(form->Form5->Doc.ViewFileName.isEmpty());
}

TEST_F(ViewerFromGrid, SaveWritesThePictureBackAndRefreshesItsCell) {
  const QString thumbnail = form->ImageEnMView1->imageFile(2);
  const qint64 oldSize = QFileInfo(paths[2]).size();
  long double othersBytes = 0;
  for (int i : {0, 1}) othersBytes += QFileInfo(paths[i]).size();

  // In the viewer: paste a wide blue picture over the picture, save, close.
  QImage blue(300, 150, QImage::Format_RGB32);
  blue.fill(QColor(20, 40, 220));
  QGuiApplication::clipboard()->setImage(blue);
  QSize pasted;
  modals.answer = [&](QWidget* modal) {
    auto* viewer = qobject_cast<viewer::TForm5*>(modal);
    if (!viewer) return false;
    // Shortcuts reach the active window only.
    if (!waitFor([viewer] { return viewer->isActiveWindow(); })) return false;
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_V, Qt::ControlModifier);
    pasted = viewer->Doc.picture.size();
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_Escape);
    return true;
  };
  enterOnCell(2);
  ASSERT_EQ(form->Form5->Doc.ViewFileName, paths[2]);
  EXPECT_EQ(pasted, QSize(300, 150));

  image::WorkImage check;
  ASSERT_TRUE(check.loadFromFile(paths[2]));
  EXPECT_EQ(check.image().size(), QSize(300, 150));
  EXPECT_NE(QFileInfo(paths[2]).size(), oldSize);
  // Same cell, same thumbnail file, now showing the new picture.
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 3);
  EXPECT_EQ(form->ImageEnMView1->imageFile(2), thumbnail);
  EXPECT_EQ(form->Browser->Shown.pathAt(2), paths[2]);
  ASSERT_TRUE(check.loadFromFile(thumbnail));
  EXPECT_EQ(check.image().size(), QSize(100, 50));
  const QColor centre = check.image().pixelColor(50, 25);
  EXPECT_LT(centre.red(), 60);
  EXPECT_GT(centre.blue(), 180);
  EXPECT_EQ(form->JfStatusBar1->panelText(2), megabytesText(othersBytes + QFileInfo(paths[2]).size()));
}

}  // namespace
}  // namespace lvx::app
