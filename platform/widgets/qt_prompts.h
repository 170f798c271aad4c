#pragma once
// Message boxes: plain information boxes titled with the program's name, and
// the application's standard error box.

#include "platform/ports.h"

#include <QPointer>
#include <QWidget>

namespace lvx::widgets {

class QtPrompts : public IPrompts {
 public:
  static constexpr char kTitle[] = "Lumivex";

  // Boxes are centred on `parent` (the main window) when it is shown.
  explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void showMessage(const QString& text) override;
  void showError(const QString& text) override;
  bool showMessageWithOption(const QString& text, const QString& option) override;
  Answer askYesNoCancel(const QString& text) override;
  bool askYesNo(const QString& text) override;

  // The standard error box on its own, for code without a prompts object
  // (the application's last-resort exception handler).
  static void errorBox(QWidget* parent, const QString& text);

 private:
  QWidget* owner() const;
  QPointer<QWidget> parent_;
};

}  // namespace lvx::widgets
