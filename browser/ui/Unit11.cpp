/*
 * Builds the progress window of Remove Orphans and the gallery run and wraps it in the
 * ProgressDialog port. Every way of ending the window (button, Escape or a close request) calls
 * setStopFlags, and the window deletes itself once closed; the port holds it through a QPointer
 * and isClosed, so its calls do nothing from then on.
 */
#include "browser/ui/Unit11.h"

#include "platform/widgets/progress_bar_control.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lvx {

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the close and minimise
// buttons; the window stays above the others.
TForm11::TForm11(OrphanState& orphans, GalleryState& gallery)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      orphans_(orphans),
      gallery_(gallery) {
  // Deletion on close empties the port's QPointer, which is what stops later calls from touching a
  // destroyed widget.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromLatin1(kCaption));
  setFixedSize(kClientWidth, kClientHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 14);
  layout->setSpacing(10);
  Label1 = new QLabel(QStringLiteral("Scanning For Orphans"), this);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  JfProgressBar1 = new widgets::ProgressBarControl(this);
  JfProgressBar1->setFixedHeight(18);
  JfBitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
  JfBitBtn1->setMinimumWidth(88);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(JfBitBtn1);
  buttons->addStretch();
  layout->addWidget(Label1);
  layout->addWidget(JfProgressBar1);
  layout->addStretch();
  layout->addLayout(buttons);
  connect(JfBitBtn1, &QPushButton::clicked, this, &TForm11::JfBitBtn1Click);
  JfBitBtn1->setFocus();
}

// All three flags are set whichever command opened the dialog.
void TForm11::setStopFlags() {
  orphans_.OrphanStop = 1;
  gallery_.CopyCancelled = 1;
  gallery_.BuildCancelled = 1;
}

void TForm11::JfBitBtn1Click() {
  setStopFlags();
  close();
}

bool TForm11::FormCloseQuery() {
  setStopFlags();
  return true;
}

void TForm11::FormClose() { setStopFlags(); }

void TForm11::FormActivate() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  // Centred on the primary screen: a 1920 by 1080 screen at 0,0 gives 960 - 123 = 837 and 540 - 67
  // = 473.
  move(area.x() + area.width() / 2 - kClientWidth / 2, area.y() + area.height() / 2 - kClientHeight / 2);
  resize(kClientWidth, kClientHeight);
  raise();
}

bool TForm11::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

void TForm11::showEvent(QShowEvent* e) {
  // Placed before it first appears too: without a window manager it may
  // never be activated.
  FormActivate();
  QWidget::showEvent(e);
}

void TForm11::closeEvent(QCloseEvent* e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  FormClose();
  // Set before the window is destroyed, so the port already sees it as closed in the meantime.
  closed_ = true;
  e->accept();
}

void TForm11::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    // Escape goes through the button's clicked signal, so it behaves exactly as Cancel.
    JfBitBtn1->click();  // the dialog's cancel button
    return;
  }
  QWidget::keyPressEvent(e);
}

// --- the port -------------------------------------------------------------------------

ProgressDialog::~ProgressDialog() {
  // A dialog still up when its owner goes is closed with it.
  if (form_ && !form_->isClosed()) form_->close();
}

void ProgressDialog::open(const QString& label) {
  form_ = new TForm11(orphans_, gallery_);
  form_->Label1->setText(label);
  form_->show();
}

bool ProgressDialog::isOpen() const { return form_ && !form_->isClosed(); }

void ProgressDialog::setLabel(const QString& text) {
  if (TForm11* f = form()) f->Label1->setText(text);
}

void ProgressDialog::setMaximum(int maximum) {
  if (TForm11* f = form()) f->JfProgressBar1->setMaximum(maximum);
}

void ProgressDialog::setPosition(int position) {
  if (TForm11* f = form()) f->JfProgressBar1->setPosition(position);
}

// A close from code also runs closeEvent and so sets the stop flags too.
void ProgressDialog::close() {
  if (TForm11* f = form()) f->close();
}

}  // namespace lvx
