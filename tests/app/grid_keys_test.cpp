// The grid's keys through the real main window: F2, Ctrl+R and Delete reach
// the picture that is framed and previewed, and the frame follows it.

#include "main_window_fixture.h"

#include "browser/ui/Unit12.h"
#include "browser/ui/Unit2.h"
#include "platform/image/work_image.h"
#include "slideshow/ui/Unit4.h"
#include "support/scoped_env.h"

#include <QFile>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

class GridKeysTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pictures = sandbox.mkdir(QStringLiteral("pics"));
    for (int i = 0; i < 5; ++i) {
      image::WorkImage w;
      // Widths 40, 49, 58, 67 and 76 differ, so expectSeen can tell the pictures apart by preview
      // size.
      QImage img(40 + i * 9, 30, QImage::Format_RGB32);
      img.fill(QColor(40 * i, 90, 200 - 30 * i));
      w.setImage(img);
      const QString path = pictures + QStringLiteral("k%1.png").arg(i);
      ASSERT_TRUE(w.saveToFile(path).ok);
      paths << path;
    }
    form = makeForm();
    ASSERT_TRUE(showActive(*form));
    form->JamShellTree1->selectFolder(pictures);
    // The folder must be loaded as soon as selectFolder returns.
    ASSERT_EQ(form->ImageEnMView1->imageCount(), 5);
    grid()->setFocus();
    // Dialogs answered as the user would: Enter on the delete warning ("&Yes"),
    // a typed name and Enter in the Rename File dialog.
    modals.answer = [this](QWidget* modal) {
      if (auto* warning = qobject_cast<TForm12*>(modal)) {
        QTest::keyClick(warning, Qt::Key_Return);
        return true;
      }
      // Types renameTo, so a test must set it before opening the dialog.
      if (auto* rename = qobject_cast<TForm2*>(modal)) {
        rename->Edit2->setFocus();
        QTest::keyClicks(rename->Edit2, renameTo);
        QTest::keyClick(rename->Edit2, Qt::Key_Return);
        return true;
      }
      return false;
    };
  }

  widgets::ThumbGridView* grid() const { return form->ImageEnMView1; }
  void click(int cell) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(cell).center());
  }
  // The grid's selected index looked up in the folder list.
  QString framed() const { return form->Lists.FolderFiles->value(grid()->selectedImage()); }
  // The frame, the path in the status bar and the previewed picture agree.
  void expectSeen(const QString& path) {
    EXPECT_EQ(framed(), path);
    EXPECT_EQ(form->JfStatusBar1->panelText(3), path);
    image::WorkImage w;
    // Loads the file itself to compare its size with the preview.
    ASSERT_TRUE(w.loadFromFile(path).ok);
    EXPECT_EQ(form->ImageEnView1->image().size(), w.image().size());
  }

  QString pictures;
  QStringList paths;
  QString renameTo;
  std::unique_ptr<TForm1> form;
};

TEST_F(GridKeysTest, F2ThenDeleteOnTheLastCellDeletesThatPicture) {
  click(4);
  expectSeen(paths[4]);
  // F2 must leave the frame and the preview on the same picture.
  QTest::keyClick(grid(), Qt::Key_F2);
  expectSeen(paths[4]);
  QTest::keyClick(grid(), Qt::Key_Delete);
  EXPECT_FALSE(QFile::exists(paths[4]));
  EXPECT_TRUE(QFile::exists(paths[3]));
  EXPECT_EQ(grid()->imageCount(), 4);
  expectSeen(paths[3]);  // the new last picture
  EXPECT_EQ(form->JfStatusBar1->panelText(1), "4 Files");
}

TEST_F(GridKeysTest, CtrlRRenamesTheFramedPictureAndTheFrameFollowsIt) {
  click(4);
  // "a-first.png" sorts before k0 to k4, so the renamed picture moves to index 0.
  renameTo = QStringLiteral("a-first.png");
  QTest::keyClick(grid(), Qt::Key_R, Qt::ControlModifier);
  const QString renamed = pictures + renameTo;
  ASSERT_TRUE(QFile::exists(renamed));
  EXPECT_FALSE(QFile::exists(paths[4]));
  EXPECT_EQ(grid()->selectedImage(), 0);
  expectSeen(renamed);
  // Delete now goes to the renamed picture, not to the cell that was framed before.
  QTest::keyClick(grid(), Qt::Key_Delete);
  EXPECT_FALSE(QFile::exists(renamed));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(QFile::exists(paths[i])) << i;
  // Deleting index 0 leaves k0 at index 0, and the frame goes there.
  expectSeen(paths[0]);
}

TEST_F(GridKeysTest, WithTheTrashTickedInOptionsDeleteMovesThePictureToTheTrash) {
  const QString home = sandbox.mkdir(QStringLiteral("home"));
  // HOME and XDG_DATA_HOME point into the sandbox, so the trash lands under home/data/Trash in its
  // files and info folders.
  test::ScopedEnv env;
  env.set("HOME", home.toUtf8()).set("XDG_DATA_HOME", (home + "data").toUtf8());
  QString warned;
  // The earlier answer is kept, so the delete warning is still accepted with Return.
  const auto asUser = modals.answer;
  modals.answer = [&](QWidget* modal) {
    if (auto* options = qobject_cast<TForm4*>(modal)) {
      options->JfPageControl1->setCurrentIndex(0);  // "General"
      QTest::mouseClick(options->TrashCheckBox, Qt::LeftButton);
      QTest::keyClick(options, Qt::Key_Return);  // "Ok"
      return true;
    }
    if (auto* warning = qobject_cast<TForm12*>(modal)) warned = warning->Label2->text();
    return asUser(modal);
  };
  form->JfSpeedButton7->click();  // Edit Options
  EXPECT_EQ(settings::read(form->Settings, settings::keys::DeleteToTrash), "T");

  click(2);
  QTest::keyClick(grid(), Qt::Key_Delete);
  EXPECT_EQ(warned, QString::fromLatin1(TForm12::kTrashText));
  EXPECT_FALSE(QFile::exists(paths[2]));
  EXPECT_TRUE(QFile::exists(home + "data/Trash/files/k2.png"));
  EXPECT_TRUE(QFile::exists(home + "data/Trash/info/k2.png.trashinfo"));
  EXPECT_EQ(grid()->imageCount(), 4);
  expectSeen(paths[3]);
}

TEST_F(GridKeysTest, ArrowKeysMoveTheFrameAndThePreview) {
  click(1);
  // From cell 1, Right frames cell 2 and End frames the last cell.
  QTest::keyClick(grid(), Qt::Key_Right);
  expectSeen(paths[2]);
  QTest::keyClick(grid(), Qt::Key_End);
  expectSeen(paths[4]);
}

}  // namespace
}  // namespace lvx::app
