// Help and the about box through the real main window: F1 on the folder
// tree, the Help menu's Search Help, and the about box's version and links.

#include "main_window_fixture.h"

#include "app/Unit10.h"
#include "platform/product.h"

#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

// Catches what would go to the desktop's browser and mail program.
class DesktopCatcher : public QObject {
  Q_OBJECT
 public:
  DesktopCatcher() {
    for (const char* scheme : {"https", "mailto"}) QDesktopServices::setUrlHandler(scheme, this, "open");
  }
  ~DesktopCatcher() override {
    for (const char* scheme : {"https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void open(const QUrl& url) { urls << url; }
  QList<QUrl> urls;
};

struct HelpThroughTheWindow : MainWindowTest {
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    MainWindowTest::SetUp();
    // The help file the program ships, in the program folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LVX_SOURCE_DIR "/app/lumivex.hlp"), programFolder + "lumivex.hlp"));
    form = makeForm();
    ASSERT_TRUE(showActive(*form));
  }
};

TEST_F(HelpThroughTheWindow, F1ShowsTheFocusedControlsTopicAsAPopupAndFallsBackToTheWindow) {
  form->JamShellTree1->setFocus();
  ASSERT_TRUE(waitFor([&] { return form->JamShellTree1->hasFocus(); }));
  QTest::keyClick(form->JamShellTree1, Qt::Key_F1);
  auto* popup = form->Help->popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->context(), 1001);
  EXPECT_TRUE(popup->isVisible());
  popup->close();

  // The status bar carries no context: the main window's answers.
  ASSERT_TRUE(form->ContextHelp1->helpFor(form->JfStatusBar1));
  EXPECT_EQ(form->Help->popup()->context(), 1000);
  form->Help->popup()->close();
  EXPECT_TRUE(modals.boxes().empty());  // nothing reported missing
}

TEST_F(HelpThroughTheWindow, SearchHelpOpensTheIndexWithAnEmptySearchField) {
  form->JfMenuItem43->trigger();
  auto* w = form->Help->window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Tabs->currentIndex(), 1);
  EXPECT_TRUE(w->SearchEdit->text().isEmpty());
  form->JfMenuItem42->trigger();  // Contents
  EXPECT_EQ(w->Tabs->currentIndex(), 0);
  EXPECT_EQ(w->currentTopic(), 0);
  w->close();
}

TEST_F(HelpThroughTheWindow, AboutShowsTheBuildsVersionAndItsLinksReachTheDesktop) {
  DesktopCatcher desktop;
  QString title, version;
  bool fixedSize = false;
  modals.answer = [&](QWidget* modal) {
    auto* about = qobject_cast<TForm10*>(modal);
    if (!about) return false;
    title = about->windowTitle();
    version = about->JfLabel5->text();
    fixedSize = about->minimumSize() == about->maximumSize();
    QTest::mouseClick(about->JfLabel1, Qt::LeftButton);
    QTest::mouseClick(about->JfLabel3, Qt::LeftButton);
    QTest::mouseClick(about->OkButton, Qt::LeftButton);
    return true;
  };
  form->JfMenuItem47->trigger();
  EXPECT_EQ(title, "About Lumivex");
  EXPECT_EQ(version, QStringLiteral(LVX_PROJECT_VERSION));
  EXPECT_TRUE(fixedSize);
  ASSERT_EQ(desktop.urls.size(), 2);
  EXPECT_EQ(desktop.urls[0], QUrl(QString::fromLatin1(product::kHomePage)));
  EXPECT_EQ(desktop.urls[1].toString(),
            QStringLiteral("mailto:%1?subject=Support").arg(QLatin1String(product::kSupportAddress)));

  form->JfMenuItem44->trigger();  // Help ▸ Lumivex Homepage
  ASSERT_EQ(desktop.urls.size(), 3);
  EXPECT_EQ(desktop.urls[2], QUrl(QString::fromLatin1(product::kHomePage)));
}

}  // namespace
}  // namespace lvx::app

#include "help_about_test.moc"
