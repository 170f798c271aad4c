/*
 * Builds the modal Rename File dialog and runs it. TForm2 stacks a bold heading, a word-wrapped
 * folder label, a read-only From field and an editable To field above Cancel and Ok buttons.
 * RenameDialog::ask makes a fresh TForm2 on its parent, fills in the folder label and the current
 * name, and runs it modally. It returns the typed name only when the dialog was accepted.
 */
#include "browser/ui/Unit2.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lvx {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Rename File"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Rename File"), this);
  QFont heading = Label1->font();
  heading.setBold(true);
  // The heading is 1.2 times the label's own size, so a 9 pt default becomes 10.8 pt.
  heading.setPointSizeF(heading.pointSizeF() * 1.2);
  Label1->setFont(heading);
  Label2 = new QLabel(QStringLiteral("Current Directory"), this);
  Label2->setWordWrap(true);
  auto* grid = new QGridLayout;
  Edit1 = new QLineEdit(this);
  Edit1->setReadOnly(true);
  Edit2 = new QLineEdit(this);
  grid->addWidget(new QLabel(QStringLiteral("From:"), this), 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("To:"), this), 1, 0);
  grid->addWidget(Edit2, 1, 1);
  JfButton1 = new QPushButton(QStringLiteral("Cancel"), this);
  JfButton2 = new QPushButton(QStringLiteral("Ok"), this);
  JfButton2->setToolTip(QStringLiteral("Accept"));
  JfButton2->setDefault(true);
  JfButton2->setAutoDefault(true);
  // Ok is the default button. Because Cancel is not auto-default, Enter accepts even while Cancel
  // has focus.
  JfButton1->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(JfButton1);
  buttons->addWidget(JfButton2);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  connect(JfButton1, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
  connect(JfButton2, &QPushButton::clicked, this, &QDialog::accept);
  setFixedSize(360, 170);
  // Typing starts in To, because From cannot be edited.
  Edit2->setFocus();
}

void TForm2::setFolderLabel(const QString& text) { Label2->setText(text); }
void TForm2::setFrom(const QString& name) { Edit1->setText(name); }
QString TForm2::to() const { return Edit2->text(); }

std::optional<QString> RenameDialog::ask(const QString& folderLabel, const QString& from) {
  TForm2 dialog(parent_);
  dialog.setFolderLabel(folderLabel);
  dialog.setFrom(from);
  // Cancel, Escape or closing the window gives nullopt. An accepted empty To field comes back as
  // an empty string, not as nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.to();
}

}  // namespace lvx
