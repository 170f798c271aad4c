#pragma once
// Answers the modal boxes a test provokes: while it lives, every modal dialog
// that opens is recorded (title, text, icon) and closed at once, so a window
// under test can show message boxes without a user.

#include <QMessageBox>
#include <QString>
#include <QTimer>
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

 private:
  void poll();
  QTimer timer_;
  std::vector<Box> boxes_;
};

}  // namespace lvx::test
