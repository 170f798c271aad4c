/*
 * Polls every 5 ms for the active modal window and records it once. The answer callback may keep
 * the window; otherwise the catcher rejects or closes it.
 */
#include "support/modal_catcher.h"

#include <QApplication>
#include <QDialog>

namespace lvx::test {

ModalCatcher::ModalCatcher() {
  timer_.setInterval(5);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
}

ModalCatcher::~ModalCatcher() { timer_.stop(); }

void ModalCatcher::poll() {
  QWidget* modal = QApplication::activeModalWidget();
  // Remembering the last window stops one that stays open after the callback from being recorded
  // again.
  if (!modal || modal == answered_) return;
  answered_ = modal;
  Box box;
  box.title = modal->windowTitle();
  if (auto* mb = qobject_cast<QMessageBox*>(modal)) {
    box.text = mb->text();
    box.icon = mb->icon();
  }
  boxes_.push_back(box);
  if (answer && answer(modal)) return;
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->done(QDialog::Rejected);
  else
    modal->close();
}

}  // namespace lvx::test
