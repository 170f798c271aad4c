/*
 * Builds the about dialog on the TForm9 frame: a stretched banner over a sunken rule, then a grid
 * holding the version caption and value and two underlined clickable labels. Clicks on the two
 * labels go to the HelpCommands object, which is held by reference and so must outlive the dialog.
 * The size is fixed once the layout is filled, and every show re-centres the dialog over its
 * owner.
 */
#include "app/Unit10.h"

#include "platform/product.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace lvx::app {

namespace {

// Links read as links: highlighted and underlined.
void asLink(QLabel* label) {
  // font() and palette() return copies, so each is changed and then set back on the label.
  QFont f = label->font();
  f.setUnderline(true);
  label->setFont(f);
  QPalette p = label->palette();
  // The Link colour replaces WindowText, so the plain label text draws in the link colour.
  p.setColor(QPalette::WindowText, p.color(QPalette::Link));
  label->setPalette(p);
}

}  // namespace

TForm10::TForm10(help::HelpCommands& commands, QWidget* owner)
    : gallery::TForm9(QString::fromLatin1(kCaption), owner), commands_(commands), owner_(owner) {
  setObjectName(QStringLiteral("Form10"));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap(QStringLiteral(":/app/about_banner.png")));
  Image1->setScaledContents(true);  // stretched
  // With scaled contents, the fixed size makes the picture fill exactly 371 x 90 whatever its own
  // size.
  Image1->setFixedSize(kBannerSize);
  auto* edge = new QFrame(this);  // the banner's sunken lower edge
  edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  JfLabel4 = new QLabel(QStringLiteral("Lumivex Version :"), this);
  JfLabel5 = new QLabel(product::version(), this);
  JfLabel5->setObjectName(QStringLiteral("JfLabel5"));
  // Only the version value can be selected, so it can be copied.
  JfLabel5->setTextInteractionFlags(Qt::TextSelectableByMouse);
  JfLabel1 = new widgets::ClickableLabel(QStringLiteral("Lumivex Homepage"), this);
  JfLabel1->setObjectName(QStringLiteral("JfLabel1"));
  JfLabel1->setToolTip(QString::fromLatin1(product::kHomePage));
  JfLabel3 = new widgets::ClickableLabel(
      QStringLiteral("Contact Us %1").arg(QLatin1String(product::kContactAddress)), this);
  JfLabel3->setObjectName(QStringLiteral("JfLabel3"));
  asLink(JfLabel1);
  asLink(JfLabel3);

  auto* facts = new QGridLayout;
  facts->setContentsMargins(8, 8, 8, 8);
  facts->addWidget(JfLabel4, 0, 0);
  facts->addWidget(JfLabel5, 0, 1);
  // The two links span both columns, under the caption and value pair.
  facts->addWidget(JfLabel1, 1, 0, 1, 2);
  facts->addWidget(JfLabel3, 2, 0, 1, 2);
  // Spare width goes to the value column, not to the captions.
  facts->setColumnStretch(1, 1);

  // No spacing, so the rule sits right under the banner.
  body()->setSpacing(0);
  body()->addWidget(Image1);
  body()->addWidget(edge);
  body()->addLayout(facts);

  connect(JfLabel1, &widgets::ClickableLabel::clicked, this, &TForm10::JfLabel1Click);
  connect(JfLabel3, &widgets::ClickableLabel::clicked, this, &TForm10::JfLabel3Click);
  // The width is at least the banner plus 24, which is 395; the height comes from the layout's
  // size hint.
  setFixedSize(sizeHint().expandedTo(QSize(kBannerSize.width() + 24, 0)));
}

void TForm10::showEvent(QShowEvent* event) {
  gallery::TForm9::showEvent(event);
  // The base class runs first; the dialog's centre is then put on the owner's centre, and it stays
  // where it is without an owner.
  if (owner_) move(owner_->geometry().center() - rect().center());
}

// The home-page link: as Help ▸ Lumivex Homepage
void TForm10::JfLabel1Click() { commands_.homePage(); }

// The contact link: a mail to support
void TForm10::JfLabel3Click() { commands_.contactUs(); }

}  // namespace lvx::app
