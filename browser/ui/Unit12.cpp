/*
 * Builds the modal Yes/No warning shown before a picture is deleted; DeleteWarning::confirm shows
 * a fresh one each time and turns its answer into a bool.
 */
#include "browser/ui/Unit12.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lvx {

TForm12::TForm12(QWidget* parent, bool toTrash) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Warning !"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("Warning !"), this);
  QFont heading = Label1->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.2);
  Label1->setFont(heading);
  Label2 = new QLabel(QString::fromLatin1(toTrash ? kTrashText : kDeleteText), this);
  Label2->setWordWrap(true);
  Label2->setAlignment(Qt::AlignCenter);
  JfButton1 = new QPushButton(QStringLiteral("&Yes"), this);
  JfButton2 = new QPushButton(QStringLiteral("&No"), this);
  // Yes is the default button; No is not auto-default, so Enter answers Yes even when No has the
  // focus.
  JfButton1->setDefault(true);
  JfButton1->setAutoDefault(true);
  JfButton2->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(JfButton1);
  buttons->addWidget(JfButton2);
  buttons->addStretch();
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addLayout(buttons);
  connect(JfButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(JfButton2, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(300, 140);
  JfButton1->setFocus();
}

bool DeleteWarning::confirm(bool toTrash) {
  TForm12 dialog(parent_, toTrash);
  // True only for Yes; No, Escape or closing the window reject the dialog and give false.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace lvx
