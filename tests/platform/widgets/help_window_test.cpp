// The help window and F1: the index's partial-key search, the context
// pop-up, help asked for from a dialog modal to the whole program, and F1's
// walk up to the window.

#include "platform/widgets/context_help.h"
#include "platform/widgets/help_window.h"

#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::FakeDesktop;
using test::FakeHelp;

const QString kShippedHelp = QStringLiteral(LVX_SOURCE_DIR "/app/lumivex.hlp");

TEST(ContextHelp, TheFocusedControlsContextOrItsNearestParentsUpToTheWindow) {
  test::ensureQApplication();
  QWidget window;
  widgets::setHelpContext(&window, 1000);
  auto* panel = new QWidget(&window);
  auto* tree = new QLabel(panel);
  widgets::setHelpContext(tree, 1001);
  auto* statusBar = new QLabel(panel);
  QWidget dialog(&window, Qt::Dialog);  // a window of its own, without contexts
  auto* field = new QLineEdit(&dialog);

  EXPECT_EQ(widgets::helpContextOf(tree), 1001);
  EXPECT_EQ(widgets::helpContextOf(statusBar), 1000);  // falls back to the window
  EXPECT_EQ(widgets::helpContextOf(field), 0);          // the question stops at its window

  FakeHelp help;
  widgets::ContextHelp f1(help);
  EXPECT_TRUE(f1.helpFor(statusBar));
  EXPECT_FALSE(f1.helpFor(field));
  EXPECT_EQ(help.calls, QStringList({"popup 1000"}));
}

struct HelpWindowTest : ::testing::Test {
  const bool appReady = (test::ensureQApplication(), true);
  test::RecordingPrompts prompts;
  FakeDesktop desktop;
  widgets::QtHelpSystem help{prompts, desktop};
};

TEST_F(HelpWindowTest, SearchWithAnEmptyKeyOpensTheIndexWithAnEmptyField) {
  help.setHelpFile(kShippedHelp);
  help.searchIndex(QString());
  widgets::HelpWindow* w = help.window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Lumivex Help");
  EXPECT_EQ(w->Tabs->currentIndex(), 1);
  EXPECT_TRUE(w->SearchEdit->text().isEmpty());
  EXPECT_EQ(w->IndexList->currentRow(), 0);
  EXPECT_GT(w->IndexList->count(), 50);

  // Typing finds the first word that starts so; Enter shows its topic.
  w->SearchEdit->setText("sli");
  emit w->SearchEdit->textEdited("sli");
  ASSERT_GE(w->IndexList->currentRow(), 0);
  EXPECT_TRUE(w->IndexList->currentItem()->text().startsWith("slide", Qt::CaseInsensitive));
  emit w->SearchEdit->returnPressed();
  EXPECT_TRUE(w->TopicView->toPlainText().contains("slide show", Qt::CaseInsensitive));

  help.showContents();
  EXPECT_EQ(w->Tabs->currentIndex(), 0);
  EXPECT_EQ(w->currentTopic(), 0);
  EXPECT_TRUE(w->TopicView->toPlainText().startsWith("Lumivex Help"));
  EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(HelpWindowTest, ContextPopupShowsTheTopicAndMissingFilesOrTopicsAreReported) {
  help.setHelpFile(kShippedHelp);
  help.contextPopup(1001, QPoint(40, 40));
  ASSERT_NE(help.popup(), nullptr);
  EXPECT_TRUE(help.popup()->isVisible());
  EXPECT_EQ(help.popup()->context(), 1001);
  EXPECT_TRUE(help.popup()->Text->text().contains("The folder tree"));
  EXPECT_EQ(help.window(), nullptr);  // a pop-up, not the help window

  help.contextPopup(4242, QPoint(40, 40));
  ASSERT_EQ(prompts.errors.size(), 1);
  EXPECT_TRUE(prompts.errors[0].contains("4242"));

  help.setHelpFile("/nonexistent/lumivex.hlp");
  help.showContents();
  ASSERT_EQ(prompts.errors.size(), 2);
  EXPECT_TRUE(prompts.errors[1].contains("/nonexistent/lumivex.hlp"));
}

// Help asked for from inside a dialog modal to the whole program (a link in
// an F1 note of the gallery wizard, say) takes input while the dialog is up,
// and stays up, a window of its own, when the dialog closes.
TEST_F(HelpWindowTest, HelpFromAProgramModalDialogTakesInputAndOutlivesIt) {
  help.setHelpFile(kShippedHelp);
  QDialog dialog;
  dialog.setWindowTitle("a dialog");
  QString typed;
  QWidget* ownerWhileUp = nullptr;
  QTimer::singleShot(0, &dialog, [&] {
    help.contextPopup(1002, QPoint(40, 40));
    if (help.popup()) emit help.popup()->Text->linkActivated(QStringLiteral("#gallery"));  // a link in the note
    help.searchIndex(QString());
    widgets::HelpWindow* w = help.window();
    if (!w) {
      ADD_FAILURE() << "no help window";
      dialog.reject();
      return;
    }
    ownerWhileUp = w->parentWidget();
    for (const char* c = "zoom"; *c; ++c) QTest::keyClick(w->windowHandle(), *c);  // as the window system delivers keys
    typed = w->SearchEdit->text();
    dialog.accept();
  });
  dialog.exec();  // modal to the whole program
  EXPECT_EQ(ownerWhileUp, &dialog);
  EXPECT_EQ(typed, "zoom");
  widgets::HelpWindow* w = help.window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->parentWidget(), nullptr);
  w->close();
}

}  // namespace
}  // namespace lvx
