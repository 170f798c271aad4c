#include "viewer/ui/Unit5.h"

#include "viewer/ui/preview_dialog.h"

#include "viewer/viewer_keys.h"
#include "viewer/viewer_opening.h"
#include "viewer/viewer_title.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

namespace lvx::viewer {
namespace {

// The window's size before the first open.
constexpr QSize kDesignSize{400, 300};

}  // namespace

TForm5::TForm5(settings::SettingsStore& settings, IClipboard& clipboard,
               std::function<void(const QString&)> upDateThumbNail, IPreviewDialogs* previewDialogs,
               QWidget* parent)
    : QDialog(parent),
      ResizeForm6(this),
      SaveImageEnDialog1(this),
      PrintDialog1(this),
      settings_(settings),
      prompts_(this) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QString::fromLatin1(kStoredCaption));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

  JfPanelMenu1 = new QMenuBar(this);
  JfPanelMenu1->setObjectName(QStringLiteral("JfPanelMenu1"));
  JfPanelMenu1->setNativeMenuBar(false);
  ImageEnView1 = new PictureArea(this);
  ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
  JfStatusBar1 = new ViewerStatusBar(this);
  JfStatusBar1->setObjectName(QStringLiteral("JfStatusBar1"));
  buildMenus();

  IViewerWindow& window = *this;
  edit_ = std::make_unique<EditCommands>(Doc, window, clipboard);
  resize_ = std::make_unique<ResizeCommand>(Doc, window, settings_, ResizeForm6, prompts_, pump_);
  // Without dialogs of the caller's, the colour and effects dialogs open over this window.
  if (!previewDialogs) {
    ownPreviewDialogs_ = std::make_unique<PreviewDialogs>(this);
    previewDialogs = ownPreviewDialogs_.get();
  }
  preview_ = std::make_unique<PreviewCommand>(Doc, window, previewDialogs, pump_, prompts_);
  save_ = std::make_unique<SaveCommands>(Doc, settings_, SaveImageEnDialog1, prompts_, std::move(upDateThumbNail));
  // An open stops when the window it belongs to has closed meanwhile.
  opener_ = std::make_unique<PictureOpener>(Doc, ImageEnIO1, pump_, [this] {
    return ownerShownAtOpen_ && parentWidget() && !parentWidget()->isVisible();
  });
  prefetch_ = std::make_unique<ThreadedPicturePrefetch>();
  navigator_ = std::make_unique<PictureNavigator>(
      Doc, *prefetch_, [this](const QString& path) { return decodePicture(path, ImageEnIO1); });
  navigator_->mayLeave = [this] { return save_->confirmClose(); };
  connect(ImageEnView1, &PictureArea::zoomChanged, this, &TForm5::showPlace);
  connect(ImageEnView1, &PictureArea::doubleClicked, this, &TForm5::ImageEnView1DblClick);

  applyGeometry(laidOut(kDesignSize));
  // Key preview: the window sees every key before its controls.
  qApp->installEventFilter(this);
}

TForm5::~TForm5() { qApp->removeEventFilter(this); }

void TForm5::buildMenus() {
  auto item = [this](QMenu* menu, const char* text, void (TForm5::*handler)(), QKeySequence key = {}) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    if (!key.isEmpty()) action->setShortcut(key);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  JfMenuItem1 = JfPanelMenu1->addMenu(QStringLiteral("&File"));
  JfMenuItem12 = item(JfMenuItem1, "&Save", &TForm5::JfMenuItem12Click, QKeySequence(Qt::CTRL | Qt::Key_S));
  JfMenuItem13 = item(JfMenuItem1, "&Save As Test", &TForm5::JfMenuItem13Click);
  JfMenuItem13->setVisible(false);
  JfMenuItem35 = item(JfMenuItem1, "&Save As", &TForm5::JfMenuItem35Click, QKeySequence(Qt::CTRL | Qt::Key_A));
  JfMenuItem36 = item(JfMenuItem1, "&Print", &TForm5::JfMenuItem36Click, QKeySequence(Qt::CTRL | Qt::Key_P));
  JfMenuItem37 = item(JfMenuItem1, "&Print Setup", &TForm5::JfMenuItem37Click);
  JfMenuItem37->setVisible(false);
  JfMenuItem38 = item(JfMenuItem1, "&Exit", &TForm5::JfMenuItem38Click, QKeySequence(Qt::CTRL | Qt::Key_E));

  JfMenuItem17 = JfPanelMenu1->addMenu(QStringLiteral("&Edit"));
  JfMenuItem18 = item(JfMenuItem17, "&Undo", &TForm5::JfMenuItem18Click, QKeySequence(Qt::CTRL | Qt::Key_Z));
  JfMenuItem20 = item(JfMenuItem17, "&Cut", &TForm5::JfMenuItem20Click, QKeySequence(Qt::CTRL | Qt::Key_X));
  JfMenuItem24 = item(JfMenuItem17, "&Copy", &TForm5::JfMenuItem24Click, QKeySequence(Qt::CTRL | Qt::Key_C));
  JfMenuItem30 = item(JfMenuItem17, "&Paste", &TForm5::JfMenuItem30Click, QKeySequence(Qt::CTRL | Qt::Key_V));
  JfMenuItem25 = item(JfMenuItem17, "C&rop", &TForm5::JfMenuItem25Click, QKeySequence(Qt::CTRL | Qt::Key_R));

  JfMenuItem31 = JfPanelMenu1->addMenu(QStringLiteral("&Image"));
  JfMenuItem32 = item(JfMenuItem31, "&Resize", &TForm5::JfMenuItem32Click);
  JfMenuItem33 = item(JfMenuItem31, "&Color Adjust", &TForm5::JfMenuItem33Click);
  JfMenuItem34 = item(JfMenuItem31, "&Effects", &TForm5::JfMenuItem34Click);
  JfMenuItem31->addSeparator();
  JfMenuItem48 = item(JfMenuItem31, "Rotate &Left", &TForm5::JfMenuItem48Click,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
  JfMenuItem49 = item(JfMenuItem31, "Rotate Ri&ght", &TForm5::JfMenuItem49Click,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
  JfMenuItem50 = item(JfMenuItem31, "&Flip", &TForm5::JfMenuItem50Click);

  // The keys of these items are the window's own (FormKeyDown); the menu
  // only names them.
  JfMenuItem51 = JfPanelMenu1->addMenu(QStringLiteral("&View"));
  JfMenuItem52 = item(JfMenuItem51, "Zoom &In\t+", &TForm5::JfMenuItem52Click);
  JfMenuItem53 = item(JfMenuItem51, "Zoom &Out\t-", &TForm5::JfMenuItem53Click);
  JfMenuItem54 = item(JfMenuItem51, "&Actual Size\t1", &TForm5::JfMenuItem54Click);
  JfMenuItem55 = item(JfMenuItem51, "&Fit\tF", &TForm5::JfMenuItem55Click);
  JfMenuItem56 = item(JfMenuItem51, "F&ull Screen\tF11", &TForm5::JfMenuItem56Click);
  JfMenuItem51->addSeparator();
  JfMenuItem57 = item(JfMenuItem51, "&Next Picture\tPage Down", &TForm5::JfMenuItem57Click);
  JfMenuItem58 = item(JfMenuItem51, "&Previous Picture\tPage Up", &TForm5::JfMenuItem58Click);
  JfMenuItem59 = item(JfMenuItem51, "F&irst Picture\tHome", &TForm5::JfMenuItem59Click);
  JfMenuItem60 = item(JfMenuItem51, "&Last Picture\tEnd", &TForm5::JfMenuItem60Click);

  JfMenuItem41 = JfPanelMenu1->addMenu(QStringLiteral("&Help"));
  JfMenuItem42 = item(JfMenuItem41, "&Contents", &TForm5::JfMenuItem42Click);
  JfMenuItem43 = item(JfMenuItem41, "&Search Help", &TForm5::JfMenuItem43Click);
  JfMenuItem47 = item(JfMenuItem41, "&About", &TForm5::JfMenuItem47Click);
  JfMenuItem47->setVisible(false);

  // The shortcuts work in full screen too, where the menu bar is hidden.
  for (QMenu* menu : {JfMenuItem1, JfMenuItem17, JfMenuItem31, JfMenuItem51, JfMenuItem41}) addActions(menu->actions());
}

// --- opening and sizing ------------------------------------------------------------------

void TForm5::open(const QString& path) {
  // Asked for while a large picture decodes elsewhere (a folder load): the
  // viewer opens once that decode is over.
  if (image::decodeServingMessages() && !opener_->decoding())
    return image::deferUntilDecodeEnds([this, path] {
      if (!parentWidget() || parentWidget()->isVisible()) open(path);  // not once the owner has closed
    });
  // Opened again while it is up: the changed picture there is asked about first.
  if (isVisible() && !save_->confirmClose()) return;
  ImageEnView1->setPicture(QImage());  // the old picture goes before the new one is decoded
  ownerShownAtOpen_ = parentWidget() && parentWidget()->isVisible();
  const std::optional<image::Status> result = opener_->open(path);
  if (!result) {  // handed to the open under way, or the owner closed
    image::runDeferredWork();
    return;
  }
  const image::Status& opened = *result;
  if (!opened) {
    // No viewer for a picture that is not there.
    hide();
    prompts_.showMessage(QStringLiteral("The picture could not be opened.\n%1").arg(opened.error));
    image::runDeferredWork();
    return;
  }
  JfStatusBar1->showText();
  // The window first, by the opening rules: a picture larger than the image
  // area they give is fitted into it.
  applyGeometry(openingGeometry(geometry_, QSize(Doc.reader.width, Doc.reader.height), screenSize()));
  openedPath_ = path;
  skipped_.clear();
  showOpened();
  navigator_->opened();
  if (isVisible()) return;  // opened again from inside the viewer: it is up already
  centreOnOwner();
  ImageEnView1->setFocus();
  // The main window waits; other windows (the help window) stay usable.
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  exec();
  navigator_->closed();
  // Stepped to another picture: the main window previews the one left framed.
  if (sequence_ && Doc.ViewFileName != openedPath_) sequence_->settle();
  image::runDeferredWork();  // what was asked for while the picture decoded
}

void TForm5::setSequence(std::unique_ptr<IPictureSequence> sequence) {
  sequence_ = std::move(sequence);
  navigator_->setSequence(sequence_.get());
}

void TForm5::showOpened(ReducedLevels levels) {
  ImageEnView1->showNewPicture(Doc.picture, std::move(levels));
  JfStatusBar1->setPanelText(2, Doc.ViewSizeText);
  JfStatusBar1->setPanelText(3, Doc.ViewFileName);
  showPlace();
}

void TForm5::showPlace() {
  const QString position = navigator_->positionText();
  setWindowTitle(viewerTitle(Doc.ViewFileName, position, Doc.picture.size(), QString::fromLatin1(kCaption)));
  JfStatusBar1->setPanelText(1, placeText(skipped_, position, ImageEnView1->zoom()));
}

void TForm5::step(PictureNavigator::Step step) {
  PictureNavigator::Outcome outcome = navigator_->go(step);
  skipped_ = outcome.skipped;
  if (outcome.moved) {
    JfStatusBar1->showText();
    // Sized as an open sizes it, so a large picture after a small one is
    // not shown in a small window.
    applyGeometry(openingGeometry(fullScreen_ ? normalGeometry_ : geometry_, Doc.picture.size(), screenSize()));
    if (isVisible() && !fullScreen_) keepOnScreen();
    showOpened(std::move(outcome.levels));
  } else {
    showPlace();
  }
}

void TForm5::reject() {
  // Every way of closing (Exit, Escape, the close button, the system's
  // close command) comes here: a changed picture is asked about first.
  if (!save_->confirmClose()) return;
  setFullScreen(false);  // the next open starts in a window
  QDialog::reject();
}

void TForm5::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  if (on) {
    normalGeometry_ = geometry_;
    normalPos_ = pos();
    fullScreen_ = true;
    JfPanelMenu1->hide();
    JfStatusBar1->hide();
    ImageEnView1->setFullScreenLook(true);
    setWindowState(windowState() | Qt::WindowFullScreen);
    placeChildren();
  } else {
    fullScreen_ = false;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    ImageEnView1->setFullScreenLook(false);
    JfPanelMenu1->show();
    JfStatusBar1->show();
    applyGeometry(normalGeometry_);
    move(normalPos_);
  }
  ImageEnView1->setFocus();
}

void TForm5::ResizeForm() {
  JfStatusBar1->showText();
  applyGeometry(refitGeometry(fullScreen_ ? normalGeometry_ : geometry_, Doc.picture.size(), screenSize()));
  if (isVisible() && !fullScreen_) keepOnScreen();
  Doc.ViewSizeText = sizeText(Doc.picture.size());
  JfStatusBar1->setPanelText(2, Doc.ViewSizeText);
  JfStatusBar1->setPanelText(3, Doc.ViewFileName);
  showPlace();
}

void TForm5::applyGeometry(const ViewerGeometry& g) {
  // In full screen the rules size the window it goes back to.
  if (fullScreen_) {
    normalGeometry_ = g;
    return;
  }
  geometry_ = g;
  placeChildren();
  // The window's own size: what the rules count, less the title strip the
  // platform's frame draws outside the client area.
  resize(std::max(1, g.window.width()), std::max(1, g.window.height() - kTitleStrip));
}

void TForm5::placeChildren() {
  if (fullScreen_) {
    ImageEnView1->setGeometry(rect());
    return;
  }
  const ViewerGeometry& g = geometry_;
  JfPanelMenu1->setGeometry(kLeft, kMenuBarTop - kTitleStrip, std::max(0, g.menuWidth), kMenuBarHeight);
  ImageEnView1->setGeometry(kLeft, kImageAreaTop - kTitleStrip, std::max(0, g.imageArea.width()),
                            std::max(0, g.imageArea.height()));
  JfStatusBar1->setGeometry(kLeft, g.statusTop - kTitleStrip, std::max(0, g.statusWidth), kStatusBarHeight);
}

void TForm5::FormResize() {
  if (fullScreen_) return placeChildren();
  const QSize window(width(), height() + kTitleStrip);
  // The rule runs on a change of size only: a window placed by the sizing
  // rules keeps their exceptions until the user resizes it.
  if (window == geometry_.window) return;
  geometry_.window = window;
  layoutRule(geometry_);
  placeChildren();
}

void TForm5::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  FormResize();
}

QSize TForm5::screenSize() const {
  const QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
  return s ? s->geometry().size() : QSize(1024, 768);
}

QSize TForm5::screenDpi() const {
  const QScreen* s = parentWidget() ? parentWidget()->screen() : screen();
  if (!s) return QSize(96, 96);
  return QSize(qRound(s->logicalDotsPerInchX()), qRound(s->logicalDotsPerInchY()));
}

void TForm5::centreOnOwner() {
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QScreen* s = owner ? owner->screen() : screen();
  if (!s) return;
  QRect r(QPoint(0, 0), size());
  r.moveCenter(owner && owner->isVisible() ? owner->frameGeometry().center() : s->availableGeometry().center());
  move(r.topLeft());
  keepOnScreen(s);
}

void TForm5::keepOnScreen(const QScreen* on) {
  const QScreen* s = on ? on : screen();
  if (!s) return;
  const QRect area = s->availableGeometry();
  // The frame the window system draws around the client area, as it is now.
  const QRect client = QWidget::geometry();
  const QRect outer = frameGeometry();
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                       outer.bottom() - client.bottom());
  QRect r(outer.topLeft(), size().grownBy(frame));
  // The whole window on its screen; one larger than the screen keeps its
  // top-left corner (with the title bar) on it.
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  if (r.topLeft() != outer.topLeft()) move(r.topLeft());
}

// --- the window's port for the commands ------------------------------------------------------

QRect TForm5::selection() const { return ImageEnView1->selection(); }

QSize TForm5::imageAreaSize() const { return ImageEnView1->size(); }

void TForm5::pictureChanged() { ImageEnView1->setPicture(Doc.picture); }

void TForm5::beginProgress() { JfStatusBar1->showProgress(); }

void TForm5::setProgress(int percent) { JfStatusBar1->setProgress(percent); }

void TForm5::endProgress() {
  JfStatusBar1->showText();
  JfStatusBar1->setPanelText(3, Doc.ViewFileName);
}

// --- activation and keys --------------------------------------------------------------------

void TForm5::FormActivate() {
  // Nothing to choose here: our codecs need no process-wide settings when the
  // window becomes active.
}

void TForm5::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The viewer takes the keyboard at once, on platforms that do not activate
  // a new dialog by themselves too.
  activateWindow();
}

bool TForm5::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

bool TForm5::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // Only the first delivery (to the focus widget) of a key of this window.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus ? w == focus : w == this;
    if (first && w->window() == this) {
      const auto* key = static_cast<QKeyEvent*>(e);
      if (FormKeyDown(key->key(), key->modifiers())) return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

bool TForm5::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  switch (viewerKey(key, shift)) {
    case ViewerKey::None: return false;
    case ViewerKey::Escape:
      if (fullScreen_)
        setFullScreen(false);
      else
        close();
      return true;
    case ViewerKey::Next: JfMenuItem57Click(); return true;
    case ViewerKey::Previous: JfMenuItem58Click(); return true;
    case ViewerKey::First: JfMenuItem59Click(); return true;
    case ViewerKey::Last: JfMenuItem60Click(); return true;
    case ViewerKey::ZoomIn: JfMenuItem52Click(); return true;
    case ViewerKey::ZoomOut: JfMenuItem53Click(); return true;
    case ViewerKey::ActualSize: JfMenuItem54Click(); return true;
    case ViewerKey::Fit: JfMenuItem55Click(); return true;
    case ViewerKey::FullScreen: JfMenuItem56Click(); return true;
  }
  return false;
}

// --- menu handlers ---------------------------------------------------------------------------

// File ▸ Save
void TForm5::JfMenuItem12Click() { save_->save(); }

// File ▸ Save As Test (hidden; no action)
void TForm5::JfMenuItem13Click() {}

// File ▸ Save As
void TForm5::JfMenuItem35Click() { save_->saveAs(); }

QPrinter& TForm5::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

// File ▸ Print
void TForm5::JfMenuItem36Click() {
  const PrintResult result = printPicture(Doc.picture, printer(), PrintDialog1, screenDpi());
  if (!result.error.isEmpty()) prompts_.showError(result.error);
  if (result.printed) lastPrintRect_ = result.rect;
}

// File ▸ Print Setup (hidden)
void TForm5::JfMenuItem37Click() { PrintDialog1.printSetup(printer()); }

// File ▸ Exit
void TForm5::JfMenuItem38Click() { close(); }

// Edit ▸ Undo
void TForm5::JfMenuItem18Click() { edit_->undo(); }

// Edit ▸ Cut
void TForm5::JfMenuItem20Click() { edit_->cut(); }

// Edit ▸ Copy
void TForm5::JfMenuItem24Click() { edit_->copy(); }

// Edit ▸ Paste
void TForm5::JfMenuItem30Click() { edit_->paste(); }

// Edit ▸ Crop
void TForm5::JfMenuItem25Click() { edit_->crop(); }

// Image ▸ Resize
void TForm5::JfMenuItem32Click() { resize_->run(); }

// Image ▸ Color Adjust
void TForm5::JfMenuItem33Click() { preview_->run(PreviewSet::ColorAdjust); }

// Image ▸ Effects
void TForm5::JfMenuItem34Click() { preview_->run(PreviewSet::Effects); }

// Image ▸ Rotate Left
void TForm5::JfMenuItem48Click() { edit_->turn(image::Turn::QuarterLeft); }

// Image ▸ Rotate Right
void TForm5::JfMenuItem49Click() { edit_->turn(image::Turn::QuarterRight); }

// Image ▸ Flip (left to right)
void TForm5::JfMenuItem50Click() { edit_->turn(image::Turn::MirrorLeftRight); }

// View ▸ Zoom In (+): around the centre
void TForm5::JfMenuItem52Click() { ImageEnView1->zoomIn(); }

// View ▸ Zoom Out (-)
void TForm5::JfMenuItem53Click() { ImageEnView1->zoomOut(); }

// View ▸ Actual Size (1)
void TForm5::JfMenuItem54Click() { ImageEnView1->setZoom(100.0); }

// View ▸ Fit (F, /)
void TForm5::JfMenuItem55Click() { ImageEnView1->fit(); }

// View ▸ Full Screen (F11)
void TForm5::JfMenuItem56Click() { setFullScreen(!fullScreen_); }

// View ▸ Next Picture (Page Down, Space)
void TForm5::JfMenuItem57Click() { step(PictureNavigator::Step::Next); }

// View ▸ Previous Picture (Page Up, Backspace)
void TForm5::JfMenuItem58Click() { step(PictureNavigator::Step::Previous); }

// View ▸ First Picture (Home)
void TForm5::JfMenuItem59Click() { step(PictureNavigator::Step::First); }

// View ▸ Last Picture (End)
void TForm5::JfMenuItem60Click() { step(PictureNavigator::Step::Last); }

// A double-click on the picture: full screen on or off.
void TForm5::ImageEnView1DblClick() { JfMenuItem56Click(); }

// Help ▸ Contents
void TForm5::JfMenuItem42Click() {
  if (helpCommands_) helpCommands_->contents();
}

// Help ▸ Search Help
void TForm5::JfMenuItem43Click() {
  if (helpCommands_) helpCommands_->searchHelp();
}

// Help ▸ About (hidden; no action)
void TForm5::JfMenuItem47Click() {}

}  // namespace lvx::viewer
