// The gallery's windows: the wizard, the folder browser, the advanced options
// and the page colours dialog.

#include "gallery/ui/Unit13.h"
#include "gallery/ui/Unit7.h"
#include "gallery/ui/Unit8.h"
#include "gallery/ui/Unit9.h"
#include "gallery/wizard_fields.h"
#include "platform/settings/settings_keys.h"
#include "platform/widgets/folder_tree_view.h"
#include "platform/widgets/image_view.h"
#include "support/gallery_fakes.h"
#include "support/modal_script.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

namespace keys = settings::keys;

// Queues the click instead of clicking now, so it runs from inside the event loop of the modal
// dialog that is open or about to open. The scripted steps use it to close the dialog they were
// handed without blocking their own callback.
void clickLater(QPushButton* b) { QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection); }

// Sends a press and then a release at the widget's centre, for example at (50, 20) on a 100x40
// label. sendEvent delivers them synchronously, so the click handler has already run when this
// returns. The release reports no buttons held, because the left button has just gone up.
void leftClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
}

// Runs the dialog modally. A zero-delay timer fires once exec() has started its loop and delivers
// one key press. The result is Accepted or Rejected if the key closed the dialog, or -1 if the
// dialog was still open afterwards, so the test cannot hang waiting for it.
int execPressing(QDialog& dialog, int key) {
  QTimer::singleShot(0, &dialog, [&dialog, key] {
    // The key goes to the focused child when there is one, as a real key press would, because that
    // is where Return and Escape take effect.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (dialog.isVisible()) dialog.done(-1);  // the key did nothing
  });
  return dialog.exec();
}

// Each test gets its own sandbox folder and a new, empty settings store, so nothing written in one
// test is seen by another.
class GalleryWindowsTest : public ::testing::Test {
 protected:
  // Widgets need a QApplication. The tests create their widgets only inside the test bodies, which
  // run after SetUp.
  void SetUp() override { test::ensureQApplication(); }
  test::Sandbox box;
  settings::SettingsStore store;
};

TEST_F(GalleryWindowsTest, WizardShowsTheDefaultsAndItsDisabledControls) {
  TForm7 w(store, box.path());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Create Html Pages");
  EXPECT_EQ(w.JfComboBox1->currentText(), "JPG - JPEG");
  EXPECT_EQ(w.JfComboBox1->count(), 2);
  EXPECT_EQ(w.JfComboBox1->itemText(0), "GIF - Compuserve Gif");
  EXPECT_EQ(w.JfEdit1->value(), 100);
  EXPECT_EQ(w.JfEdit2->value(), 100);
  EXPECT_EQ(w.JfEdit1->minimum(), 0);
  EXPECT_EQ(w.JfEdit1->maximum(), 100);
  EXPECT_FALSE(w.JfEdit1->wrapping());
  EXPECT_TRUE(w.JfCheckBox5->isChecked());
  EXPECT_EQ(w.JfCheckBox5->text(), "Maintain Aspect Ratio");
  EXPECT_TRUE(w.JfComboBox2->isEditable());
  EXPECT_EQ(w.JfComboBox2->currentText(), QString());
  EXPECT_EQ(w.JfEdit3->value(), 4);
  EXPECT_EQ(w.JfEdit4->value(), 5);
  EXPECT_FALSE(w.JfComboBox3->isEditable());
  // With nothing stored, the output folder box shows the folder passed to the constructor.
  EXPECT_EQ(w.JfComboBox3->currentText(), box.path());
  EXPECT_TRUE(w.OverWriteButtons[0]->isChecked());
  QStringList overwrite;
  for (QRadioButton* b : w.OverWriteButtons) overwrite << b->text();
  EXPECT_EQ(overwrite, QStringList({"Yes", "No", "Ask", "Rename"}));
  // Each of these five controls must be disabled and carry the same tooltip. The class-name trace
  // tells which one failed.
  for (QWidget* c : std::initializer_list<QWidget*>{w.JfRadioGroup1, w.JfCheckBox1, w.JfCheckBox2, w.JfCheckBox3,
                                                    w.JfBitBtn3}) {
    SCOPED_TRACE(c->metaObject()->className());
    EXPECT_FALSE(c->isEnabled());
    EXPECT_EQ(c->toolTip(), "This feature not available yet");
  }
  // These options stay checked even though the user cannot change them.
  EXPECT_TRUE(w.JfCheckBox1->isChecked() && w.JfCheckBox2->isChecked() && w.JfCheckBox3->isChecked());
  // This box stays hidden and disabled even after the wizard is shown.
  EXPECT_FALSE(w.JfCheckBox4->isVisible());
  EXPECT_FALSE(w.JfCheckBox4->isEnabled());
  EXPECT_FALSE(w.JfBitBtn6->isEnabled());
  EXPECT_EQ(w.JfBitBtn6->text(), "Advanced");
  EXPECT_EQ(w.JfComboBox4->currentText(), "None");
  EXPECT_EQ(w.JfComboBox5->currentText(), "None");
  EXPECT_TRUE(w.JfComboBox6->isEditable() && w.JfComboBox7->isEditable());
  EXPECT_EQ(w.JfBitBtn2->text(), "Ok");
  EXPECT_EQ(w.JfBitBtn2->toolTip(), "Accept");
  EXPECT_TRUE(w.JfBitBtn2->isDefault());
  EXPECT_EQ(w.JfBitBtn1->text(), "Cancel");
  // The help contexts are read through a dynamic property, checked here on three controls.
  EXPECT_EQ(w.JfComboBox1->property("helpContext").toInt(), 1002);
  EXPECT_EQ(w.JfEdit4->property("helpContext").toInt(), 1112);
  EXPECT_EQ(w.JfComboBox7->property("helpContext").toInt(), 1132);
  // The explanation is found by searching the text of every child label.
  bool explained = false;
  for (QLabel* l : w.findChildren<QLabel*>())
    explained = explained || l->text().startsWith("If the generated HTML files will be located in a seperate folder");
  EXPECT_TRUE(explained);
}

TEST_F(GalleryWindowsTest, WizardWritesEveryFieldOnOkAndNothingOtherwise) {
  {
    TForm7 w(store, box.path());
    w.show();
    w.JfEdit1->setValue(0);
    EXPECT_EQ(execPressing(w, Qt::Key_Escape), QDialog::Rejected);
  }
  // An empty list of top-level names means that Escape wrote no key at all, not even the value
  // changed just before it.
  EXPECT_TRUE(store.childNames(QString()).isEmpty());

  TForm7 w(store, box.path());
  w.show();
  // Index 0 is the GIF entry. The test expects it to be stored as the text "1".
  w.JfComboBox1->setCurrentIndex(0);
  w.JfEdit1->setValue(150);  // the up-down stops at 100
  w.JfEdit2->setValue(90);
  w.JfCheckBox5->setChecked(false);
  w.JfComboBox2->setEditText("Summer");
  w.JfEdit3->setValue(3);
  w.JfEdit4->setValue(6);
  w.JfComboBox5->setCurrentIndex(2);
  w.JfComboBox6->setEditText("http://x/");
  EXPECT_EQ(execPressing(w, Qt::Key_Return), QDialog::Accepted);
  EXPECT_EQ(settings::read(store, keys::HtmlFormat), "1");
  // The stored width is the clamped value, not the 150 that was requested.
  EXPECT_EQ(settings::read(store, keys::HtmlThumbnailSizeWidth), 100);
  EXPECT_EQ(settings::read(store, keys::HtmlThumbnailSizeHeight), 90);
  // Check boxes are stored as "T" or "F".
  EXPECT_EQ(settings::read(store, keys::HtmlMainTainAspectRatio), "F");
  EXPECT_EQ(settings::read(store, keys::HtmlPageTitle), "Summer");
  EXPECT_EQ(settings::read(store, keys::HtmlColumns), 3);
  EXPECT_EQ(settings::read(store, keys::HtmlRows), 6);
  EXPECT_EQ(settings::read(store, keys::HtmlOutputDir), box.path());
  // The first overwrite button is checked by default and is stored as 0.
  EXPECT_EQ(settings::read(store, keys::HtmlOverWrite), 0);
  EXPECT_EQ(settings::read(store, keys::HtmlCopyImages), "T");
  // The two prefix choices are stored as their numbers in text form: the one moved to index 2
  // reads back "2", and the untouched one reads back "0".
  EXPECT_EQ(settings::read(store, keys::HtmlThumbnailPrefix), "0");
  EXPECT_EQ(settings::read(store, keys::HtmlSourcePrefix), "2");
  // The texts typed into the editable boxes go into their history lists.
  EXPECT_EQ(readHistory(store, keys::HtmlTitleHistory), QStringList({"Summer"}));
  EXPECT_EQ(readHistory(store, keys::HtmlThumbnailPrefixHistory), QStringList({"http://x/"}));

  // The next wizard shows what was stored, with the title's history.
  TForm7 again(store, QStringLiteral("/elsewhere/"));
  again.show();
  EXPECT_EQ(again.JfComboBox1->currentText(), "GIF - Compuserve Gif");
  EXPECT_EQ(again.JfComboBox2->currentText(), "Summer");
  // The title box is filled from its history, which holds one entry.
  EXPECT_EQ(again.JfComboBox2->count(), 1);
  EXPECT_EQ(again.JfComboBox3->currentText(), box.path());
  EXPECT_FALSE(again.JfCheckBox5->isChecked());
}

// The folder browser must open on the stored output folder. A confirmed choice replaces the box's
// item and is also stored as the browse folder; a cancel leaves the box alone.
TEST_F(GalleryWindowsTest, BrowseStartsOnTheOutputFolderAndPutsTheChoiceIntoTheBox) {
  const QString start = box.mkdir("out/start");
  const QString chosen = box.mkdir("out/chosen");
  settings::write(store, keys::HtmlOutputDir, start);
  TForm7 w(store, box.path());
  w.show();
  test::ModalScript script;
  QString offered;
  // The scripted step receives the TForm8 browser that the browse button opens. It records the
  // folder offered, picks another and confirms.
  script.then<TForm8>([&](TForm8* b) {
    offered = b->folder();
    b->setFolder(chosen);
    clickLater(b->OkButton);
  });
  w.JfBitBtn5Click();
  EXPECT_EQ(offered, start);
  EXPECT_EQ(w.JfComboBox3->currentText(), chosen);
  EXPECT_EQ(settings::read(store, keys::BrowseDir), chosen);
  // One item, not two: the chosen folder replaces the stored one instead of being added beside it.
  EXPECT_EQ(w.JfComboBox3->count(), 1);
  // Cancel changes nothing.
  script.then<TForm8>([&](TForm8* b) {
    // The browser is moved back to the old folder before cancelling, to show that a cancel ignores
    // its current folder.
    b->setFolder(start);
    clickLater(b->CancelButton);
  });
  w.JfBitBtn5Click();
  EXPECT_EQ(w.JfComboBox3->currentText(), chosen);
}

// Three scripted steps run while the wizard is modal. The first opens the colours dialog. The
// second clears the background there and closes it. The third cancels the wizard.
TEST_F(GalleryWindowsTest, ChoicesOfThePageColoursStayWhenTheWizardIsCancelled) {
  settings::write(store, keys::PageBackGroundImage, QStringLiteral("/some/paper.png"));
  TForm7 w(store, box.path());
  test::ModalScript script;
  script.then<TForm7>([](TForm7* wizard) { clickLater(wizard->JfBitBtn4); });
  script.then<TForm13>([](TForm13* colours) {
    EXPECT_EQ(colours->windowTitle(), "Form13");
    colours->JfBitBtn1Click();  // Clear Image
    clickLater(colours->JfBitBtn2);
  });
  script.then<TForm7>([](TForm7* wizard) { clickLater(wizard->JfBitBtn1); });  // Cancel
  EXPECT_EQ(w.exec(), QDialog::Rejected);
  // All three steps ran, so each dialog opened in the expected order.
  EXPECT_TRUE(script.done());
  // The clearing was written the moment it was made, so cancelling the wizard does not undo it.
  // The wizard's own fields are still not written.
  EXPECT_EQ(settings::read(store, keys::PageBackGroundImage), "NONE");
  EXPECT_FALSE(store.exists(keys::HtmlFormat.path));
}

// A picture file dialog that returns the preset answer, where an empty optional means no choice,
// and records the folder and filter of every call.
class AnsweringFileDialog : public IPictureFileDialog {
 public:
  std::optional<QString> open(const QString& folder, const QString& filter) override {
    folders << folder;
    filters << filter;
    return answer;
  }
  std::optional<QString> answer;
  QStringList folders, filters;
};

// Uses the fake dialogs, so no real window opens. Each colour or picture choice has to be stored
// and shown before the dialog closes.
TEST_F(GalleryWindowsTest, PageColoursDialogShowsAndStoresEachChoiceAtOnce) {
  TForm13 f(store);
  test::ScriptedColorDialog colours;
  AnsweringFileDialog files;
  // The fakes must be injected before any click, because every click opens one of them.
  f.setDialogs(&colours, &files);
  f.show();
  EXPECT_EQ(f.windowTitle(), "Form13");
  EXPECT_EQ(f.TitleLabel->text(), "Html Page Colors");
  QStringList texts;
  for (QLabel* l : f.ColourLabels) {
    texts << l->text();
    EXPECT_EQ(l->toolTip(), "Click on the text to select a Color");
    EXPECT_EQ(l->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(texts, QStringList({"Page Background Color", "Text Color", "Link Color", "Active Link Color",
                                "Visited Link Color"}));
  EXPECT_EQ(f.labelColour(PageColour::PageBackground), QColor(Qt::white));
  EXPECT_EQ(f.labelColour(PageColour::Link), QColor(0, 0, 255));
  EXPECT_EQ(f.labelColour(PageColour::VisitedLink), QColor(255, 0, 0));
  EXPECT_EQ(f.JfLabel6->toolTip(), "Click on the text to select a Background Image");

  // A click on a label: the colour dialog starts on its colour.
  colours.answer = QColor(0, 0, 255);
  // The fifth label is the visited link colour, which is red at first. The colour dialog must have
  // been started on that red.
  leftClick(f.ColourLabels[4]);
  ASSERT_EQ(colours.starts.size(), 1u);
  EXPECT_EQ(colours.starts[0], QColor(255, 0, 0));
  EXPECT_EQ(f.labelColour(PageColour::VisitedLink), QColor(0, 0, 255));
  // A confirmed colour is stored twice: once as HTML text and once as a colour constant.
  EXPECT_EQ(settings::read(store, keys::VisitedLinkColor), "#0000FF");
  EXPECT_EQ(settings::read(store, keys::TColorVisitedLinkColor), "clBlue");

  // A click on the preview opens the picture dialog; the choice shows at once.
  const QString paper = box.write("paper.png", test::encodeWithQt(test::makePicture(40, 30), "png"));
  files.answer = paper;
  leftClick(f.ImageEnView1);
  EXPECT_EQ(settings::read(store, keys::PageBackGroundImage), paper);
  EXPECT_EQ(f.ImageEnView1->image().size(), QSize(40, 30));
  EXPECT_TRUE(files.filters.last().startsWith("All graphics ("));
  // Clicking the label opens the picture dialog again. It starts in the folder of the current
  // background, which is the sandbox root where paper.png was written.
  leftClick(f.JfLabel6);
  EXPECT_EQ(files.folders.last(), box.path());

  f.JfBitBtn1Click();
  // Clearing empties the preview and stores "NONE" at once.
  EXPECT_TRUE(f.ImageEnView1->image().isNull());
  EXPECT_EQ(settings::read(store, keys::PageBackGroundImage), "NONE");
  EXPECT_EQ(execPressing(f, Qt::Key_Escape), QDialog::Rejected);
}

TEST_F(GalleryWindowsTest, PageColoursDialogShowsTheStoredChoices) {
  // The constant is in $00BBGGRR order, so 56 34 12 reads back as red 0x12, green 0x34 and blue
  // 0x56.
  settings::write(store, keys::TColorTextColor, QStringLiteral("$00563412"));
  const QString paper = box.write("paper.png", test::encodeWithQt(test::makePicture(40, 30), "png"));
  settings::write(store, keys::PageBackGroundImage, paper);
  TForm13 f(store);
  // prepare() loads the stored choices without the dialog being shown.
  f.prepare();
  EXPECT_EQ(f.labelColour(PageColour::Text), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(f.ImageEnView1->image().size(), QSize(40, 30));
  // A background that cannot be read shows the placeholder.
  settings::write(store, keys::PageBackGroundImage, box.write("bad.png", "not a picture"));
  // Calling prepare() again re-reads the store, so the same dialog picks up the changed
  // background.
  f.prepare();
  EXPECT_FALSE(f.ImageEnView1->image().isNull());
}

TEST_F(GalleryWindowsTest, FolderBrowserAndAdvancedOptions) {
  const QString folder = box.mkdir("a/b");
  box.write("a/file.jpg", "x");
  TForm8 b;
  EXPECT_EQ(b.windowTitle(), "Browse For Folder");
  // Before any folder is set, the browser reports the root "/".
  EXPECT_EQ(b.folder(), "/");
  b.setFolder(folder);
  EXPECT_EQ(b.folder(), folder);
  EXPECT_EQ(b.OkButton->toolTip(), "Accept");
  EXPECT_EQ(execPressing(b, Qt::Key_Escape), QDialog::Rejected);

  TForm9 a;
  EXPECT_EQ(a.windowTitle(), "Advanced Options");
  EXPECT_EQ(a.TitleLabel->text(), "Advanced Options");
  EXPECT_EQ(a.OkButton->text(), "Ok");
  EXPECT_EQ(a.CancelButton->text(), "Cancel");
  // Return accepts the advanced options dialog without anything being set first.
  EXPECT_EQ(execPressing(a, Qt::Key_Return), QDialog::Accepted);
}

}  // namespace
}  // namespace lvx::gallery
