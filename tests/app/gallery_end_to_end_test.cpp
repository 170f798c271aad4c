// Html ▸ Create Html Pages through the real main window: F6 on the window,
// the wizard answered as a user would (Browse for the output folder, a title,
// Ok), the real progress dialog, and the finished gallery checked on disk.

#include "app/Unit1.h"
#include "browser/ui/Unit11.h"
#include "gallery/ui/Unit7.h"
#include "gallery/ui/Unit8.h"
#include "platform/settings/settings_keys.h"
#include "support/link_checker.h"
#include "support/modal_script.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

// How a key press reaches the shortcut map of the window system (the same
// call a real key press makes; exported by Qt GUI).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace lvx::app {
namespace {

// Catches what would go to the desktop's web browser.
class BrowserCatcher : public QObject {
  Q_OBJECT
 public:
  BrowserCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~BrowserCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  Q_INVOKABLE void open(const QUrl& url) { urls << url; }
  QList<QUrl> urls;
};

void clickLater(QAbstractButton* b) { QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection); }

class GalleryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!processLists().alive()) processLists().create();
    programFolder = box.mkdir("prog");
    source = box.mkdir("pics/Trip");
    site = box.mkdir("site");
    const QByteArray jpg = test::encodeWithQt(test::makePicture(640, 480), "jpg", 85);
    const QByteArray png = test::encodeWithQt(test::makePicture(300, 400), "png");
    box.write("pics/Trip/a.jpg", jpg);
    box.write("pics/Trip/b.png", png);
    box.write("pics/Trip/Beach/c.jpg", jpg);
    // A dialog nobody expected must not hang the test.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        unexpected << modal->windowTitle();
        modal->close();
      }
    });
    watchdog.start(60000);
  }

  std::unique_ptr<TForm1> shownForm() {
    auto form = std::make_unique<TForm1>(programFolder);
    form->show();
    QApplication::setActiveWindow(form.get());
    form->activateWindow();
    form->JamShellTree1->selectFolder(source);
    return form;
  }

  test::Sandbox box;
  QString programFolder, source, site;
  QTimer watchdog;
  QStringList unexpected;
};

TEST_F(GalleryEndToEnd, F6MakesTheGalleryOfTheSelectedFolderAndOpensIt) {
  auto form = shownForm();
  BrowserCatcher browser;
  test::ModalScript script;
  script.then<gallery::TForm7>([](gallery::TForm7* w) { clickLater(w->JfBitBtn5); });  // Browse
  script.then<gallery::TForm8>([this](gallery::TForm8* b) {
    b->setFolder(site);
    clickLater(b->OkButton);
  });
  script.then<gallery::TForm7>([](gallery::TForm7* w) {
    w->JfComboBox2->setEditText(QStringLiteral("Our Trip"));
    clickLater(w->JfBitBtn2);  // Ok
  });

  ASSERT_TRUE(qt_sendShortcutOverrideEvent(form->JamShellTree1, 0, Qt::Key_F6, Qt::NoModifier, QString(), false, 1));
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();

  // The wizard's answers are stored; the gallery is complete and linked up.
  EXPECT_EQ(settings::read(form->Settings, settings::keys::HtmlOutputDir), site);
  EXPECT_EQ(settings::read(form->Settings, settings::keys::BrowseDir), site);
  for (const char* f : {"Index.htm", "Trip0.htm", "TripBeach0.htm", "Trip/a.htm", "Trip/b.htm", "Trip/Beach/c.htm",
                        "Trip/a.jpg", "Trip/Beach/c.jpg"})
    EXPECT_TRUE(QFile::exists(site + f)) << f;
  EXPECT_EQ(QImage(site + "Trip/thmbimage/thmb_a.jpg").size(), QSize(100, 75));
  EXPECT_EQ(QImage(site + "Trip/thmbimage/thmb_b.jpg").size(), QSize(75, 100));
  QFile index(site + "Index.htm");
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  EXPECT_TRUE(index.readAll().contains("<TITLE>Our Trip</TITLE>"));
  const test::LinkReport links = test::checkLinks(site);
  EXPECT_EQ(links.pages, 6);
  EXPECT_TRUE(links.broken.isEmpty()) << links.broken.join('\n').toStdString();

  // The progress dialog is gone and the directory page went to the browser.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<TForm11*>(w)) {
      EXPECT_TRUE(!d->isVisible() || d->isClosed());
    }
  ASSERT_EQ(browser.urls.size(), 1);
  EXPECT_EQ(browser.urls[0], QUrl::fromLocalFile(site + "Index.htm"));
}

TEST_F(GalleryEndToEnd, ToolButtonOpensTheWizardAndCancelWritesNothing) {
  auto form = shownForm();
  BrowserCatcher browser;
  test::ModalScript script;
  script.then<gallery::TForm7>([](gallery::TForm7* w) { clickLater(w->JfBitBtn1); });  // Cancel
  form->JfSpeedButton9->click();
  EXPECT_TRUE(script.done());
  EXPECT_FALSE(form->Settings.exists(settings::keys::HtmlOutputDir.path));
  EXPECT_FALSE(QFile::exists(source + "Index.htm"));
  EXPECT_TRUE(browser.urls.isEmpty());
}

TEST_F(GalleryEndToEnd, F6AsksBeforeReplacingTheUsersOwnFilesInTheDefaultOutputFolder) {
  box.write("pics/Trip/Index.htm", "the user's own index");
  auto form = shownForm();
  BrowserCatcher browser;
  QStringList asked;
  const auto answer = [&asked](const char* button) {
    return [&asked, button](QMessageBox* box) {
      asked << box->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QLatin1String(button)) clickLater(b);
    };
  };
  // The output folder is left as offered: the selected folder itself.
  const auto okWizard = [](gallery::TForm7* w) { clickLater(w->JfBitBtn2); };
  {
    test::ModalScript script;
    script.then<gallery::TForm7>(okWizard);
    script.then<QMessageBox>(answer("Cancel"));
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(form->JamShellTree1, 0, Qt::Key_F6, Qt::NoModifier, QString(), false, 1));
    EXPECT_TRUE(script.done());
  }
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], "1 files in the output folder are not from an earlier gallery and would be replaced.\nIndex.htm");
  QFile index(source + "Index.htm");
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  EXPECT_EQ(index.readAll(), "the user's own index");
  index.close();
  EXPECT_FALSE(QFile::exists(source + "0.htm"));
  EXPECT_TRUE(browser.urls.isEmpty());

  QApplication::setActiveWindow(form.get());  // back from the closed boxes
  {
    test::ModalScript script;
    script.then<gallery::TForm7>(okWizard);
    script.then<QMessageBox>(answer("Replace"));
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(form->JamShellTree1, 0, Qt::Key_F6, Qt::NoModifier, QString(), false, 1));
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(asked.size(), 2);
  // The gallery lies beside the pictures: no copy of them below the folder.
  for (const char* f : {"Index.htm", "0.htm", "Beach0.htm", "a.htm", "thmbimage/thmb_a.jpg", "Beach/c.htm"})
    EXPECT_TRUE(QFile::exists(source + f)) << f;
  EXPECT_FALSE(QFile::exists(source + "Trip"));
  EXPECT_TRUE(test::checkLinks(source).broken.isEmpty());
  EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
  ASSERT_EQ(browser.urls.size(), 1);
}

}  // namespace
}  // namespace lvx::app

#include "gallery_end_to_end_test.moc"
