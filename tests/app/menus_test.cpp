/*
 * Checks the main window's menus, context menus and toolbar through a form built by the fixture.
 * The helper expectMenu compares a menu's title and its actions, in order, against a table of
 * expected rows, so each menu test is one table per menu. The tree test drives a real context menu
 * and checks that no message box was raised. The toolbar tests read the buttons' tooltips, icons
 * and positions, and the cell size and settings that the size buttons change.
 */
#include "main_window_fixture.h"
#include "support/context_menu.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

// One expected menu entry; for a row whose text is "-", expectMenu checks only isSeparator and
// ignores the shortcut and state fields.
struct ItemRow {
  QString text;  // "-" for a separator
  QKeySequence shortcut;
  bool enabled;
  bool visible;
};

// The count is asserted first, so indexing actions by row stays in range; a count mismatch ends
// the helper before any item is compared. SCOPED_TRACE puts the menu title and then the row's text
// into any failure message.
void expectMenu(QMenu* menu, const QString& title, const std::vector<ItemRow>& rows) {
  SCOPED_TRACE(title.toStdString());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), title);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ItemRow& r = rows[i];
    QAction* a = actions[static_cast<qsizetype>(i)];
    SCOPED_TRACE(r.text.toStdString());
    // A separator has no text or shortcut worth comparing, so the rest of the row is skipped.
    if (r.text == "-") {
      EXPECT_TRUE(a->isSeparator());
      continue;
    }
    EXPECT_EQ(a->text(), r.text);
    EXPECT_EQ(a->shortcut(), r.shortcut);
    EXPECT_EQ(a->isEnabled(), r.enabled);
    EXPECT_EQ(a->isVisible(), r.visible);
  }
}

// The top-level titles come from JfPanelMenu1's actions in order, so a renamed or reordered menu
// fails here before the submenus are compared.
TEST_F(MainWindowTest, MenuBarHoldsEveryItemWithItsShortcutAndState) {
  auto form = makeForm();
  const QList<QAction*> top = form->JfPanelMenu1->actions();
  QStringList titles;
  for (QAction* a : top) titles << a->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Thumbnails", "&Image", "&Html", "&Help"}));

  const QKeySequence none;
  expectMenu(form->JfMenuItem1, "&File",
             {{"&New Folder", none, true, true}, {"&Open", none, true, true}, {"&Exit", none, true, true}});
  expectMenu(form->JfMenuItem29, "&Edit",
             {{"&Copy To Clipboard", none, true, true}, {"&Options", none, true, true}});
  // Refresh is the one View item with a shortcut (F5); the Sort by submenu is checked on its own
  // through JfMenuItem50.
  expectMenu(form->JfMenuItem49, "&View", {{"Sort &by", none, true, true}, {"&Refresh", QKeySequence(Qt::Key_F5), true, true}});
  expectMenu(form->JfMenuItem50, "Sort &by",
             {{"&Name", none, true, true},
              {"Name with &numbers", none, true, true},
              {"&Date taken", none, true, true},
              {"&Modified", none, true, true},
              {"&Size", none, true, true},
              {"-", none, true, true},
              {"&Reversed", none, true, true}});
  // Scan System is both disabled and hidden, while Rebuild Thumbnails stays visible but disabled;
  // the enabled and visible fields tell these two states apart.
  expectMenu(form->JfMenuItem31, "&Thumbnails",
             {{"&Scan System", none, false, false},
              {"Scan &Directory", none, true, true},
              {"&Rebuild Thumbnails", none, false, true},
              {"&Remove Orphans", none, true, true}});
  expectMenu(form->JfMenuItem37, "&Image", {{"&SlideShow", QKeySequence(Qt::Key_F3), true, true}});
  expectMenu(form->JfMenuItem39, "&Html", {{"&Create Html Pages", QKeySequence(Qt::Key_F6), true, true}});
  expectMenu(form->JfMenuItem41, "&Help",
             {{"&Contents", none, true, true},
              {"&Search Help", none, true, true},
              {"-", none, true, true},
              {"&Lumivex Homepage", none, true, true},
              {"-", none, true, true},
              {"&About", none, true, true}});
}

TEST_F(MainWindowTest, GridPopUpMenuHoldsItsItems) {
  auto form = makeForm();
  const QKeySequence none;
  // A pop-up menu has no title, so the expected title is empty; Properties is listed but disabled.
  expectMenu(form->PopupMenu1, "",
             {{"Image", none, true, true},
              {"Rotate Left", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), true, true},
              {"Rotate Right", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true, true},
              {"Flip", none, true, true},
              {"Rename", QKeySequence(Qt::CTRL | Qt::Key_R), true, true},
              {"Build Thumbnail", QKeySequence(Qt::Key_F2), true, true},
              {"Copy to Clipboard", none, true, true},
              {"SlideShow", none, true, true},
              {"Properties", none, false, true},
              {"-", none, true, true},
              {"Sort &by", none, true, true}});
  expectMenu(form->JfMenuItem2, "Image", {{"Convert", none, false, true}, {"Resize", none, false, true}});
}

TEST_F(MainWindowTest, TreeContextMenuRenameEditsTheFoldersLabel) {
  const QString folder = sandbox.mkdir(QStringLiteral("pics/keep"));
  auto form = makeForm();
  form->show();
  form->JamShellTree1->selectFolder(folder);
  const QRect r = form->JamShellTree1->visualRect(form->JamShellTree1->indexOfPath(folder));
  // The folder was selected first, so the right click lands on its row's centre. The checks that
  // follow tell a carried-out rename, which puts the label into edit mode, from an entry that only
  // raised a box naming its verb.
  test::pickFromContextMenu(form->JamShellTree1, r.center(), "rename");
  EXPECT_TRUE(modals.boxes().empty());  // carried out, not a box with its verb
  EXPECT_TRUE(form->JamShellTree1->isEditingLabel());
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), folder);
}

TEST_F(MainWindowTest, ToolBarButtonsCarryTheirHintsInOrder) {
  auto form = makeForm();
  const QList<QToolButton*> buttons = form->JfPanel1->findChildren<QToolButton*>();
  QStringList hints;
  // The hints are compared in the order findChildren returns the buttons.
  for (QToolButton* b : buttons) hints << b->toolTip();
  EXPECT_EQ(hints, QStringList({"Edit Options", "Run SlideShow", "Create HTML Pages of Current Directory",
                                "Make Thumbnails Smaller", "Make Thumbnails Larger"}));
  // Each button must carry an icon; the tooltip is streamed so that a failure names the button.
  for (QToolButton* b : buttons) EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
  // A gap separates the thumbnail-size pair from the first three.
  EXPECT_GT(form->JfSpeedButton1->x() - form->JfSpeedButton9->geometry().right(),
            form->JfSpeedButton8->x() - form->JfSpeedButton7->geometry().right());
  EXPECT_EQ(form->ImageEnView1->toolTip(), "Preview Window");
}

TEST_F(MainWindowTest, ThumbnailSizeButtonsChangeTheCellsAndTheSettings) {
  auto form = makeForm();
  // From a width of 100, the default when no setting applies, one click on JfSpeedButton2 gives
  // 105, so a step is 5. Two clicks on JfSpeedButton1 then go 105, 100, 95, and the height setting
  // reads 95 as well.
  form->JfSpeedButton2->click();
  EXPECT_EQ(form->ImageEnMView1->thumbWidth(), 105);
  EXPECT_EQ(settings::read(form->Settings, settings::keys::ThumbNailWidth), 105);
  form->JfSpeedButton1->click();
  form->JfSpeedButton1->click();
  EXPECT_EQ(form->ImageEnMView1->thumbWidth(), 95);
  EXPECT_EQ(settings::read(form->Settings, settings::keys::ThumbNailHeight), 95);
}

}  // namespace
}  // namespace lvx::app
