/*
 * Builds the dialog frame in one constructor: a bold heading enlarged by a fifth, an empty body
 * layout that takes all extra height, and a right-aligned Ok/Cancel row wired to accept and
 * reject. Also implements the clickable label, which emits clicked() only for a left-button
 * release that ends inside its own rectangle.
 */
#include "platform/widgets/dialog_frame.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace lvx::widgets {

DialogFrame::DialogFrame(const QString& heading, QWidget* parent) : QDialog(parent) {
  setWindowTitle(heading);
  auto* layout = new QVBoxLayout(this);
  TitleLabel = new QLabel(heading, this);
  TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
  QFont font = TitleLabel->font();
  font.setBold(true);
  // Scaled from the inherited size, so a 10 pt font becomes 12 pt.
  font.setPointSizeF(font.pointSizeF() * 1.2);
  TitleLabel->setFont(font);
  layout->addWidget(TitleLabel);

  body_ = new QVBoxLayout;
  // Stretch 1 gives the body all the extra height; the heading and the button row keep their
  // natural size.
  layout->addLayout(body_, 1);

  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setToolTip(QStringLiteral("Accept"));
  OkButton->setDefault(true);
  OkButton->setAutoDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);
  buttons_ = new QHBoxLayout;
  buttons_->addStretch();
  buttons_->addWidget(OkButton);
  buttons_->addWidget(CancelButton);
  layout->addLayout(buttons_);

  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too
}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A press on the label that is dragged off before the release emits nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace lvx::widgets
