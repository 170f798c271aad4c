// The dialogs of the browser commands: their texts and their Enter / Escape keys.

#include "browser/ui/Unit12.h"
#include "browser/ui/Unit19.h"
#include "browser/ui/Unit2.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace lvx {
namespace {

// Presses a key in the dialog once it runs modally; returns exec()'s result.
int execPressing(QDialog& dialog, int key) {
  // singleShot(0) queues the lambda so that it runs inside exec()'s own event loop, while the
  // dialog is modal. Queuing it first is needed because exec() does not return until the dialog is
  // done.
  QTimer::singleShot(0, &dialog, [&dialog, key] {
    // The key goes to the focused child, such as a default button, or to the dialog itself when
    // nothing has focus.
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // If the key left the dialog open, done(-1) ends exec() with -1. That matches neither Accepted
    // nor Rejected, so the check fails instead of hanging.
    if (dialog.isVisible()) dialog.done(-1);  // the key did nothing
  });
  return dialog.exec();
}

TEST(DeleteWarning, ShowsItsTextsAndAnswersEnterAndEscape) {
  test::ensureQApplication();
  TForm12 w;
  EXPECT_EQ(w.Label1->text(), "Warning !");
  EXPECT_EQ(w.Label2->text(), "This operation will delete the file from the database and from your hard drive !");
  EXPECT_EQ(w.JfButton1->text(), "&Yes");
  EXPECT_EQ(w.JfButton2->text(), "&No");
  // Enter must return Accepted; Escape is then tried on a new dialog, w2.
  EXPECT_EQ(execPressing(w, Qt::Key_Return), QDialog::Accepted);
  TForm12 w2;
  EXPECT_EQ(execPressing(w2, Qt::Key_Escape), QDialog::Rejected);
  // Deleting into the trash says so.
  TForm12 w3(nullptr, true);
  // With the second constructor argument true, Label1 keeps the same text and only Label2's
  // wording changes.
  EXPECT_EQ(w3.Label1->text(), "Warning !");
  EXPECT_EQ(w3.Label2->text(), "This operation will delete the file from the database and move it to the trash !");
}

TEST(RenameDialog, ShowsTheFolderAndFromAndAnswersEnterAndEscape) {
  test::ensureQApplication();
  TForm2 w;
  w.setFolderLabel("Current Dir: /x/");
  w.setFrom("a.jpg");
  EXPECT_EQ(w.Label1->text(), "Rename File");
  EXPECT_EQ(w.Label2->text(), "Current Dir: /x/");
  // Edit1 shows the current name and cannot be edited; Edit2, for the new name, starts empty.
  EXPECT_TRUE(w.Edit1->isReadOnly());
  EXPECT_EQ(w.Edit1->text(), "a.jpg");
  EXPECT_TRUE(w.Edit2->text().isEmpty());
  EXPECT_EQ(w.JfButton2->toolTip(), "Accept");
  EXPECT_EQ(execPressing(w, Qt::Key_Return), QDialog::Accepted);
  TForm2 w2;
  EXPECT_EQ(execPressing(w2, Qt::Key_Escape), QDialog::Rejected);
}

TEST(PropertiesDialog, HasFourEmptyPagesPhysicalFirst) {
  test::ensureQApplication();
  TForm19 w;
  EXPECT_EQ(w.Label1->text(), "File Properties");
  ASSERT_EQ(w.JfPageControl1->count(), 4);
  const char* tabs[] = {"Physical", "Details", "Database", "Keywords"};
  // Tab order is fixed: page i must carry tabs[i].
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.JfPageControl1->tabText(i), tabs[i]);
  EXPECT_EQ(w.JfPageControl1->currentIndex(), 0);
  EXPECT_EQ(execPressing(w, Qt::Key_Escape), QDialog::Rejected);
}

}  // namespace
}  // namespace lvx
