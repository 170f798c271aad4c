#pragma once
// Context help: a control carries a help context number; F1 looks up the
// focused control's number, passing the question to its parents up to the
// window, and shows that topic as a pop-up at the control.

#include "platform/ports.h"

#include <QObject>

class QWidget;

namespace lvx::widgets {

void setHelpContext(QWidget* widget, int context);
// The control's own context, or its nearest parent's up to its window; 0
// when none of them has one.
int helpContextOf(const QWidget* widget);

// Installed on the application: F1 in any window asks `help` for the pop-up
// of the focused control's context. A window without any context answers
// nothing.
class ContextHelp : public QObject {
  Q_OBJECT

 public:
  explicit ContextHelp(IHelpSystem& help, QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
  // The pop-up for `widget`: false when it and its parents carry no context.
  bool helpFor(QWidget* widget);

 private:
  IHelpSystem& help_;
};

}  // namespace lvx::widgets
