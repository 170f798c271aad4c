/*
 * Asks the replace question as a modal warning box and reports whether "Replace" was clicked.
 */
#include "gallery/ui/replace_question.h"

#include "platform/widgets/qt_prompts.h"

#include <QMessageBox>
#include <QPushButton>

namespace lvx::gallery {

bool ReplaceQuestion::askReplace(const QString& text) {
  // The box is parented to the owner only while the owner still exists and is visible; otherwise
  // it has no parent.
  QWidget* parent = owner_ && owner_->isVisible() ? owner_.data() : nullptr;
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(widgets::QtPrompts::kTitle), text, QMessageBox::NoButton,
                  parent);
  QPushButton* replace = box.addButton(QString::fromLatin1(kReplace), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QString::fromLatin1(kCancel), QMessageBox::RejectRole);
  // Cancel is both the default and the escape button, so Enter or Escape answers no.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == replace;
}

}  // namespace lvx::gallery
