/*
 * Builds the File Properties dialog: a heading, four tabs, and Ok and Cancel;
 * PropertiesDialog::show runs one modally on the stack each time.
 */
#include "browser/ui/Unit19.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lvx {

TForm19::TForm19(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("File Properties"));
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("File Properties"), this);
  QFont heading = Label1->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.2);
  Label1->setFont(heading);
  JfPageControl1 = new QTabWidget(this);
  // Each tab is an empty page owned by the tab widget; the Physical tab is shown first.
  for (const char* tab : {"Physical", "Details", "Database", "Keywords"})
    JfPageControl1->addTab(new QWidget(JfPageControl1), QString::fromLatin1(tab));
  JfPageControl1->setCurrentIndex(0);
  JfButton1 = new QPushButton(QStringLiteral("Ok"), this);
  JfButton2 = new QPushButton(QStringLiteral("Cancel"), this);
  JfButton1->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(JfButton1);
  buttons->addWidget(JfButton2);
  layout->addWidget(Label1);
  layout->addWidget(JfPageControl1);
  layout->addLayout(buttons);
  connect(JfButton1, &QPushButton::clicked, this, &QDialog::accept);
  connect(JfButton2, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(380, 300);
}

void PropertiesDialog::show() {
  TForm19 dialog(parent_);
  // The result of exec is not used, so Ok and Cancel both only close the dialog.
  dialog.exec();
}

}  // namespace lvx
