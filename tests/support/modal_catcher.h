#pragma once
// Answers the modal boxes a test provokes: while it lives, every modal dialog
// that opens is recorded (title, text, icon) and closed at once, so a window
// under test can show message boxes without a user.

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace lvx::test {

class ModalCatcher {
 public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };

  ModalCatcher();
  ~ModalCatcher();
  ModalCatcher(const ModalCatcher&) = delete;
  ModalCatcher& operator=(const ModalCatcher&) = delete;

  const std::vector<Box>& boxes() const { return boxes_; }

  // Answers a modal window as a user would (keys, clicks). When it returns
  // true the catcher leaves the window to it; otherwise it closes the window.
  std::function<bool(QWidget* modal)> answer;

 private:
  void poll();
  QTimer timer_;
  std::vector<Box> boxes_;
  QPointer<QWidget> answered_;  // the modal window handled last
};

}  // namespace lvx::test
