// The command line, `lumivex [FOLDER | PICTURE]`, and what a start opens: the
// folder named, a picture framed and previewed in its folder, a message and
// "LastDir" for a path that names nothing; the pictures folder or home at a
// first start.

#include "app/command_line.h"
#include "main_window_fixture.h"

#include "browser/selection.h"
#include "platform/image/work_image.h"
#include "support/browser_harness.h"
#include "support/scoped_env.h"
#include "viewer/ui/Unit5.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;
using Action = CommandLine::Action;

// Each case feeds an argument list to parseCommandLine and checks the chosen action, the path kept
// and a piece of the text shown.
TEST(CommandLine, TakesOnePathAnswersHelpAndVersionAndRefusesTheRest) {
  struct Case {
    QStringList args;
    Action action;
    QString path;
    QString textHas;
  } cases[] = {
      {{"lumivex"}, Action::Run, "", ""},
      {{"lumivex", "/home/me/Pictures"}, Action::Run, "/home/me/Pictures", ""},
      {{"lumivex", "holiday.jpg"}, Action::Run, "holiday.jpg", ""},
      {{"lumivex", "--", "-dash.jpg"}, Action::Run, "-dash.jpg", ""},
      {{"lumivex", "--help"}, Action::ShowHelp, "", "[FOLDER | PICTURE]"},
      {{"lumivex", "-h"}, Action::ShowHelp, "", "--version"},
      {{"lumivex", "--version"}, Action::ShowVersion, "", "Lumivex " LVX_PROJECT_VERSION "\n"},
      {{"lumivex", "-v"}, Action::ShowVersion, "", "Lumivex " LVX_PROJECT_VERSION},
      {{"lumivex", "one", "two"}, Action::Fail, "", "one folder or picture"},
      {{"lumivex", "--bogus"}, Action::Fail, "", "bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.path, c.path);
    // An empty textHas checks nothing, since any QString contains the empty string; only help,
    // version and failures carry text to match.
    EXPECT_TRUE(line.text.contains(c.textHas)) << line.text.toStdString();
  }
  // Help, the version and two paths are answered before the window system
  // starts; an unknown option may be the window system's own.
  struct Early {
    // Help or version anywhere, or two paths, answer early; no argument, one path, an unknown
    // option or anything after "--" waits for the window system.
    QStringList args;
    bool early;
  } early[] = {
      {{"lumivex", "--help"}, true},
      {{"lumivex", "pics", "-v"}, true},
      {{"lumivex", "one", "two"}, true},
      {{"lumivex"}, false},
      {{"lumivex", "pics"}, false},
      {{"lumivex", "-platform", "offscreen", "pics"}, false},
      {{"lumivex", "--bogus"}, false},
      {{"lumivex", "--", "--help"}, false},  // after "--", a path
  };
  for (const Early& e : early) {
    SCOPED_TRACE(e.args.join(' ').toStdString());
    EXPECT_EQ(answerableWithoutDisplay(e.args), e.early);
  }
}

// startTarget resolves a path against the given working folder: a folder gives itself, a file
// gives its folder and itself, and a missing path gives only a message.
TEST(CommandLine, AFolderOpensItselfAFileItsFolderAndAMissingPathIsTold) {
  test::Sandbox box;
  const QString pictures = box.mkdir("my pictures");
  const QString picture = box.write("my pictures/beach.jpg", "not decoded here");
  struct Case {
    QString path;
    QString folder, picture;
    bool told;
  } cases[] = {
      {"", "", "", false},
      {pictures, pictures, "", false},
      {box.path() + "my pictures", pictures, "", false},
      {"my pictures", pictures, "", false},  // relative to the working folder
      {"./my pictures/../my pictures/beach.jpg", pictures, picture, false},
      {picture, pictures, picture, false},
      {box.path() + "my pictures/gone.jpg", "", "", true},
      {"nowhere", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const StartTarget t = startTarget(c.path, box.path());
    EXPECT_EQ(t.folder, c.folder);
    EXPECT_EQ(t.picture, c.picture);
    EXPECT_EQ(!t.message.isEmpty(), c.told);
    if (c.told) {
      // Only the last segment is compared: "nowhere" joined to the sandbox path cleans to a path
      // ending in "nowhere"; the absolute case ends in "gone.jpg" whatever is joined before it.
      EXPECT_TRUE(t.message.contains(QDir::cleanPath(box.path() + c.path).section('/', -1)));
    }
  }
}

// firstStartFolder takes the pictures folder when it exists, else home; called with no arguments
// it finds both from the environment.
TEST(CommandLine, AFirstStartShowsThePicturesFolderElseHome) {
  test::Sandbox box;
  const QString home = box.mkdir("home");
  const QString pictures = box.mkdir("home/Bilder");
  EXPECT_EQ(firstStartFolder(pictures, home), pictures);
  EXPECT_EQ(firstStartFolder(box.file("home/Pictures"), home), home);  // not there
  EXPECT_EQ(firstStartFolder(QString(), box.file("home")), home);

  // The XDG user folders name the pictures folder.
  test::ScopedEnv env;
  // HOME points into the sandbox and XDG_CONFIG_HOME is removed, so the pictures folder is looked
  // up in the user-dirs file written below under home/.config.
  env.set("HOME", box.file("home").toUtf8()).set("XDG_CONFIG_HOME", std::nullopt);
  box.write("home/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(firstStartFolder(), pictures);
  QDir(pictures).removeRecursively();
  // Once the named folder is gone, home is taken instead.
  EXPECT_EQ(firstStartFolder(), home);
}

// --- through the main window ---------------------------------------------------------

class StartTargetTest : public MainWindowTest {
 protected:
  // Six pictures p0 to p5, 60 to 110 pixels wide, in their own folder, and LastDir naming another
  // folder so the two can be told apart.
  void SetUp() override {
    MainWindowTest::SetUp();
    remembered = sandbox.mkdir(QStringLiteral("remembered"));
    pictures = sandbox.mkdir(QStringLiteral("pics"));
    for (int i = 0; i < 6; ++i) {
      image::WorkImage w;
      w.setImage(test::makePicture(60 + 10 * i, 40));
      const QString path = pictures + QStringLiteral("p%1.png").arg(i);
      ASSERT_TRUE(w.saveToFile(path).ok);
      paths << path;
    }
    prepareSettings([&](settings::SettingsStore& s) { settings::write(s, keys::LastDir, remembered); });
  }

  // The target is handed over before show(), with a relative argument resolved against the
  // sandbox.
  std::unique_ptr<TForm1> startWith(const QString& argument) {
    auto form = makeForm();
    form->openAtStart(startTarget(argument, sandbox.path()));
    form->show();
    return form;
  }

  QString remembered, pictures;
  QStringList paths;
};

TEST_F(StartTargetTest, AFolderOpensInsteadOfTheRememberedOne) {
  auto form = startWith(pictures);
  // The folder loads while messages are served, so the test waits until panel 1 counts all six.
  ASSERT_TRUE(waitFor([&] { return form->JfStatusBar1->panelText(1) == "6 Files"; }));
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), pictures);
  // A folder argument frames no picture.
  EXPECT_EQ(form->ImageEnMView1->selectedImage(), -1);
  // The opened folder replaces LastDir.
  EXPECT_EQ(settings::read(form->Settings, keys::LastDir), pictures);
  EXPECT_TRUE(modals.boxes().empty());
}

TEST_F(StartTargetTest, APictureOpensItsFolderFramedAndPreviewed) {
  auto form = startWith(QStringLiteral("pics/p4.png"));
  ASSERT_TRUE(waitFor([&] { return form->ImageEnMView1->selectedImage() == 4; }));
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), pictures);
  EXPECT_EQ(form->Browser->Shown.selectedPath(), paths[4]);
  EXPECT_EQ(form->JfStatusBar1->panelText(3), paths[4]);
  // p4 is 60 + 10 × 4 = 100 pixels wide, so the preview holds that picture.
  EXPECT_EQ(form->ImageEnView1->image().size(), QSize(100, 40));
  // The load goes on to the end; the frame stays where it was put.
  ASSERT_TRUE(waitFor([&] { return form->ImageEnMView1->imageCount() == 6; }));
  // The short wait after the load lets the test see that the frame does not move later.
  QTest::qWait(100);
  EXPECT_EQ(form->ImageEnMView1->selectedImage(), 4);
  EXPECT_TRUE(modals.boxes().empty());
}

TEST_F(StartTargetTest, AMissingPathIsToldAndTheRememberedFolderOpens) {
  auto form = startWith(QStringLiteral("pics/gone.png"));
  ASSERT_TRUE(waitFor([&] { return form->JamShellTree1->selectedFolder() == remembered; }));
  ASSERT_EQ(modals.boxes().size(), 1u);
  // The message names the full resolved path, not the argument as typed.
  EXPECT_TRUE(modals.boxes()[0].text.contains(pictures + "gone.png")) << modals.boxes()[0].text.toStdString();
  EXPECT_EQ(form->ImageEnMView1->selectedImage(), -1);
}

TEST_F(StartTargetTest, APictureTheGridDoesNotListOpensInTheViewerOverItsFolder) {
  image::WorkImage w;
  w.setImage(test::makePicture(70, 50));
  // A Targa picture under a name the grid does not look for.
  const QString tga = pictures + QStringLiteral("scan.targa");
  ASSERT_TRUE(w.saveToFile(pictures + QStringLiteral("scan.tga")).ok);
  ASSERT_TRUE(QFile::rename(pictures + QStringLiteral("scan.tga"), tga));
  QString viewed;
  // Only the viewer window is answered: its file name is kept and Escape closes it.
  modals.answer = [&](QWidget* modal) {
    auto* viewer = qobject_cast<viewer::TForm5*>(modal);
    if (!viewer) return false;
    viewed = viewer->Doc.ViewFileName;
    QTest::keyClick(viewer->ImageEnView1, Qt::Key_Escape);
    return true;
  };
  auto form = startWith(tga);
  ASSERT_TRUE(waitFor([&] { return !viewed.isEmpty(); }));
  EXPECT_EQ(viewed, tga);
  EXPECT_EQ(form->JamShellTree1->selectedFolder(), pictures);
  // The grid still lists six pictures, without the Targa one.
  EXPECT_EQ(form->JfStatusBar1->panelText(1), "6 Files");
}

// --- the frame's wait, with the folder load's message serving scripted -------------------

struct Framing : test::BrowserHarness {
  // The harness's parts joined into a selection preview, and a frame that waits on it.
  SelectionPreview selection{shown, grid, preview, status, settings, state.scan};
  PictureToFrame frame{shown, selection};
  QStringList paths;
  int cellsWhenDone = -1;

  Framing() {
    // Five pictures f0 to f4, 50 to 90 pixels wide.
    for (int i = 0; i < 5; ++i) paths << addPicture(QStringLiteral("f%1.png").arg(i), 50 + 10 * i, 30);
  }
  // Looks for the picture at every message-serving call of the load, as the
  // window's timer does.
  void pollDuringTheLoad(std::function<void()> user = {}) {
    // Registers the callback on each of the pump's first 200 serving calls; cellsWhenDone records
    // the grid's cell count at the call where poll() first succeeds.
    for (int call = 1; call <= 200; ++call)
      pump.at(call, [this, user] {
        if (user) user();
        if (frame.waiting() && frame.poll()) cellsWhenDone = grid.imageCount();
      });
  }
};

TEST(PictureToFrame, FramesAndPreviewsThePictureAsSoonAsItsCellIsShown) {
  Framing f;
  f.frame.start(f.paths[2]);
  EXPECT_FALSE(f.frame.poll());  // its folder is not shown yet
  f.pollDuringTheLoad();
  // Selecting the folder runs the load, and with it the scripted serving calls.
  f.select(f.pictures);
  // Picture 2 needs three cells shown, so success comes at 3 or 4 cells, before all five are in.
  EXPECT_GE(f.cellsWhenDone, 3);
  EXPECT_LT(f.cellsWhenDone, 5);  // before the load ended
  EXPECT_EQ(f.grid.selectedImage(), 2);
  EXPECT_EQ(f.status.panelText(3), f.paths[2]);
  EXPECT_FALSE(f.preview.img.isNull());
  // An empty result means the picture was framed.
  EXPECT_EQ(f.frame.finish(), QString());
}

TEST(PictureToFrame, TheUsersOwnChoiceEndsTheWait) {
  {
    SCOPED_TRACE("the user frames another picture first");
    Framing f;
    f.frame.start(f.paths[4]);
    f.pollDuringTheLoad([&f] {
      // At the first serving with a cell and no selection, the user selects cell 0, which ends the
      // wait for picture 4.
      if (f.grid.imageCount() >= 1 && f.grid.selectedImage() < 0) {
        f.grid.selected = 0;
        f.selection.imageSelect(0);
      }
    });
    f.select(f.pictures);
    EXPECT_FALSE(f.frame.waiting());
    EXPECT_EQ(f.frame.finish(), QString());
    EXPECT_EQ(f.grid.selectedImage(), 0);
  }
  {
    SCOPED_TRACE("the user selects another folder during the load");
    Framing f;
    const QString other = f.sandbox.mkdir("other");
    f.frame.start(f.paths[4]);
    // At the second serving call, nested in the load of the pictures folder, another folder is
    // selected.
    f.pump.at(2, [&f, other] { f.select(other); });
    f.select(f.pictures);
    EXPECT_EQ(f.frame.finish(), QString());
    EXPECT_FALSE(f.frame.waiting());
    // Nothing stays framed in the other folder.
    EXPECT_EQ(f.grid.selectedImage(), -1);
  }
}

TEST(PictureToFrame, APictureWithoutACellIsHandedBackWhenTheLoadEnds) {
  Framing f;
  const QString tga = f.pictures + QStringLiteral("scan.targa");  // a Targa name the grid does not look for
  ASSERT_TRUE(QFile::rename(f.addPicture(QStringLiteral("scan.tga"), 40, 30), tga));
  f.frame.start(tga);
  f.pollDuringTheLoad();
  f.select(f.pictures);
  // The load ended without a cell for the file, so the wait goes on until finish() hands the path
  // back.
  EXPECT_TRUE(f.frame.waiting());
  EXPECT_EQ(f.frame.finish(), tga);
  EXPECT_FALSE(f.frame.waiting());
  EXPECT_EQ(f.grid.selectedImage(), -1);
}

}  // namespace
}  // namespace lvx::app
