// The viewer and help through the real main window, as a new user meets
// them: a picture opened after another is never saved with the other's
// pixels, an open that fails leaves no empty viewer, help opened from the
// viewer takes input, the program ends with its main window (help open or
// not) and writes its settings, F1 notes lead into the help window, and the
// folder tree's context menu does what it names.

#include "main_window_fixture.h"

#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"
#include "state/main_state.h"
#include "support/context_menu.h"
#include "viewer/ui/Unit5.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A key to `target`, sent from the event loop once the current handler has
// returned (it may open a modal box, which the test's catcher answers).
void keyLater(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTimer::singleShot(0, target, [target, key, modifiers] { QTest::keyClick(target, key, modifiers); });
}

// Text typed into a window as the window system delivers it: a window that
// a modal one blocks gets none of it.
void typeInto(QWindow* window, const char* text) {
  for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

struct ViewerAndHelp : MainWindowTest {
  std::unique_ptr<TForm1> form;
  QString pictures;

  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(QFile::copy(QStringLiteral(LVX_SOURCE_DIR "/app/lumivex.hlp"), programFolder + "lumivex.hlp"));
    pictures = sandbox.mkdir(QStringLiteral("pics"));
  }

  void start() {
    form = makeForm();
    ASSERT_TRUE(showActive(*form));
  }

  // Shows the folder and frames the cell of `path`.
  void frame(const QString& path) {
    form->JamShellTree1->selectFolder(pictures);
    const int index = form->Browser->Shown.indexOf(path);
    ASSERT_GE(index, 0) << path.toStdString();
    QTest::mouseClick(form->ImageEnMView1->viewport(), Qt::LeftButton, {}, form->ImageEnMView1->cellRect(index).center());
    form->ImageEnMView1->setFocus();
  }

  // The viewer as the catcher's answer sees it, once it takes keys.
  static viewer::TForm5* activeViewer(QWidget* modal) {
    auto* viewer = qobject_cast<viewer::TForm5*>(modal);
    if (!viewer) return nullptr;
    if (!waitFor([viewer] { return viewer->isActiveWindow(); })) viewer->activateWindow();
    return waitFor([viewer] { return viewer->isActiveWindow(); }) ? viewer : nullptr;
  }
};

TEST_F(ViewerAndHelp, APictureOpenedAfterAnotherStartsAFreshUndoSoSaveNeverWritesTheOther) {
  const QString exif = sandbox.write("pics/exif.jpg", readAll(test::fixturesDir() + "/viewer/metadata_64x48_o6.jpg"));
  image::WorkImage writer;
  writer.setImage(test::makePicture(40, 30, Qt::darkCyan));
  const QString small = pictures + "small.bmp";
  ASSERT_TRUE(writer.saveToFile(small));
  const QByteArray exifBefore = readAll(exif), smallBefore = readAll(small);
  start();

  QStringList questions;
  int opened = 0;
  modals.answer = [&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      questions << box->text();
      box->button(QMessageBox::No)->click();  // the crop is not kept
      return true;
    }
    viewer::TForm5* viewer = activeViewer(modal);
    if (!viewer) return false;
    if (++opened == 1) {
      // exif.jpg: crop, then close.
      viewer->ImageEnView1->setSelection(QRect(0, 0, 20, 20));
      QTest::keyClick(viewer->ImageEnView1, Qt::Key_R, Qt::ControlModifier);
    } else {
      // small.bmp: Undo, then Save.
      QTest::keyClick(viewer->ImageEnView1, Qt::Key_Z, Qt::ControlModifier);
      QTest::keyClick(viewer->ImageEnView1, Qt::Key_S, Qt::ControlModifier);
    }
    keyLater(viewer->ImageEnView1, Qt::Key_Escape);
    return true;
  };
  frame(exif);
  QTest::keyClick(form->ImageEnMView1, Qt::Key_Return);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(questions, QStringList({"Save changes to exif.jpg?"}));

  frame(small);
  QTest::keyClick(form->ImageEnMView1, Qt::Key_Return);
  ASSERT_EQ(opened, 2);
  EXPECT_EQ(form->Form5->Doc.picture.size(), QSize(40, 30));  // Undo brought nothing back
  EXPECT_EQ(readAll(small), smallBefore);
  EXPECT_EQ(readAll(exif), exifBefore);
  EXPECT_EQ(questions.size(), 1);  // the bitmap was never changed
}

TEST_F(ViewerAndHelp, FileOpenOfAFileThatCannotBeOpenedShowsTheMessageAndNoViewer) {
  const QString odd = sandbox.write("pics/notes.pic", "not a picture");
  start();
  QStringList titles, texts;
  modals.answer = [&](QWidget* modal) {
    titles << modal->windowTitle();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      dialog->selectFile(odd);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      return true;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) texts << box->text();
    return false;  // the catcher closes it (a viewer too, which must not come)
  };
  form->JfMenuItem14->trigger();  // File ▸ Open
  EXPECT_EQ(titles, QStringList({"Open", "Lumivex"}));
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith("The picture could not be opened.")) << texts[0].toStdString();
  EXPECT_FALSE(form->Form5->isVisible());
}

TEST_F(ViewerAndHelp, HelpOpenedFromTheViewerTakesInputAndStaysWhenTheViewerCloses) {
  const QString path = sandbox.write("pics/p.png", test::encodeWithQt(test::makePicture(160, 120), "png"));
  start();
  QString typedWhileViewerUp;
  bool helpShown = false;
  modals.answer = [&](QWidget* modal) {
    viewer::TForm5* viewer = activeViewer(modal);
    if (!viewer) return false;
    viewer->JfMenuItem43->trigger();  // Help ▸ Search Help, in the viewer
    widgets::HelpWindow* help = form->Help->window();
    if (help) {
      helpShown = help->isVisible();
      typeInto(help->windowHandle(), "view");
      typedWhileViewerUp = help->SearchEdit->text();
    }
    keyLater(viewer->ImageEnView1, Qt::Key_Escape);
    return true;
  };
  frame(path);
  QTest::keyClick(form->ImageEnMView1, Qt::Key_Return);
  EXPECT_TRUE(helpShown);
  EXPECT_EQ(typedWhileViewerUp, "view");
  // The viewer is gone; help is still up, a window of its own, and takes input.
  widgets::HelpWindow* help = form->Help->window();
  ASSERT_NE(help, nullptr);
  EXPECT_FALSE(form->Form5->isVisible());
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->parentWidget(), nullptr);
  help->SearchEdit->clear();
  typeInto(help->windowHandle(), "zoom");
  EXPECT_EQ(help->SearchEdit->text(), "zoom");
  help->close();
}

// Runs the program's message loop until the main window ends it, at most
// `limitMs`; the exit code, or -1 when the loop had to be stopped.
int runUntilTheProgramEnds(int limitMs = 8000) {
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  limit.start(limitMs);
  return QApplication::exec();
}

TEST_F(ViewerAndHelp, ClosingTheMainWindowEndsTheProgramWithHelpOpenAndWritesTheSettings) {
  start();
  form->JfMenuItem42->trigger();  // Help ▸ Contents
  ASSERT_NE(form->Help->window(), nullptr);
  ASSERT_TRUE(form->Help->window()->isVisible());
  settings::write(form->Settings, settings::keys::ThumbNailJpegQuality, 55);
  QTimer::singleShot(0, form.get(), [this] { form->close(); });  // the title bar's Close
  EXPECT_EQ(runUntilTheProgramEnds(), 0);
  form.reset();
  settings::SettingsStore saved;
  QString error;
  ASSERT_TRUE(settings::SettingsFile::load(saved, programFolder, &error)) << error.toStdString();
  EXPECT_EQ(settings::read(saved, settings::keys::ThumbNailJpegQuality), 55);
}

TEST_F(ViewerAndHelp, FileExitEndsTheProgramAfterHelpWasClosedByTheWindowSystem) {
  start();
  form->JfMenuItem43->trigger();  // Help ▸ Search Help
  widgets::HelpWindow* help = form->Help->window();
  ASSERT_NE(help, nullptr);
  // The window system's close button.
  QCloseEvent close;
  QApplication::sendEvent(help->windowHandle(), &close);
  ASSERT_FALSE(help->isVisible());
  settings::write(form->Settings, settings::keys::ThumbNailJpegQuality, 44);
  QTimer::singleShot(0, form.get(), [this] { form->JfMenuItem23->trigger(); });  // File ▸ Exit
  EXPECT_EQ(runUntilTheProgramEnds(), 0);
  form.reset();
  settings::SettingsStore saved;
  QString error;
  ASSERT_TRUE(settings::SettingsFile::load(saved, programFolder, &error)) << error.toStdString();
  EXPECT_EQ(settings::read(saved, settings::keys::ThumbNailJpegQuality), 44);
}

TEST_F(ViewerAndHelp, AClickGivesThePreviewTheFocusAndALinkInItsNoteOpensThatTopic) {
  start();
  QTest::mouseClick(form->ImageEnView1, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return form->ImageEnView1->hasFocus(); }));
  QTest::keyClick(form->ImageEnView1, Qt::Key_F1);
  widgets::HelpPopup* popup = form->Help->popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->context(), 1011);
  ASSERT_TRUE(popup->Text->text().contains("href=\"#viewer\""));
  // The user clicks the link in the note.
  emit popup->Text->linkActivated(QStringLiteral("#viewer"));
  widgets::HelpWindow* help = form->Help->window();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->TopicView->toHtml().contains("The viewer"));
  EXPECT_EQ(help->Tabs->currentIndex(), 0);
  EXPECT_TRUE(waitFor([&] { return form->Help->popup() == nullptr || !form->Help->popup()->isVisible(); }));
  help->close();
  EXPECT_TRUE(modals.boxes().empty());
}

TEST_F(ViewerAndHelp, TheTreesContextMenuOffersWhatItCarriesOut) {
  const QString trips = sandbox.mkdir(QStringLiteral("pics/trips"));
  start();
  form->JamShellTree1->selectFolder(pictures);
  ASSERT_TRUE(waitFor([&] { return form->JamShellTree1->indexOfPath(trips).isValid(); }));
  form->JamShellTree1->expand(form->JamShellTree1->indexOfPath(pictures));
  const auto at = [&](const QString& folder) {
    return form->JamShellTree1->visualRect(form->JamShellTree1->indexOfPath(folder)).center();
  };
  // Open, New Folder, Rename and Move to Trash; nothing the program would not do.
  QStringList offered;
  QTimer peek;
  peek.setInterval(2);
  QObject::connect(&peek, &QTimer::timeout, [&] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && offered.isEmpty())
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) offered << a->text();
  });
  peek.start();
  test::pickFromContextMenu(form->JamShellTree1, at(trips), "open");
  peek.stop();
  EXPECT_EQ(offered, QStringList({"&Open", "&New Folder", "Rena&me", "Move to &Trash"}));
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), trips);

  test::pickFromContextMenu(form->JamShellTree1, at(trips), "newfolder");
  EXPECT_TRUE(QDir(trips + "New Folder").exists());
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), trips + "New Folder/");
  EXPECT_TRUE(form->JamShellTree1->isEditingLabel());
  EXPECT_TRUE(modals.boxes().empty());  // no box with a verb in it
}

}  // namespace
}  // namespace lvx::app
