/*
 * Covers the main window from construction to its first activation. The constructor creates the
 * catalog file and sets the help path and cell size. The remembered or fallback folder is selected
 * only once the window is shown. The tests also cover a damaged settings file, the splash window
 * with its wait cursor, and window placement that is saved on destruction and restored at the
 * first show. Settings are written into the sandboxed program folder before makeForm, so the
 * constructor reads them.
 */
#include "app/main_layout.h"
#include "main_window_fixture.h"

#include "catalog/catalog_table.h"
#include "platform/fs.h"
#include "support/scoped_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;

// Width and height are given different values to show that each one is read from its own key.
TEST_F(MainWindowTest, StartUpCreatesTheCatalogAndSetsHelpFileAndCellSize) {
  prepareSettings([](settings::SettingsStore& s) {
    settings::write(s, keys::ThumbNailWidth, 120);
    settings::write(s, keys::ThumbNailHeight, 95);
  });
  auto form = makeForm();
  EXPECT_TRUE(fileExists(programFolder + QLatin1String(catalog::CatalogTable::kFileName)));
  EXPECT_EQ(form->HelpFile, programFolder + "lumivex.hlp");
  EXPECT_EQ(form->ImageEnMView1->thumbWidth(), 120);
  EXPECT_EQ(form->ImageEnMView1->thumbHeight(), 95);
  EXPECT_EQ(form->windowTitle(), "Lumivex");
  EXPECT_EQ(Form1, form.get());
  EXPECT_TRUE(modals.boxes().empty());
}

TEST_F(MainWindowTest, RememberedFolderIsSelectedAndLoadedDuringStartUp) {
  const QString pictures = sandbox.mkdir(QStringLiteral("pics/holiday"));
  prepareSettings([&](settings::SettingsStore& s) { settings::write(s, keys::LastDir, pictures); });
  auto form = makeForm();
  // Not inside the constructor: the window comes up first.
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), QString());
  form->show();
  // An empty folder shows "0 Files" and "0.00 MB" in status panels 1 and 2; panel 1 reaching that
  // text marks the end of the load.
  ASSERT_TRUE(waitFor([&] { return form->JfStatusBar1->panelText(1) == "0 Files"; }));
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), pictures);
  EXPECT_EQ(form->JfStatusBar1->panelText(2), "0.00 MB");
}

TEST_F(MainWindowTest, TheRememberedFolderLoadsWhileTheWindowIsUpAndCanBeLeft) {
  const QString slow = sandbox.mkdir(QStringLiteral("pics/slow"));
  const QString other = sandbox.mkdir(QStringLiteral("pics/other"));
  // Forty 300 x 200 pictures make the load long enough for the timer below to step in before every
  // cell is in. The names are zero-padded to two digits, p00 to p39.
  for (int i = 0; i < 40; ++i) {
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(QColor(i * 5, 100, 150));
    ASSERT_TRUE(img.save(slow + QStringLiteral("p%1.png").arg(i, 2, 10, QChar('0'))));
  }
  prepareSettings([&](settings::SettingsStore& s) { settings::write(s, keys::LastDir, slow); });
  auto form = makeForm();
  bool visibleDuringLoad = false;
  int cellsWhenPicked = -1;
  // The user picks another folder as soon as the first cells are in.
  QTimer user;
  // A 1 ms timer stands in for the user. Once cellsWhenPicked is no longer negative the timer
  // stops acting, so it picks only once, on the first tick that sees at least three cells.
  user.setInterval(1);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (form->ImageEnMView1->imageCount() < 3 || cellsWhenPicked >= 0) return;
    visibleDuringLoad = form->isVisible();
    cellsWhenPicked = form->ImageEnMView1->imageCount();
    form->JamShellTree1->selectFolder(other);
  });
  user.start();
  form->show();
  ASSERT_TRUE(waitFor([&] { return form->JamShellTree1->selectedFolder() == other &&
                                   form->JfStatusBar1->panelText(1) == "0 Files"; }, 20000));
  EXPECT_TRUE(visibleDuringLoad);
  // Fewer than 40 cells shows the load was left part way rather than finished before the pick; the
  // grid then ends empty and LastDir names the new folder.
  EXPECT_LT(cellsWhenPicked, 40);
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 0);
  EXPECT_EQ(settings::read(form->Settings, keys::LastDir), other);
}

TEST_F(MainWindowTest, BlankOrMissingLastDirShowsThePicturesFolderElseHome) {
  const QString home = sandbox.mkdir(QStringLiteral("home"));
  const QString pictures = sandbox.mkdir(QStringLiteral("home/Pictures"));
  test::ScopedEnv env;
  // HOME points into the sandbox and XDG_CONFIG_HOME is unset, so the fallback folders are looked
  // for under the sandboxed home.
  env.set("HOME", home.toUtf8()).set("XDG_CONFIG_HOME", std::nullopt);
  // Four passes: LastDir missing or set to BLANK, each with and without a Pictures folder.
  // Pictures is chosen when it exists, otherwise home.
  for (bool writeBlank : {false, true}) {
    for (bool picturesThere : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (writeBlank ? "LastDir BLANK" : "LastDir missing")
                                        << (picturesThere ? ", Pictures" : ", no Pictures"));
      if (!picturesThere) QDir(pictures).removeRecursively();
      if (writeBlank)
        prepareSettings([](settings::SettingsStore& s) { settings::write(s, keys::LastDir, QStringLiteral("BLANK")); });
      auto form = makeForm();
      EXPECT_EQ(form->JamShellTree1->selectedFolder(), QString());  // not before the window is up
      form->show();
      const QString expected = picturesThere ? pictures : home;
      EXPECT_TRUE(waitFor([&] { return form->JamShellTree1->selectedFolder() == expected; }))
          << form->JamShellTree1->selectedFolder().toStdString();
      EXPECT_TRUE(waitFor([&] { return form->JfStatusBar1->panelText(1) == "0 Files"; }));
      // Resets for the next pass: the form is destroyed, the process lists it released are
      // re-created, the settings file it wrote is removed and Pictures is made again.
      form.reset();
      processLists().create();
      QFile::remove(programFolder + "Vars.pva");
      sandbox.mkdir(QStringLiteral("home/Pictures"));
    }
  }
}

// Loading these bytes fails. One critical box is raised, a Vars.pva.bad file exists afterwards and
// defaults apply, so cells are 100 wide and no folder is selected.
TEST_F(MainWindowTest, DamagedSettingsFileIsReportedOnceAndDefaultsApply) {
  QFile f(programFolder + "Vars.pva");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is not a settings file");
  f.close();
  auto form = makeForm();
  ASSERT_EQ(modals.boxes().size(), 1u);
  EXPECT_EQ(modals.boxes()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(modals.boxes()[0].text.isEmpty());
  EXPECT_TRUE(fileExists(programFolder + "Vars.pva.bad"));
  EXPECT_EQ(form->ImageEnMView1->thumbWidth(), 100);
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), QString());
}

TEST_F(MainWindowTest, SplashIsUpDuringStartUpAndGoesAtFirstActivation) {
  auto form = makeForm();
  QPointer<TForm17> splash = form->splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), QSize(327, 84));
  EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
  const QPoint offCentre =
      splash->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
  // The splash must be centred on the primary screen's available area to within one pixel, which
  // allows for rounding when halving the sizes.
  EXPECT_LE(offCentre.manhattanLength(), 1);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  form->show();
  form->activateWindow();
  // A QPointer turns null once the splash is deleted. The wait ends when the after-load step has
  // run and the splash is gone, and by then the wait cursor has been removed.
  ASSERT_TRUE(waitFor([&] { return form->afterLoadedDone() && splash.isNull(); }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, WindowPlacementIsSavedAndRestoredAtFirstShow) {
  {
    // This form is never shown; it is destroyed at the end of the block, which writes its
    // placement under the TForm1/ keys.
    auto form = makeForm();
    form->resize(640, 480);
  }
  processLists().create();
  settings::SettingsStore saved;
  QString error;
  ASSERT_TRUE(settings::SettingsFile::load(saved, programFolder, &error));
  for (const char* key : {"Left", "Top", "Width", "Height", "State"})
    EXPECT_TRUE(saved.exists(QStringLiteral("TForm1/") + key)) << key;
  EXPECT_EQ(saved.readInteger("TForm1/Width", 0), 640);
  EXPECT_EQ(saved.readInteger("TForm1/Height", 0), 480);

  auto form = makeForm();
  // The saved placement is applied at the first show, not in the constructor, so before then the
  // window keeps its design size.
  EXPECT_EQ(form->size(), kDesignClientSize);  // until it is shown
  form->show();
  EXPECT_EQ(form->size(), QSize(640, 480));
}

}  // namespace
}  // namespace lvx::app
