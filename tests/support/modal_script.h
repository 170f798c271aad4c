#pragma once
// Answers the modal dialogs a test provokes, in order: each step waits for a
// modal window of its type to become active and then acts on it (fills in
// fields, clicks a button). Steps still pending when the script is destroyed
// are left undone. A step that opens a further dialog must do so through the
// event loop (a queued click): steps run inside a timer, which does not fire
// again until it returns.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

namespace lvx::test {

class ModalScript {
 public:
  ModalScript();
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // Acts on the next modal window that is a `T`.
  template <class T>
  void then(std::function<void(T*)> act) {
    steps_.push_back([act](QWidget* w) {
      T* t = qobject_cast<T*>(w);
      if (t == nullptr) return false;
      act(t);
      return true;
    });
  }

  bool done() const { return steps_.empty(); }
  int answered() const { return answered_; }

 private:
  void poll();
  QTimer timer_;
  std::deque<std::function<bool(QWidget*)>> steps_;
  QPointer<QWidget> last_;
  int answered_ = 0;
};

}  // namespace lvx::test
