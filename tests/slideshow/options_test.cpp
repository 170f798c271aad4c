/*
 * Checks how slide-show options are read from and written to the settings store and how the TForm4
 * dialog shows and saves them. loadOptions clamps each stored number into its range and reads the
 * trash flag as on only for "T"; optionWrites fixes the order of the five numeric writes, and
 * saveOptions round-trips with loadOptions. Dialog tests use a fresh store per case, change
 * controls as a user would, and check that only Ok writes and that typed numbers outside a box's
 * range leave the earlier value.
 */
#include "slideshow/options.h"
#include "slideshow/ui/Unit4.h"

#include "support/qstring_printer.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace lvx::slideshow {
namespace {

namespace keys = settings::keys;

TEST(Options, DefaultsWhenNothingIsStored) {
  settings::SettingsStore store;
  // Fields are delay, sequence, quality, width, height, with deleteToTrash off unless given.
  EXPECT_EQ(loadOptions(store), (OptionsValues{3, 1, 75, 100, 100}));
}

// Out-of-range values are pulled to the nearer end: width 153 reads as 150, delay 0 as 1, sequence
// 7 as 2, and sequence 0 stays as it is.
TEST(Options, StoredValuesOutsideARangeShowAsItsNearestEnd) {
  struct Case {
    settings::IntKey key;
    int stored;
    // Pointer to the OptionsValues field that the stored key feeds.
    int OptionsValues::*field;
    int shown;
  } cases[] = {
      {keys::ThumbNailWidth, 153, &OptionsValues::width, 150},
      {keys::ThumbNailHeight, -2, &OptionsValues::height, 0},
      {keys::DelaySeconds, 0, &OptionsValues::delay, 1},
      {keys::DelaySeconds, 500, &OptionsValues::delay, 100},
      {keys::ThumbNailJpegQuality, 101, &OptionsValues::quality, 100},
      {keys::Sequence, 7, &OptionsValues::sequence, 2},
      {keys::Sequence, -3, &OptionsValues::sequence, -1},
      {keys::Sequence, 0, &OptionsValues::sequence, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key.path << " = " << c.stored);
    settings::SettingsStore store;
    // Only this key is stored, so every other field reads as its default.
    settings::write(store, c.key, c.stored);
    EXPECT_EQ(loadOptions(store).*c.field, c.shown);
  }
}

TEST(Options, OkWritesTheFiveValuesInOrder) {
  const OptionsValues v{7, 2, 60, 120, 85};
  const auto writes = optionWrites(v);
  ASSERT_EQ(writes.size(), 5u);
  // Keys are written as delay, sequence, quality, width, then height, matching the field order of
  // v.
  const char* order[] = {"DelaySeconds", "Sequence", "ThumbNailJpegQuality", "ThumbNailWidth", "ThumbNailHeight"};
  const int values[] = {7, 2, 60, 120, 85};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(writes[i].first.path, order[i]);
    EXPECT_EQ(writes[i].second, values[i]);
  }
  settings::SettingsStore store;
  saveOptions(store, v);
  EXPECT_EQ(loadOptions(store), v);
}

// Only an exact "T" turns the flag on; a missing value, "True" and lowercase "t" read as off.
TEST(Options, DeleteToTrashIsOnOnlyForAStoredT) {
  struct Case {
    const char* stored;
    bool on;
  } cases[] = {{nullptr, false}, {"F", false}, {"T", true}, {"True", false}, {"t", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "not stored");
    settings::SettingsStore store;
    if (c.stored) settings::write(store, keys::DeleteToTrash, QString::fromLatin1(c.stored));
    EXPECT_EQ(loadOptions(store).deleteToTrash, c.on);
  }
  for (bool on : {true, false}) {
    settings::SettingsStore store;
    OptionsValues v;
    v.deleteToTrash = on;
    saveOptions(store, v);
    // The flag is saved as "T" or "F".
    EXPECT_EQ(settings::read(store, keys::DeleteToTrash), on ? "T" : "F");
  }
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  // The application must exist before any dialog is built.
  OptionsDialogTest() { test::ensureQApplication(); }
  settings::SettingsStore store;
};

TEST_F(OptionsDialogTest, OpensOnTheSlideShowPageWithTheDefaults) {
  TForm4 dialog(store);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Sequence");
  EXPECT_EQ(dialog.JfPageControl1->tabText(dialog.JfPageControl1->currentIndex()), "SlideShow");
  // "General": Delete moves pictures to the trash, off by default.
  EXPECT_TRUE(dialog.JfPageControl1->isTabVisible(0));
  EXPECT_EQ(dialog.JfPageControl1->tabText(0), "General");
  EXPECT_EQ(dialog.TrashCheckBox->parentWidget(), dialog.JfPageControl1->widget(0));
  EXPECT_FALSE(dialog.TrashCheckBox->isChecked());
  EXPECT_EQ(dialog.JfPageControl1->tabText(2), "Thumbnails");
  EXPECT_EQ(dialog.DelayUpDown->value(), 3);
  // The default sequence 1 checks the button labelled Random.
  EXPECT_EQ(dialog.SequenceItems->checkedButton()->text(), "Random");
  EXPECT_EQ(dialog.QualityUpDown->value(), 75);
  EXPECT_EQ(dialog.WidthUpDown->value(), 100);
  EXPECT_EQ(dialog.HeightUpDown->value(), 100);
  EXPECT_TRUE(dialog.OkButton->isDefault());
  EXPECT_EQ(dialog.OkButton->toolTip(), "Accept");
  dialog.reject();
}

// The stored 153 shows as 150 and is written back as 150; Ok also writes every default.
TEST_F(OptionsDialogTest, OkWithoutEditsWritesBackTheClampedValues) {
  settings::write(store, keys::ThumbNailWidth, 153);
  TForm4 dialog(store);
  dialog.show();
  EXPECT_EQ(dialog.WidthUpDown->value(), 150);
  dialog.OkButton->click();
  EXPECT_EQ(settings::read(store, keys::ThumbNailWidth), 150);
  EXPECT_EQ(settings::read(store, keys::DelaySeconds), 3);
  EXPECT_EQ(settings::read(store, keys::Sequence), 1);
  EXPECT_EQ(settings::read(store, keys::ThumbNailJpegQuality), 75);
  EXPECT_EQ(settings::read(store, keys::ThumbNailHeight), 100);
}

// Only Ok saves; Cancel, Escape and closing the window hide the dialog and leave the store
// unmodified.
TEST_F(OptionsDialogTest, EditsReachTheStoreOnlyThroughOk) {
  enum Close { Ok, Cancel, Escape, CloseButton };
  for (Close how : {Ok, Cancel, Escape, CloseButton}) {
    SCOPED_TRACE(static_cast<int>(how));
    settings::SettingsStore s;
    TForm4 dialog(s);
    dialog.show();
    // Width from 100 to 150 with the arrows takes ten clicks.
    for (int i = 0; i < 10; ++i) dialog.WidthUpDown->stepUp();
    EXPECT_EQ(dialog.WidthUpDown->value(), 150);
    dialog.WidthUpDown->stepUp();
    EXPECT_EQ(dialog.WidthUpDown->value(), 150);
    dialog.DelayUpDown->setValue(9);
    // The button with id 2 sets sequence 2, which the Ok case reads back.
    dialog.SequenceItems->button(2)->click();
    dialog.TrashCheckBox->click();
    switch (how) {
      case Ok: dialog.OkButton->click(); break;
      case Cancel: dialog.CancelButton->click(); break;
      case Escape: {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &esc);
        break;
      }
      case CloseButton: dialog.close(); break;
    }
    EXPECT_FALSE(dialog.isVisible());
    if (how == Ok) {
      EXPECT_EQ(loadOptions(s), (OptionsValues{9, 2, 75, 150, 100, true}));
      EXPECT_EQ(settings::read(s, keys::DeleteToTrash), "T");
    } else {
      // Nothing was written at all, not even defaults.
      EXPECT_FALSE(s.modified());
      EXPECT_FALSE(s.exists("ThumbNailWidth"));
      EXPECT_FALSE(s.exists("DelaySeconds"));
      EXPECT_FALSE(s.exists("DeleteToTrash"));
    }
  }
}

// A number typed into a box is taken over only when it is a whole number
// within the box's range; otherwise the value held before is saved.
TEST_F(OptionsDialogTest, TypedNumbersOutsideTheRangeKeepTheValueHeldBefore) {
  // A typed value is saved only when it is a whole number in range; otherwise the value held
  // before is saved.
  enum Box { Delay, Quality, Width, Height };
  struct Case {
    Box box;
    const char* typed;
    bool enter;  // ends the typing with Enter, which also presses "Ok"
    OptionsValues saved;
  } cases[] = {
      {Delay, "250", false, {3, 1, 75, 100, 100}},
      {Delay, "250", true, {3, 1, 75, 100, 100}},
      {Delay, "0", false, {3, 1, 75, 100, 100}},
      {Delay, "42", false, {42, 1, 75, 100, 100}},
      {Delay, "42", true, {42, 1, 75, 100, 100}},
      {Delay, "4x", false, {4, 1, 75, 100, 100}},  // only digits are typed
      {Quality, "250", false, {3, 1, 75, 100, 100}},
      {Quality, "101", true, {3, 1, 75, 100, 100}},
      {Quality, "-5", false, {3, 1, 75, 100, 100}},
      {Quality, "0", false, {3, 1, 0, 100, 100}},
      {Width, "153", false, {3, 1, 75, 100, 100}},
      {Width, "1500", true, {3, 1, 75, 100, 100}},
      {Width, "103", false, {3, 1, 75, 103, 100}},  // within the range, though off the arrows' steps
      {Height, "999", false, {3, 1, 75, 100, 100}},
      {Height, "", false, {3, 1, 75, 100, 100}},
      {Height, "150", true, {3, 1, 75, 100, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "box " << c.box << " typed \"" << c.typed << "\"" << (c.enter ? " Enter" : ""));
    settings::SettingsStore s;
    TForm4 dialog(s);
    dialog.show();
    QSpinBox* box = c.box == Delay     ? dialog.DelayUpDown
                    : c.box == Quality ? dialog.QualityUpDown
                    : c.box == Width   ? dialog.WidthUpDown
                                       : dialog.HeightUpDown;
    // The Quality, Width and Height boxes sit on page 2, Thumbnails, which must be current for
    // them to take focus.
    if (c.box >= Quality) dialog.JfPageControl1->setCurrentIndex(2);
    box->setFocus();
    // Selecting all and pressing Delete empties the box before the keys are typed.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    // Return commits the typing and triggers Ok as the default button; otherwise Ok is clicked
    // directly.
    if (c.enter)
      QTest::keyClick(box, Qt::Key_Return);
    else
      dialog.OkButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(loadOptions(s), c.saved);
  }
}

}  // namespace
}  // namespace lvx::slideshow
