#include "app/Unit1.h"

#include "app/Unit10.h"
#include "app/main_layout.h"
#include "app/tool_icons.h"
#include "app/window_placement.h"
#include "platform/fs.h"
#include "platform/settings/settings_keys.h"
#include "slideshow/ui/Unit4.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace lvx::app {

TForm1* Form1 = nullptr;

namespace {

// Without a window manager the window may never be activated; the splash
// must not outlive the start-up because of that.
constexpr int kAfterLoadedFallbackMs = 1500;
constexpr int kToolButtonSize = 26;
constexpr int kToolIconSize = 20;
constexpr int kToolGroupGap = 14;

QString placementKey(const char* name) {
  return QLatin1String(TForm1::kPlacementFolder) + QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

TForm1::TForm1(const QString& programFolder, QWidget* parent)
    : QWidget(parent), ProgramFolder(withTrailingSlash(programFolder)), Lists(processLists()), Prompts(this) {
  Form1 = this;
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(kDesignClientSize);

  buildControls();
  buildMenus();
  buildToolBar();
  DeleteWarningDialog = std::make_unique<DeleteWarning>(this);
  RenameFileDialog = std::make_unique<RenameDialog>(this);
  FilePropertiesDialog = std::make_unique<PropertiesDialog>(this);
  OrphanProgress = std::make_unique<ProgressDialog>(State.orphans, State.gallery);
  FolderWatcher1 = std::make_unique<InotifyFolderWatcher>();
  Browser = std::make_unique<BrowserCommands>(
      State, Lists, EasyTable1, ImageEnView2, Settings,
      BrowserPorts{*JamShellTree1, *ImageEnMView1, *ImageEnView1, *JfStatusBar1, *JfProgressBar1, Pump, LoopPump,
                   LoadLoopPump, Prompts, Clipboard, ScreenCursor, *DeleteWarningDialog, *RenameFileDialog,
                   *FilePropertiesDialog, *OrphanProgress, *FolderWatcher1},
      ProgramFolder);
  // Never under a modal dialog: the command that opened it works on the grid.
  Browser->Watch.mayApply = [] { return QApplication::activeModalWidget() == nullptr; };
  StartPicture = std::make_unique<PictureToFrame>(Browser->Shown, Browser->Selection);
  GalleryProgress = std::make_unique<ProgressDialog>(State.orphans, State.gallery);
  Gallery = std::make_unique<gallery::GalleryCommand>(State.gallery, Lists, Settings, Pump, Prompts, *GalleryProgress,
                                                      Desktop, this);
  connectEvents();
  FormResize();

  // Key preview: the window sees the typed characters before its controls.
  qApp->installEventFilter(this);

  // The help system; F1 anywhere in the program asks it for context help.
  Help = std::make_unique<widgets::QtHelpSystem>(Prompts, Desktop);
  HelpCommands1 = std::make_unique<help::HelpCommands>(*Help, Desktop);
  ContextHelp1 = new widgets::ContextHelp(*Help, this);
  qApp->installEventFilter(ContextHelp1);

  // The settings store comes up while the window is built, before the
  // before-loaded step reads it.
  Settings.setErrorHandler([this](const QString& text) { Prompts.showError(text); });
  QString loadError;
  if (!settings::SettingsFile::load(Settings, ProgramFolder, &loadError))
    Prompts.showError(loadError);  // told once; the store starts from its defaults

  JfCApplication1BeforeLoaded();

  // The windows that live for the whole run are made hidden after the
  // before-loaded step.
  Form3 = std::make_unique<TForm3>(State.show, this);
  Form3->hide();
  SlideShow1 = std::make_unique<slideshow::DesktopSlideShow>(State.show, Lists, Settings, *JamShellTree1, Pump, Prompts,
                                                              *Form3);
  Form13 = std::make_unique<gallery::TForm13>(Settings, this);
  Form13->hide();
  OpenImageEnDialog1 = std::make_unique<viewer::OpenPictureDialog>(this);
  Form5 = std::make_unique<viewer::TForm5>(
      Settings, Clipboard, [this](const QString& path) { UpDateThumbNail(path); }, nullptr, this);
  Form5->hide();
  Form5->setHelpCommands(HelpCommands1.get());
  SaveLog = std::make_unique<catalog::files::RunTemporaryLog>(EasyTable1.database());
  Form5->setSaveLog(SaveLog.get());
  Form5->setSequence(std::make_unique<viewer::ShownFolderSequence>(
      Browser->Shown, [this] { Browser->Selection.imageSelect(Browser->Shown.selectedIndex()); }));
  Browser->Keys.openViewer = [this](const QString& path) { Form5->open(path); };
  Turns = std::make_unique<viewer::FileTurnCommand>(Prompts, [this](const QString& path) {
    UpDateThumbNail(path);
    Browser->Selection.imageSelect(Browser->Shown.selectedIndex());
  });
  Turns->setTemporaryLog(SaveLog.get());
  Form2 = std::make_unique<TForm2>(this);
  Form2->hide();
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  qApp->removeEventFilter(ContextHelp1);
  // The children are destroyed after this object's members; none of their
  // signals may reach a handler from then on.
  const QList<QObject*> children = findChildren<QObject*>();
  for (QObject* child : children) QObject::disconnect(child, nullptr, this, nullptr);

  savePlacement();
  QString error;
  if (!settings::SettingsFile::save(Settings, ProgramFolder, &error)) Prompts.showError(error);

  delete splash_.data();
  if (cursorOverridden_) QApplication::restoreOverrideCursor();
  if (Form1 == this) Form1 = nullptr;
}

// --- construction ----------------------------------------------------------------------

void TForm1::buildControls() {
  JfPanelMenu1 = new QMenuBar(this);
  JfPanelMenu1->setObjectName(QStringLiteral("JfPanelMenu1"));
  JfPanelMenu1->setNativeMenuBar(false);

  JfPanel1 = new QWidget(this);
  JfPanel1->setObjectName(QStringLiteral("JfPanel1"));

  JfProgressBar1 = new widgets::ProgressBarControl(this);
  JfProgressBar1->setObjectName(QStringLiteral("JfProgressBar1"));

  JfPanel2 = new QWidget(this);
  JfPanel2->setObjectName(QStringLiteral("JfPanel2"));
  auto* browserLayout = new QHBoxLayout(JfPanel2);
  browserLayout->setContentsMargins(0, 0, 0, 0);
  JfSplitter2 = new QSplitter(Qt::Horizontal, JfPanel2);
  JfSplitter2->setObjectName(QStringLiteral("JfSplitter2"));
  JfSplitter2->setHandleWidth(kSplitterWidth);
  JfSplitter2->setChildrenCollapsible(false);
  browserLayout->addWidget(JfSplitter2);

  JfPanel4 = new QWidget(JfSplitter2);
  JfPanel4->setObjectName(QStringLiteral("JfPanel4"));
  auto* leftLayout = new QVBoxLayout(JfPanel4);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  JfSplitter1 = new QSplitter(Qt::Vertical, JfPanel4);
  JfSplitter1->setObjectName(QStringLiteral("JfSplitter1"));
  JfSplitter1->setChildrenCollapsible(false);
  leftLayout->addWidget(JfSplitter1);

  JamShellTree1 = new widgets::FolderTreeView(JfSplitter1);
  JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
  ImageEnView1 = new widgets::ImageView(JfSplitter1);
  ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
  ImageEnView1->setToolTip(QStringLiteral("Preview Window"));
  // A click gives the preview the focus, so F1 there explains the preview.
  ImageEnView1->setFocusPolicy(Qt::ClickFocus);
  JfSplitter1->addWidget(JamShellTree1);
  JfSplitter1->addWidget(ImageEnView1);
  JfSplitter1->setStretchFactor(0, 1);
  JfSplitter1->setStretchFactor(1, 0);

  ImageEnMView1 = new widgets::ThumbGridView(JfSplitter2);
  ImageEnMView1->setObjectName(QStringLiteral("ImageEnMView1"));
  // Context numbers of the help file.
  widgets::setHelpContext(this, 1000);
  widgets::setHelpContext(JamShellTree1, 1001);
  widgets::setHelpContext(ImageEnView1, 1011);
  widgets::setHelpContext(ImageEnMView1, 1021);
  JfSplitter2->addWidget(JfPanel4);
  JfSplitter2->addWidget(ImageEnMView1);
  JfSplitter2->setStretchFactor(0, 0);
  JfSplitter2->setStretchFactor(1, 1);

  // Last, so it lies above the browser panel where the two meet.
  JfStatusBar1 = new widgets::StatusBarPanels(this);
  JfStatusBar1->setObjectName(QStringLiteral("JfStatusBar1"));
}

void TForm1::buildMenus() {
  auto item = [this](QMenu* menu, const char* text, void (TForm1::*handler)(), QKeySequence key = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };

  JfMenuItem1 = JfPanelMenu1->addMenu(QStringLiteral("&File"));
  JfMenuItem9 = item(JfMenuItem1, "&New Folder", &TForm1::JfMenuItem9Click);
  JfMenuItem14 = item(JfMenuItem1, "&Open", &TForm1::JfMenuItem14Click);
  JfMenuItem23 = item(JfMenuItem1, "&Exit", &TForm1::JfMenuItem23Click);

  JfMenuItem29 = JfPanelMenu1->addMenu(QStringLiteral("&Edit"));
  JfMenuItem30 = item(JfMenuItem29, "&Copy To Clipboard", &TForm1::JfMenuItem30Click);
  JfMenuItem48 = item(JfMenuItem29, "&Options", &TForm1::JfMenuItem48Click);

  JfMenuItem49 = JfPanelMenu1->addMenu(QStringLiteral("&View"));
  JfMenuItem50 = JfMenuItem49->addMenu(QStringLiteral("Sort &by"));
  JfMenuItem51 = item(JfMenuItem50, "&Name", &TForm1::JfMenuItem51Click);
  JfMenuItem52 = item(JfMenuItem50, "Name with &numbers", &TForm1::JfMenuItem52Click);
  JfMenuItem53 = item(JfMenuItem50, "&Date taken", &TForm1::JfMenuItem53Click);
  JfMenuItem54 = item(JfMenuItem50, "&Modified", &TForm1::JfMenuItem54Click);
  JfMenuItem55 = item(JfMenuItem50, "&Size", &TForm1::JfMenuItem55Click);
  auto* sortKeys = new QActionGroup(JfMenuItem50);
  for (QAction* a : {JfMenuItem51, JfMenuItem52, JfMenuItem53, JfMenuItem54, JfMenuItem55}) {
    a->setCheckable(true);
    sortKeys->addAction(a);
  }
  JfMenuItem50->addSeparator();
  JfMenuItem56 = item(JfMenuItem50, "&Reversed", &TForm1::JfMenuItem56Click);
  JfMenuItem56->setCheckable(true);
  JfMenuItem57 = item(JfMenuItem49, "&Refresh", &TForm1::JfMenuItem57Click, QKeySequence(Qt::Key_F5));
  JfMenuItem57->setShortcutContext(Qt::WindowShortcut);

  JfMenuItem31 = JfPanelMenu1->addMenu(QStringLiteral("&Thumbnails"));
  JfMenuItem32 = item(JfMenuItem31, "&Scan System", &TForm1::JfMenuItem32Click);
  JfMenuItem32->setVisible(false);
  JfMenuItem32->setEnabled(false);
  JfMenuItem33 = item(JfMenuItem31, "Scan &Directory", &TForm1::JfMenuItem33Click);
  JfMenuItem34 = item(JfMenuItem31, "&Rebuild Thumbnails", &TForm1::JfMenuItem34Click);
  JfMenuItem34->setEnabled(false);
  JfMenuItem35 = item(JfMenuItem31, "&Remove Orphans", &TForm1::JfMenuItem35Click);

  JfMenuItem37 = JfPanelMenu1->addMenu(QStringLiteral("&Image"));
  JfMenuItem38 = item(JfMenuItem37, "&SlideShow", &TForm1::JfMenuItem38Click, QKeySequence(Qt::Key_F3));

  JfMenuItem39 = JfPanelMenu1->addMenu(QStringLiteral("&Html"));
  JfMenuItem40 = item(JfMenuItem39, "&Create Html Pages", &TForm1::JfMenuItem40Click, QKeySequence(Qt::Key_F6));

  JfMenuItem41 = JfPanelMenu1->addMenu(QStringLiteral("&Help"));
  JfMenuItem42 = item(JfMenuItem41, "&Contents", &TForm1::JfMenuItem42Click);
  JfMenuItem43 = item(JfMenuItem41, "&Search Help", &TForm1::JfMenuItem43Click);
  JfMenuItem41->addSeparator();
  JfMenuItem44 = item(JfMenuItem41, "&Lumivex Homepage", &TForm1::JfMenuItem44Click);
  JfMenuItem41->addSeparator();
  JfMenuItem47 = item(JfMenuItem41, "&About", &TForm1::JfMenuItem47Click);

  // The grid's pop-up menu. Its shortcuts work while the grid has the focus.
  PopupMenu1 = new QMenu(this);
  JfMenuItem2 = PopupMenu1->addMenu(QStringLiteral("Image"));
  JfMenuItem5 = item(JfMenuItem2, "Convert", &TForm1::JfMenuItem5Click);
  JfMenuItem5->setEnabled(false);
  JfMenuItem6 = item(JfMenuItem2, "Resize", &TForm1::JfMenuItem6Click);
  JfMenuItem6->setEnabled(false);
  JfMenuItem58 = item(PopupMenu1, "Rotate Left", &TForm1::JfMenuItem58Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  JfMenuItem59 =
      item(PopupMenu1, "Rotate Right", &TForm1::JfMenuItem59Click, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  JfMenuItem60 = item(PopupMenu1, "Flip", &TForm1::JfMenuItem60Click);
  JfMenuItem19 = item(PopupMenu1, "Rename", &TForm1::JfMenuItem19Click, QKeySequence(Qt::CTRL | Qt::Key_R));
  JfMenuItem3 = item(PopupMenu1, "Build Thumbnail", &TForm1::JfMenuItem3Click, QKeySequence(Qt::Key_F2));
  JfMenuItem4 = item(PopupMenu1, "Copy to Clipboard", &TForm1::JfMenuItem4Click);
  JfMenuItem7 = item(PopupMenu1, "SlideShow", &TForm1::JfMenuItem7Click);
  JfMenuItem8 = item(PopupMenu1, "Properties", &TForm1::JfMenuItem8Click);
  JfMenuItem8->setEnabled(false);
  PopupMenu1->addSeparator();
  PopupMenu1->addMenu(JfMenuItem50);
  for (QAction* a : {JfMenuItem58, JfMenuItem59, JfMenuItem19, JfMenuItem3}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ImageEnMView1->addAction(a);
  }
}

void TForm1::buildToolBar() {
  int x = 2;
  auto button = [this, &x](const char* hint, ToolIcon icon, void (TForm1::*handler)()) {
    auto* b = new QToolButton(JfPanel1);
    b->setAutoRaise(true);
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(toolIcon(icon));
    b->setIconSize(QSize(kToolIconSize, kToolIconSize));
    b->setGeometry(x, 1, kToolButtonSize, kToolButtonSize);
    b->setFocusPolicy(Qt::NoFocus);
    x += kToolButtonSize + 2;
    connect(b, &QToolButton::clicked, this, handler);
    return b;
  };
  JfSpeedButton7 = button("Edit Options", ToolIcon::Options, &TForm1::JfSpeedButton7Click);
  JfSpeedButton8 = button("Run SlideShow", ToolIcon::SlideShow, &TForm1::JfSpeedButton8Click);
  JfSpeedButton9 =
      button("Create HTML Pages of Current Directory", ToolIcon::HtmlPages, &TForm1::JfSpeedButton9Click);
  x += kToolGroupGap;
  JfSpeedButton1 = button("Make Thumbnails Smaller", ToolIcon::Smaller, &TForm1::JfSpeedButton1Click);
  JfSpeedButton2 = button("Make Thumbnails Larger", ToolIcon::Larger, &TForm1::JfSpeedButton2Click);
}

void TForm1::connectEvents() {
  using widgets::FolderTreeView;
  using widgets::ThumbGridView;
  connect(JamShellTree1, &FolderTreeView::selectionChanging, this, &TForm1::JamShellTree1Changing);
  connect(JamShellTree1, &FolderTreeView::selectionChanged, this, &TForm1::JamShellTree1Change);
  connect(JamShellTree1, &FolderTreeView::contextMenuSelect, this, &TForm1::JamShellTree1ContextMenuSelect);
  connect(ImageEnMView1, &ThumbGridView::imageSelect, this, &TForm1::ImageEnMView1ImageSelect);
  connect(ImageEnMView1, &ThumbGridView::imageDraw, this, &TForm1::ImageEnMView1ImageDraw);
  connect(ImageEnMView1, &ThumbGridView::gridMouseMove, this, &TForm1::ImageEnMView1MouseMove);
  connect(ImageEnMView1, &ThumbGridView::gridKeyDown, this, &TForm1::ImageEnMView1KeyDown);
  connect(ImageEnMView1, &ThumbGridView::gridDoubleClick, this, &TForm1::ImageEnMView1DblClick);
  connect(ImageEnMView1, &ThumbGridView::imageHint, this, &TForm1::ImageEnMView1ImageHint);
  connect(ImageEnMView1, &ThumbGridView::contextMenuRequested, this,
          [this](const QPoint& globalPos) { PopupMenu1->popup(globalPos); });
}

// --- start-up --------------------------------------------------------------------------------

void TForm1::JfCApplication1BeforeLoaded() {
  const QString importError = catalog::openCatalogAtStartup(EasyTable1, ProgramFolder);
  if (!importError.isEmpty()) Prompts.showMessage(importError);

  splash_ = new TForm17;
  splash_->showSplash();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  cursorOverridden_ = true;

  HelpFile = ProgramFolder + QLatin1String(kHelpFileName);
  Help->setHelpFile(HelpFile);

  ImageEnMView1->setThumbSize(settings::read(Settings, settings::keys::ThumbNailWidth),
                              settings::read(Settings, settings::keys::ThumbNailHeight));
  Browser->Order.restore();
  showSortOrder();

  // The remembered folder is selected (and so loaded) once the window is up,
  // from the message loop: the user sees its cells arrive and can pick
  // another folder or close meanwhile. A first start (no "LastDir") shows
  // the user's pictures folder, else home.
  const QString lastDir = settings::read(Settings, settings::keys::LastDir);
  rememberedFolder_ = lastDir != QLatin1String(settings::keys::LastDir.def) ? lastDir : firstStartFolder();
}

void TForm1::openAtStart(const StartTarget& target) {
  if (!target.message.isEmpty()) {
    startMessage_ = target.message;
    return;
  }
  if (target.folder.isEmpty()) return;
  rememberedFolder_ = target.folder;
  if (!target.picture.isEmpty()) StartPicture->start(target.picture);
}

void TForm1::selectRememberedFolder() {
  if (!startMessage_.isEmpty()) Prompts.showMessage(std::exchange(startMessage_, QString()));
  const QString folder = std::exchange(rememberedFolder_, QString());
  // Not once the user has picked a folder, nor after the close event.
  if (folder.isEmpty() || !Lists.alive() || !JamShellTree1->selectedFolder().isEmpty()) return;
  // The command line's picture is framed as soon as the load shows its cell.
  QTimer framer;
  framer.setInterval(50);
  connect(&framer, &QTimer::timeout, this, [this, &framer] {
    if (StartPicture->poll()) framer.stop();
  });
  if (StartPicture->waiting()) framer.start();
  JamShellTree1->selectFolder(folder);  // raises the change events: the folder loads
  // A picture of a type the grid does not list opens in the viewer.
  if (const QString unshown = StartPicture->finish(); !unshown.isEmpty() && Form5) Form5->open(unshown);
}

void TForm1::JfCApplication1AfterLoaded() {
  if (afterLoaded_) return;
  afterLoaded_ = true;
  if (splash_) splash_->close();
  if (cursorOverridden_) {
    QApplication::restoreOverrideCursor();
    cursorOverridden_ = false;
  }
}

void TForm1::scheduleAfterLoaded(int delayMs) {
  if (afterLoaded_) return;
  QTimer::singleShot(delayMs, this, &TForm1::JfCApplication1AfterLoaded);
}

void TForm1::FormActivate() {
  // Nothing to choose here: our codecs need no process-wide settings when the
  // window becomes active.
}

bool TForm1::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    FormActivate();
    if (!afterLoadedScheduled_) {
      afterLoadedScheduled_ = true;
      scheduleAfterLoaded(0);  // once the queue has been served
    }
  }
  return QWidget::event(e);
}

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  scheduleAfterLoaded(kAfterLoadedFallbackMs);
  if (!rememberedFolder_.isEmpty() || !startMessage_.isEmpty())
    QTimer::singleShot(0, this, &TForm1::selectRememberedFolder);
}

// --- layout ------------------------------------------------------------------------------------

void TForm1::FormResize() {
  const MainLayout l = formLayout(size(), JfStatusBar1->height());
  JfPanelMenu1->setGeometry(l.menuBar);
  JfPanel1->setGeometry(l.toolBar);
  JfProgressBar1->setGeometry(l.progressBar);
  JfPanel2->setGeometry(l.browser);
  JfStatusBar1->setGeometry(l.statusBar);
  if (!splittersPlaced_ && l.browser.width() > kLeftPanelWidth && l.leftPanelHeight > kPreviewHeight) {
    splittersPlaced_ = true;
    JfSplitter2->setSizes({kLeftPanelWidth, l.browser.width() - kLeftPanelWidth - kSplitterWidth});
    JfSplitter1->setSizes({l.leftPanelHeight - kPreviewHeight - JfSplitter1->handleWidth(), kPreviewHeight});
  }
  // NOTE: no messages are served here: doing so inside a resize handler would
  // re-enter the layout.
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FormResize();
}

// --- placement ---------------------------------------------------------------------------------

// The placement is restored before the window first reaches the screen: a
// position given then is the frame's, which the window manager honours, while
// a move of a window already shown lands before its frame is known.
void TForm1::setVisible(bool visible) {
  if (visible && !placed_) {
    placed_ = true;
    restorePlacement();
  }
  QWidget::setVisible(visible);
}

void TForm1::restorePlacement() {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  if (!Settings.exists(placementKey("Width"))) {
    // A first start: most of the screen, centred; the layout rule follows the size.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
      setGeometry(firstStartGeometry(primary->availableGeometry(), kDesignClientSize));
    return;
  }
  const int left = Settings.readInteger(placementKey("Left"), x());
  const int top = Settings.readInteger(placementKey("Top"), y());
  int width = Settings.readInteger(placementKey("Width"), kDesignClientSize.width());
  int height = Settings.readInteger(placementKey("Height"), kDesignClientSize.height());
  const int state = Settings.readInteger(placementKey("State"), 0);
  if (width <= 0 || height <= 0) {
    width = kDesignClientSize.width();
    height = kDesignClientSize.height();
  }
  // Back onto a screen when the one it was on is gone.
  const QRect placed = keepOnScreens(QRect(left, top, width, height), screens, kFrameAllowance);
  resize(placed.size());
  move(placed.topLeft());  // the frame's position
  if (state == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

QRect TForm1::framePlacement() const {
  if (!isMaximized()) return QRect(frameGeometry().topLeft(), size());
  // The normal geometry is the client's; its frame lies around it as now.
  const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
  const QRect normal = normalGeometry();
  return QRect(normal.topLeft() - frameOffset, normal.size());
}

void TForm1::savePlacement() {
  // The frame is known only while the window is shown: the close event took it.
  const QRect normal = closingPlacement_.isValid() ? closingPlacement_ : framePlacement();
  Settings.writeInteger(placementKey("Left"), normal.x());
  Settings.writeInteger(placementKey("Top"), normal.y());
  Settings.writeInteger(placementKey("Width"), normal.width());
  Settings.writeInteger(placementKey("Height"), normal.height());
  Settings.writeInteger(placementKey("State"), isMaximized() ? 2 : 0);
}

// --- shutdown ------------------------------------------------------------------------------------

bool TForm1::FormCloseQuery() {
  State.scan.ScanRunning = 0;
  State.load.StopLoading = 1;
  Pump.processEvents();
  State.show.SlideShowRunning = 0;
  Pump.processEvents();
  return true;
}

void TForm1::FormClose() {
  State.scan.ScanRunning = 0;
  Browser->Watch.stop();
  Lists.release();
  EasyTable1.close();
}

void TForm1::closeEvent(QCloseEvent* e) {
  // A load running inside the message pump sees StopLoading when control
  // returns to it and touches nothing; the window itself stays alive until
  // the outermost handler has returned.
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  if (isVisible()) closingPlacement_ = framePlacement();
  FormClose();
  e->accept();
  // The program ends with its main window, whatever other windows (help) are
  // up; leaving the message loop destroys the window, which writes the
  // settings.
  Help->closeWindows();
  QCoreApplication::quit();
}

// --- keys ----------------------------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // Only the first delivery (to the focus widget) of a key of this window;
    // an ignored key travels on to the parents and would come by again.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus ? w == focus : w == this;
    if (first && w->window() == this) {
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Escape)
        FormKeyPress(QChar(27));
      else if (!key->text().isEmpty())
        FormKeyPress(key->text().at(0));
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TForm1::FormKeyPress(QChar key) {
  Browser->Scan.keyPress(key);  // Escape during a directory scan
}

// --- thumbnails ------------------------------------------------------------------------------------

void TForm1::UpDateThumbNail(const QString& path) { Browser->ThumbBuilder.UpDateThumbNail(path); }

void TForm1::BuildNewThumbNail(const QString& path) { Browser->ThumbBuilder.BuildNewThumbNail(path); }

// --- menu handlers -----------------------------------------------------------------------------------

// File ▸ New Folder
void TForm1::JfMenuItem9Click() { Browser->Commands.newFolder(); }

// File ▸ Open
void TForm1::JfMenuItem14Click() {
  if (const auto path = OpenImageEnDialog1->choose()) Form5->open(*path);
}

// File ▸ Exit
void TForm1::JfMenuItem23Click() { close(); }

// Edit ▸ Copy To Clipboard
void TForm1::JfMenuItem30Click() { Browser->Commands.copyToClipboard(); }

// Edit ▸ Options
void TForm1::JfMenuItem48Click() { TForm4::execute(Settings, this); }

void TForm1::showSortOrder() {
  const PictureOrder& order = Browser->Order.order();
  const std::pair<QAction*, SortKey> items[] = {{JfMenuItem51, SortKey::Name},
                                                {JfMenuItem52, SortKey::NameNumeric},
                                                {JfMenuItem53, SortKey::DateTaken},
                                                {JfMenuItem54, SortKey::Modified},
                                                {JfMenuItem55, SortKey::Size}};
  for (const auto& [action, key] : items) action->setChecked(order.key == key);
  JfMenuItem56->setChecked(order.reversed);
}

// View ▸ Sort by ▸ Name
void TForm1::JfMenuItem51Click() {
  Browser->Order.sortBy(SortKey::Name);
  showSortOrder();
}

// View ▸ Sort by ▸ Name with numbers
void TForm1::JfMenuItem52Click() {
  Browser->Order.sortBy(SortKey::NameNumeric);
  showSortOrder();
}

// View ▸ Sort by ▸ Date taken
void TForm1::JfMenuItem53Click() {
  Browser->Order.sortBy(SortKey::DateTaken);
  showSortOrder();
}

// View ▸ Sort by ▸ Modified
void TForm1::JfMenuItem54Click() {
  Browser->Order.sortBy(SortKey::Modified);
  showSortOrder();
}

// View ▸ Sort by ▸ Size
void TForm1::JfMenuItem55Click() {
  Browser->Order.sortBy(SortKey::Size);
  showSortOrder();
}

// View ▸ Sort by ▸ Reversed
void TForm1::JfMenuItem56Click() {
  Browser->Order.setReversed(JfMenuItem56->isChecked());
  showSortOrder();
}

// View ▸ Refresh (F5): the shown folder is loaded again.
void TForm1::JfMenuItem57Click() {
  Browser->Loader.selectionChanging();
  Browser->Loader.selectionChanged();
}

// Thumbnails ▸ Scan System (hidden and disabled; no action)
void TForm1::JfMenuItem32Click() {}

// Thumbnails ▸ Scan Directory
void TForm1::JfMenuItem33Click() { Browser->Scan.run(); }

// Thumbnails ▸ Rebuild Thumbnails (disabled; no action)
void TForm1::JfMenuItem34Click() {}

// Thumbnails ▸ Remove Orphans
void TForm1::JfMenuItem35Click() { Browser->Orphans.run(); }

// Image ▸ SlideShow: a forward show starts from the framed picture.
void TForm1::JfMenuItem38Click() { SlideShow1->show().start(Browser->Shown.selectedPath()); }

// Html ▸ Create Html Pages
void TForm1::JfMenuItem40Click() { Gallery->JfMenuItem40Click(JamShellTree1->selectedFolder()); }

// Help ▸ Contents
void TForm1::JfMenuItem42Click() { HelpCommands1->contents(); }

// Help ▸ Search Help
void TForm1::JfMenuItem43Click() { HelpCommands1->searchHelp(); }

// Help ▸ Lumivex Homepage
void TForm1::JfMenuItem44Click() { HelpCommands1->homePage(); }

// Help ▸ About
void TForm1::JfMenuItem47Click() {
  TForm10 about(*HelpCommands1, this);
  about.exec();
}

// Grid pop-up ▸ Image ▸ Convert (disabled; no action)
void TForm1::JfMenuItem5Click() {}

// Grid pop-up ▸ Image ▸ Resize (disabled; no action)
void TForm1::JfMenuItem6Click() {}

// Grid pop-up ▸ Rename
void TForm1::JfMenuItem19Click() { Browser->Commands.rename(); }

// Grid pop-up ▸ Build Thumbnail
void TForm1::JfMenuItem3Click() { Browser->Commands.buildThumbnail(); }

// Grid pop-up ▸ Copy to Clipboard
void TForm1::JfMenuItem4Click() { JfMenuItem30Click(); }

// Grid pop-up ▸ SlideShow
void TForm1::JfMenuItem7Click() { JfMenuItem38Click(); }

// Grid pop-up ▸ Properties (disabled)
void TForm1::JfMenuItem8Click() { Browser->Commands.properties(); }

// Grid pop-up ▸ Rotate Left
void TForm1::JfMenuItem58Click() { Turns->apply(Browser->Shown.selectedPath(), image::Turn::QuarterLeft); }

// Grid pop-up ▸ Rotate Right
void TForm1::JfMenuItem59Click() { Turns->apply(Browser->Shown.selectedPath(), image::Turn::QuarterRight); }

// Grid pop-up ▸ Flip
void TForm1::JfMenuItem60Click() { Turns->apply(Browser->Shown.selectedPath(), image::Turn::MirrorLeftRight); }

// Tool bar ▸ Edit Options
void TForm1::JfSpeedButton7Click() { JfMenuItem48Click(); }

// Tool bar ▸ Run SlideShow
void TForm1::JfSpeedButton8Click() { JfMenuItem38Click(); }

// Tool bar ▸ Create HTML Pages of Current Directory
void TForm1::JfSpeedButton9Click() { JfMenuItem40Click(); }

// Tool bar ▸ Make Thumbnails Smaller
void TForm1::JfSpeedButton1Click() { makeThumbnailsSmaller(*ImageEnMView1, Settings); }

// Tool bar ▸ Make Thumbnails Larger
void TForm1::JfSpeedButton2Click() { makeThumbnailsLarger(*ImageEnMView1, Settings); }

// --- tree and grid events ------------------------------------------------------------------------------

void TForm1::JamShellTree1Changing() { Browser->Loader.selectionChanging(); }

void TForm1::JamShellTree1Change() { Browser->Loader.selectionChanged(); }

void TForm1::JamShellTree1ContextMenuSelect(const QString& verb, const QString& folder, bool* execute) {
  Browser->Commands.treeContextMenuSelect(verb, folder, *execute);
}

void TForm1::ImageEnMView1ImageSelect(int idx) { Browser->Selection.imageSelect(idx); }

void TForm1::ImageEnMView1ImageDraw(int idx, int left, int top, QPainter* canvas) {
  if (canvas) Browser->Selection.imageDraw(idx, left, top, *canvas);
}

void TForm1::ImageEnMView1MouseMove(int x, int y) { Browser->Selection.mouseMove(x, y); }

void TForm1::ImageEnMView1KeyDown(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Delete)
    Browser->Keys.keyDown(kKeyDelete);
  else if (key == Qt::Key_Return || key == Qt::Key_Enter)
    Browser->Keys.keyDown(kKeyEnter);
}

void TForm1::ImageEnMView1ImageHint(int idx, QString* text) {
  if (text) *text = Browser->Selection.imageHint(idx);
}

void TForm1::ImageEnMView1DblClick() {
  if (const QString path = Browser->Shown.selectedPath(); !path.isEmpty()) Form5->open(path);
}

}  // namespace lvx::app
