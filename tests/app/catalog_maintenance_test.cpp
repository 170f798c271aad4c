// Thumbnails ▸ Scan Directory and ▸ Remove Orphans through the real main
// window: the menu items, Escape typed into the window, and the progress
// dialog's Cancel button.

#include "main_window_fixture.h"
#include "browser/ui/Unit11.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

// Runs `f` inside the next message-serving call.
void inNextServing(QObject* context, std::function<void()> f) {
  // Queued, so the call waits for the event loop; trigger() returns only when the command is done,
  // so the loop that runs it is the one the command serves while it works.
  QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

// The first visible, not yet closed progress dialog among the top-level windows, or null when none
// is shown.
TForm11* shownProgressDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<TForm11*>(w);
    if (d && d->isVisible() && !d->isClosed()) return d;
  }
  return nullptr;
}

// Each test starts from a sandbox with four pictures in two year folders, one of them nested a
// level deeper.
class CatalogMaintenance : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    pics = sandbox.mkdir("pics");
    const QByteArray png = test::encodeWithQt(test::makePicture(60, 40), "png");
    // Every picture lies in a subfolder, so the pictures folder itself gives the grid nothing to
    // catalogue.
    for (const char* name : {"2001/b.png", "2001/A.png", "2002/c.png", "2002/deeper/d.png"})
      paths << sandbox.write(QString("pics/") + name, png);
    // In path order, ignoring case.
    paths = QStringList({pics + "2001/A.png", pics + "2001/b.png", pics + "2002/c.png", pics + "2002/deeper/d.png"});
  }
  // Opens the table only to count its records and closes it again, so the count leaves the table
  // closed.
  int records(TForm1& form) {
    form.EasyTable1.open();
    const int n = form.EasyTable1.recordCount();
    form.EasyTable1.close();
    return n;
  }
  QString pics;
  QStringList paths;
};

TEST_F(CatalogMaintenance, ScanDirectoryFromTheMenuCataloguesTheWholeTree) {
  auto form = makeForm();
  form->show();
  form->JamShellTree1->selectFolder(pics);
  ASSERT_EQ(records(*form), 0);  // no pictures in the folder itself

  struct Seen {
    QString panel3;
    int scanRunning = -1;
    bool hourglass = false;
  } seen;
  // The snapshot is taken while the scan is under way; after trigger() returns, the same values
  // are back to their idle state.
  inNextServing(form.get(), [&] {
    seen.panel3 = form->JfStatusBar1->panelText(3);
    seen.scanRunning = form->State.scan.ScanRunning;
    const QCursor* c = QGuiApplication::overrideCursor();
    seen.hourglass = c && c->shape() == Qt::WaitCursor;
  });
  form->JfMenuItem33->trigger();

  EXPECT_EQ(seen.panel3, "Scanning For Files ESC to Stop");
  EXPECT_EQ(seen.scanRunning, 1);
  EXPECT_TRUE(seen.hourglass);
  // All four subfolder pictures, in the order set up.
  EXPECT_EQ(*form->Lists.ScanFiles, paths);
  EXPECT_EQ(records(*form), 4);
  // Panel 3 carries the scan's hint only while it runs; it is empty again at the end.
  EXPECT_EQ(form->JfStatusBar1->panelText(3), "");
  EXPECT_EQ(form->State.scan.ScanRunning, 0);
  // Every cursor override pushed during the scan was popped again.
  EXPECT_EQ(form->ScreenCursor.depth(), 0);
}

TEST_F(CatalogMaintenance, EscapeTypedIntoTheWindowStopsTheScan) {
  auto form = makeForm();
  form->show();
  form->JamShellTree1->selectFolder(pics);
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
  // Posted before the scan starts, the Escape is delivered at the scan's first message serving, so
  // nothing is catalogued.
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));

  form->JfMenuItem33->trigger();

  EXPECT_EQ(records(*form), 0);
  EXPECT_EQ(form->JfStatusBar1->panelText(3), "");
  EXPECT_EQ(form->State.scan.ScanRunning, 0);
}

TEST_F(CatalogMaintenance, RemoveOrphansFromTheMenuUnderItsDialog) {
  auto form = makeForm();
  for (const QString& p : paths) form->BuildNewThumbNail(p);
  ASSERT_EQ(records(*form), 4);
  // Two of the four catalogued pictures become orphans.
  QFile::remove(paths[1]);
  QFile::remove(paths[2]);

  QString label, title;
  inNextServing(form.get(), [&] {
    if (TForm11* d = shownProgressDialog()) {
      label = d->Label1->text();
      title = d->windowTitle();
    }
  });
  form->JfMenuItem35->trigger();

  // Both were read from the dialog while it was shown, through the queued snapshot.
  EXPECT_EQ(title, "Creating HTML");
  EXPECT_EQ(label, "Scanning For Orphans");
  EXPECT_EQ(shownProgressDialog(), nullptr);  // closed at the end
  EXPECT_FALSE(form->EasyTable1.isOpen());
  EXPECT_EQ(records(*form), 2);
  // Runs the deletions left pending by the run before the window is destroyed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CatalogMaintenance, CancelInTheDialogStopsRemoveOrphans) {
  auto form = makeForm();
  for (const QString& p : paths) form->BuildNewThumbNail(p);
  for (const QString& p : paths) QFile::remove(p);

  // Cancel is clicked at the walk's first message serving, with all four records orphaned.
  inNextServing(form.get(), [&] {
    if (TForm11* d = shownProgressDialog()) d->JfBitBtn1->click();
  });
  form->JfMenuItem35->trigger();

  EXPECT_EQ(form->State.orphans.OrphanStop, 1);
  EXPECT_EQ(shownProgressDialog(), nullptr);
  EXPECT_FALSE(form->EasyTable1.isOpen());
  EXPECT_EQ(records(*form), 3);  // one examined before Cancel came
  ASSERT_FALSE(modals.boxes().empty());
  EXPECT_EQ(modals.boxes().back().text,
            "Remove Orphans stopped before the end of the catalog.\n1 orphaned record was removed.");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CatalogMaintenance, RemoveOrphansCutShortByABuildThumbnailMeanwhileIsToldSo) {
  auto form = makeForm();
  form->show();
  for (const QString& p : paths) form->BuildNewThumbNail(p);
  for (const QString& p : paths) QFile::remove(p);
  // A picture in a fresh folder, for which F2 builds a fifth record while the walk runs.
  const QString fresh = sandbox.mkdir("fresh");
  sandbox.write("fresh/new.png", test::encodeWithQt(test::makePicture(50, 40), "png"));
  form->JamShellTree1->selectFolder(fresh);
  ASSERT_EQ(form->ImageEnMView1->imageCount(), 1);
  form->ImageEnMView1->setSelectedImage(0);
  form->Browser->Selection.imageSelect(0);

  // F2 (Build Thumbnail) while the walk serves messages: the build closes
  // the catalog, and the walk ends there.
  inNextServing(form.get(), [&] { form->JfMenuItem3->trigger(); });
  form->JfMenuItem35->trigger();

  EXPECT_EQ(shownProgressDialog(), nullptr);
  const int removed = 5 - records(*form);  // four orphans and the new picture's record
  // Fewer than four went, because the build closed the catalog before the walk finished.
  EXPECT_LT(removed, 4);
  ASSERT_FALSE(modals.boxes().empty());
  // The count is pluralised: 1 gives "1 orphaned record was removed.", 3 gives "3 orphaned records
  // were removed.".
  EXPECT_EQ(modals.boxes().back().text,
            QStringLiteral("Remove Orphans stopped before the end of the catalog.\n%1 orphaned record%2 removed.")
                .arg(removed)
                .arg(removed == 1 ? " was" : "s were"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CatalogMaintenance, AFolderPickedDuringRemoveOrphansLetsTheWalkFinish) {
  auto form = makeForm();
  form->show();
  for (const QString& p : paths) form->BuildNewThumbNail(p);
  for (const QString& p : paths) QFile::remove(p);
  const QString fresh = sandbox.mkdir("fresh");
  sandbox.write("fresh/new.png", test::encodeWithQt(test::makePicture(50, 40), "png"));

  // A folder chosen while the walk runs loads and catalogues its one picture without ending the
  // walk.
  inNextServing(form.get(), [&] { form->JamShellTree1->selectFolder(fresh); });
  form->JfMenuItem35->trigger();

  EXPECT_EQ(form->ImageEnMView1->imageCount(), 1);
  EXPECT_EQ(records(*form), 1);  // every orphan gone; the folder's new picture catalogued
  // No box is shown, since the walk reached the end of the catalog.
  EXPECT_TRUE(modals.boxes().empty());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace lvx::app
