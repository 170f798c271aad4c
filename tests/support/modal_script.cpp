#include "support/modal_script.h"

namespace lvx::test {

ModalScript::ModalScript() {
  timer_.setInterval(2);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
  timer_.start();
}

ModalScript::~ModalScript() { timer_.stop(); }

void ModalScript::poll() {
  if (steps_.empty()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || modal == last_ || !modal->isVisible()) return;
  // One step per window: a step that leaves its window open (it opened a
  // nested one) is not run again on it.
  auto step = steps_.front();
  if (!step(modal)) return;
  last_ = modal;
  steps_.pop_front();
  ++answered_;
}

}  // namespace lvx::test
