/*
 * Builds each box on the stack, titled kTitle and owned by the main window when that is visible,
 * runs it modally with exec() and maps the pressed button to the answer.
 */
#include "platform/widgets/qt_prompts.h"

#include <QCheckBox>
#include <QMessageBox>

namespace lvx::widgets {

// A deleted main window reads as null through the QPointer, and a hidden one is not used as the
// owner either.
QWidget* QtPrompts::owner() const { return parent_ && parent_->isVisible() ? parent_.data() : nullptr; }

void QtPrompts::showMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kTitle), text, QMessageBox::Ok, owner());
  box.exec();
}

bool QtPrompts::showMessageWithOption(const QString& text, const QString& option) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kTitle), text, QMessageBox::Ok, owner());
  auto* tick = new QCheckBox(option, &box);
  box.setCheckBox(tick);
  box.exec();
  // The check box belongs to the box, which is still alive here, so its state can be read after
  // exec returns.
  return tick->isChecked();
}

IPrompts::Answer QtPrompts::askYesNoCancel(const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner());
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the box gives Cancel; any result other than Yes or No also falls to Cancel
  // below.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

bool QtPrompts::askYesNo(const QString& text) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kTitle), text, QMessageBox::Yes | QMessageBox::No,
                  owner());
  box.setDefaultButton(QMessageBox::No);
  // Escape and closing the box both answer No, so only a Yes press returns true.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtPrompts::showError(const QString& text) { errorBox(owner(), text); }

// Takes its parent as given, without the visibility check of owner().
void QtPrompts::errorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kTitle), text, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace lvx::widgets
