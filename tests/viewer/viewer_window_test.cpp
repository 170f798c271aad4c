// The viewer window under the offscreen platform: opening sizes it, the menus,
// Escape, the Resize dialog, Save As's dialog and printing into a PDF file.

#include "viewer/ui/Unit5.h"
#include "viewer/ui/preview_dialog.h"

#include "platform/image/jpeg.h"
#include "platform/settings/settings_keys.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace lvx::viewer {
namespace {

// Runs `step` inside the next modal loop that starts.
void whenModal(std::function<void()> step) { QTimer::singleShot(0, qApp, std::move(step)); }

// Delivers the key press straight to `target` without the event loop, so the widget has handled it
// when the call returns; `text` is what a line edit inserts, e.g. "3" for Qt::Key_3, and stays
// empty for keys such as Escape.
void press(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &event);
}

// Each test gets a fresh window over its own sandbox folder, settings store and fake clipboard;
// members are built in declaration order, so form, declared last, can take the store and clipboard
// built before it.
struct ViewerFixture : ::testing::Test {
  // Before any widget.
  const bool appReady = (test::ensureQApplication(), true);
  test::Sandbox sandbox;
  settings::SettingsStore store;
  test::FakeClipboard clipboard;
  // Collects, in order, each path the form passes to its refresh callback.
  QStringList refreshed;
  // The lambda captures this; refreshed is declared before form, so it is destroyed after it and
  // outlives every call.
  TForm5 form{store, clipboard, [this](const QString& p) { refreshed << p; }, nullptr};

  // Encodes a generated picture of `size` as PNG into the sandbox and returns the written file's
  // path, which the tests pass to form.open.
  QString picture(const QString& name, QSize size) {
    return sandbox.write(name, test::encodeWithQt(test::makePicture(size.width(), size.height()), "png"));
  }
};

TEST_F(ViewerFixture, OpeningSizesTheWindowToThePictureAndEscapeClosesIt) {
  EXPECT_EQ(form.windowTitle(), "ThmbVw");
  EXPECT_FALSE(form.isVisible());
  const QString path = picture("p640.png", {640, 480});
  bool wasModal = false;
  // Queued before open, so this step runs inside the modal loop that open starts.
  whenModal([&] {
    wasModal = form.isVisible() && QApplication::activeModalWidget() == &form;
    // Without the title strip, which the platform's frame draws.
    EXPECT_EQ(form.size(), QSize(652, 568 - 30));
    EXPECT_EQ(form.JfPanelMenu1->geometry(), QRect(4, 0, 644, 30));
    // The view is 4 pixels larger each way than its 640 x 480 viewport and sits one pixel under
    // the 30-pixel menu panel.
    EXPECT_EQ(form.ImageEnView1->geometry(), QRect(4, 31, 644, 484));
    EXPECT_EQ(form.JfStatusBar1->geometry(), QRect(4, 544 - 30, 644, 20));
    EXPECT_EQ(form.ImageEnView1->viewport()->size(), QSize(640, 480));  // no scroll bars
    EXPECT_EQ(form.JfStatusBar1->panelText(0), "");
    EXPECT_EQ(form.JfStatusBar1->panelText(2), "640 x 480");
    EXPECT_EQ(form.JfStatusBar1->panelText(3), path);
    // Escape in the image area ends the modal loop, which lets open return.
    press(form.ImageEnView1, Qt::Key_Escape);
  });
  form.open(path);  // returns once closed
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(form.isVisible());
  // The program's caption after the picture's name and size.
  EXPECT_EQ(form.windowTitle(), "p640.png - 640 x 480 - DavevArovoz");
  // Nothing is reset on closing.
  EXPECT_EQ(form.Doc.ViewFileName, path);
  EXPECT_EQ(form.Doc.picture.size(), QSize(640, 480));
  EXPECT_EQ(form.ImageEnView1->picture().size(), QSize(640, 480));
}

TEST_F(ViewerFixture, MenusHoldTheirItemsShortcutsAndHiddenEntries) {
  struct Row {
    QAction* action;
    const char* text;
    QKeySequence key;
    bool visible;
  };
  const QKeySequence none;
  const Row rows[] = {
      {form.JfMenuItem12, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), true},
      {form.JfMenuItem13, "&Save As Test", none, false},
      {form.JfMenuItem35, "&Save As", QKeySequence(Qt::CTRL | Qt::Key_A), true},
      {form.JfMenuItem36, "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), true},
      {form.JfMenuItem37, "&Print Setup", none, false},
      {form.JfMenuItem38, "&Exit", QKeySequence(Qt::CTRL | Qt::Key_E), true},
      {form.JfMenuItem18, "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), true},
      {form.JfMenuItem20, "&Cut", QKeySequence(Qt::CTRL | Qt::Key_X), true},
      {form.JfMenuItem24, "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), true},
      {form.JfMenuItem30, "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), true},
      {form.JfMenuItem25, "C&rop", QKeySequence(Qt::CTRL | Qt::Key_R), true},
      {form.JfMenuItem32, "&Resize", none, true},
      {form.JfMenuItem33, "&Color Adjust", none, true},
      {form.JfMenuItem34, "&Effects", none, true},
      {form.JfMenuItem42, "&Contents", none, true},
      {form.JfMenuItem43, "&Search Help", none, true},
      {form.JfMenuItem47, "&About", none, false},
  };
  // SCOPED_TRACE labels any failure with the row's text, so a mismatch names the menu item.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.action->text(), r.text);
    EXPECT_EQ(r.action->shortcut(), r.key);
    // Rows marked false are items the menus hold but hide: Save As Test, Print Setup and About.
    EXPECT_EQ(r.action->isVisible(), r.visible);
  }
  QStringList titles;
  // Only the panel's top-level actions are read, in their order, so the order of the menus is
  // checked too.
  for (QAction* a : form.JfPanelMenu1->actions()) titles << a->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Image", "&View", "&Help"}));
}

TEST_F(ViewerFixture, CropToASelectionRefitsTheWindowWithTheSmallPictureWidth) {
  const QString path = picture("p.png", {300, 200});
  whenModal([&] {
    form.ImageEnView1->setSelection(QRect(10, 10, 50, 40));
    form.JfMenuItem25->trigger();
    // Height 98 is the 44-pixel view plus 54, as 538 = 484 + 54 for the 640 x 480 picture; the
    // width stays at 258, far above the view's 54, and the window's size here is 30 more than
    // size().
    EXPECT_EQ(form.geometry().window, QSize(258, 128));
    EXPECT_EQ(form.size(), QSize(258, 98));
    EXPECT_EQ(form.ImageEnView1->size(), QSize(54, 44));
    EXPECT_EQ(form.ImageEnView1->viewport()->size(), QSize(50, 40));
    EXPECT_EQ(form.JfStatusBar1->panelText(2), "50 x 40");
    EXPECT_EQ(form.JfStatusBar1->panelText(3), path);
    EXPECT_TRUE(form.ImageEnView1->selection().isEmpty());
    // Undo brings back the 300 x 200 picture and the status bar follows it.
    form.JfMenuItem18->trigger();  // Undo
    EXPECT_EQ(form.Doc.picture.size(), QSize(300, 200));
    EXPECT_EQ(form.JfStatusBar1->panelText(2), "300 x 200");
    form.JfMenuItem38->trigger();  // Exit
  });
  form.open(path);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewerFixture, ResizeDialogStartsFromThePictureAndTypingMakesTheSizeCustom) {
  // Built directly from a picture size, with no viewer window involved.
  TForm6 dialog(QSize(640, 480));
  EXPECT_EQ(dialog.windowTitle(), "Resize Image");
  EXPECT_EQ(dialog.JfLabel2->text(), "640 x 480");
  EXPECT_EQ(dialog.JfEdit1->text(), "640");
  EXPECT_EQ(dialog.JfEdit2->text(), "480");
  EXPECT_EQ(dialog.JfComboBox1->count(), 15);
  EXPECT_EQ(dialog.JfComboBox2->count(), 3);
  EXPECT_TRUE(dialog.JfBitBtn2->isDefault());
  EXPECT_EQ(dialog.JfBitBtn2->text(), "Ok");
  // A preset is chosen first so that typing in an edit visibly switches the combo away from it.
  dialog.JfComboBox1->setEditText("50 %");
  dialog.JfEdit1->setFocus();
  dialog.JfEdit1->selectAll();
  // After selectAll the key press replaces the whole text with "3".
  press(dialog.JfEdit1, Qt::Key_3, "3");
  EXPECT_EQ(dialog.JfEdit1->text(), "3");
  EXPECT_EQ(dialog.JfComboBox1->currentText(), "Custom");
  EXPECT_EQ(dialog.JfEdit2->text(), "480");  // the two edits are not coupled
}

TEST_F(ViewerFixture, ResizeThroughTheMenuUsesTheImageAreaAndStoresTheChoices) {
  const QString path = picture("p640.png", {640, 480});
  // The stored choices preset the dialog; the test reads them back from its combo boxes.
  settings::write(store, settings::keys::NewSize, "50 %");
  settings::write(store, settings::keys::AspectFit, "Both");
  QString shownSize, shownFit, shownCurrent;
  bool focusOnFit = false;
  whenModal([&] {
    // Queued before trigger, so it runs in the Resize dialog's own modal loop, reads what the
    // dialog shows and clicks Ok.
    whenModal([&] {
      auto* dialog = qobject_cast<TForm6*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shownSize = dialog->JfComboBox1->currentText();
      shownFit = dialog->JfComboBox2->currentText();
      shownCurrent = dialog->JfLabel2->text();
      focusOnFit = dialog->focusWidget() == dialog->JfComboBox2 || QApplication::focusWidget() == dialog->JfComboBox2;
      dialog->JfBitBtn2->click();
    });
    form.JfMenuItem32->trigger();
    // The resized picture is not saved: closing asks, and No leaves the file.
    QTimer::singleShot(0, &form, [&] {
      // Armed before close(), whose question box starts a modal loop; No is clicked only if a
      // message box is the active modal widget.
      whenModal([] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->button(QMessageBox::No)->click();
      });
      form.close();
    });
  });
  form.open(path);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(shownSize, "50 %");
  EXPECT_EQ(shownFit, "Both");
  EXPECT_EQ(shownCurrent, "640 x 480");
  EXPECT_TRUE(focusOnFit);
  // 322 x 242 is half of the view's 644 x 484, not of the 640 x 480 picture.
  EXPECT_EQ(form.Doc.picture.size(), QSize(322, 242));
  EXPECT_EQ(form.Doc.undo.size(), QSize(640, 480));
  EXPECT_EQ(form.JfStatusBar1->panelText(2), "322 x 242");
  EXPECT_EQ(form.JfStatusBar1->panelText(3), path);
  EXPECT_FALSE(form.JfStatusBar1->showsProgress());
  // ResizeForm6 holds no dialog once the command has finished.
  EXPECT_EQ(form.ResizeForm6.form(), nullptr);  // each command makes its dialog anew
}

TEST_F(ViewerFixture, ColourAdjustAndEffectsOpenTheirDialogsOverTheViewerAndCancelChangesNothing) {
  const QString path = picture("p.png", {120, 90});
  QStringList opened;
  QImage before;
  // Each preview dialog opens modally over the viewer; Cancel closes it.
  const auto cancelPreview = [&] {
    auto* d = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    // Records the title together with whether the dialog's parent is the viewer window.
    opened << d->windowTitle() + QLatin1Char('/') + (d->parentWidget() == &form ? "viewer" : "other");
    d->JfBitBtn1->click();
  };
  whenModal([&] {
    before = form.Doc.picture;
    // Queued before each trigger, because trigger blocks in the preview dialog's loop until Cancel
    // is clicked.
    whenModal(cancelPreview);
    form.JfMenuItem33->trigger();
    whenModal(cancelPreview);
    form.JfMenuItem34->trigger();
    form.close();
  });
  form.open(path);
  ASSERT_EQ(opened.size(), 2);
  for (const QString& o : opened) EXPECT_TRUE(o.endsWith("/viewer")) << o.toStdString();
  // Cancel leaves no undo state behind: the undo picture stays null.
  EXPECT_TRUE(form.Doc.undo.isNull());
  EXPECT_EQ(form.Doc.picture, before);
  EXPECT_EQ(form.JfStatusBar1->panelText(3), path);
}

TEST_F(ViewerFixture, SaveAsDialogOffersTheFiltersAndTheJpegQuality) {
  // The returned folder is joined to file names with plain "+", so it ends in a slash.
  const QString folder = sandbox.mkdir("out");
  // Without a parent; ask blocks in the file dialog's modal loop until it is accepted.
  SaveAsDialog dialog(nullptr);
  QStringList filters;
  int shownQuality = -1;
  QString shownFolder;
  bool asksBeforeOverwriting = false;
  whenModal([&] {
    auto* d = qobject_cast<SaveAsFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    asksBeforeOverwriting = d->acceptMode() == QFileDialog::AcceptSave && !d->testOption(QFileDialog::DontConfirmOverwrite);
    filters = d->nameFilters();
    shownQuality = d->quality()->value();
    shownFolder = d->directory().absolutePath();
    d->quality()->setValue(55);
    d->selectFile(folder + "new.jpg");
    // accept is called through the meta-object as a slot, closing the dialog as if Save had been
    // pressed.
    QMetaObject::invokeMethod(d, "accept");
  });
  // The folder to start in, the suggested name and the JPEG quality to show first.
  const auto answer = dialog.ask(folder, "old.png", 70);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->path, folder + "new.jpg");
  EXPECT_EQ(answer->jpegQuality, 55);
  EXPECT_EQ(shownQuality, 70);
  EXPECT_TRUE(asksBeforeOverwriting);
  // absolutePath drops the trailing slash that folder carries.
  EXPECT_EQ(shownFolder + "/", folder);
  ASSERT_EQ(filters.size(), 11);
  EXPECT_EQ(filters[1], "TIFF Bitmap (TIF;TIFF) (*.tif *.tiff)");
  // Index 10 is the last of the 11 filters.
  EXPECT_EQ(filters[10], "Portable Pixmap, GreyMap, BitMap (PXM;PPM;PGM;PBM) (*.pxm *.ppm *.pgm *.pbm)");
}

// Stands in for the print dialogs: print sends the output into a PDF file at 600 dpi and returns
// answer, as if the user had confirmed or cancelled.
struct PdfPrinting : IPrintDialogs {
  QString file;
  bool answer = true;
  bool print(QPrinter& printer) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(600);
    return answer;
  }
  void printSetup(QPrinter&) override {}
};

TEST_F(ViewerFixture, PrintsAtTheScreenSizeFromTheTopLeftIntoAPdf) {
  PdfPrinting dialogs;
  dialogs.file = sandbox.file("print.pdf");
  QPrinter printer(QPrinter::HighResolution);
  // The last argument is the screen resolution in dots per inch.
  const PrintResult result = printPicture(test::makePicture(300, 200), printer, dialogs, QSize(96, 96));
  EXPECT_TRUE(result.printed);
  // 300 pixels at 96 dpi are 3.125 inches, 1875 dots at 600 dpi; 200 pixels give 1250; the origin
  // is the page's top left.
  EXPECT_EQ(result.rect, QRect(0, 0, 1875, 1250));
  QFile pdf(dialogs.file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  // Every PDF file starts with "%PDF-".
  EXPECT_TRUE(pdf.read(5) == "%PDF-");

  // The same printer is reused with a dialog that declines.
  dialogs.answer = false;
  dialogs.file = sandbox.file("cancelled.pdf");
  const PrintResult cancelled = printPicture(test::makePicture(300, 200), printer, dialogs, QSize(96, 96));
  EXPECT_FALSE(cancelled.printed);
  // A declined dialog writes no file.
  EXPECT_FALSE(QFile::exists(dialogs.file));
}

}  // namespace
}  // namespace lvx::viewer
