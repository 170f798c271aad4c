/*
 * Builds the page colours dialog: a clickable label for each page colour, and a clickable picture
 * view for the background. Each click goes to the PageColours member, which stores the choice at
 * once; the form then repaints the label or shows the picture. prepare fills everything from the
 * stored settings. The colour and picture dialogs are the form's own unless setDialogs supplies
 * others. An event filter turns a left click on the view into a background choice and makes Escape
 * close the dialog.
 */
#include "gallery/ui/Unit13.h"

#include "platform/image/placeholder.h"
#include "platform/image/work_image.h"
#include "platform/widgets/image_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace lvx::gallery {

namespace {

constexpr char kColourHint[] = "Click on the text to select a Color";
constexpr char kBackgroundHint[] = "Click on the text to select a Background Image";

// Position of `which` in pageColours(), used to index ColourLabels; a value not in the list maps
// to 0.
int indexOf(PageColour which) {
  const auto& list = pageColours();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].which == which) return static_cast<int>(i);
  return 0;
}

}  // namespace

TForm13::TForm13(settings::SettingsStore& settings, QWidget* parent)
    : widgets::DialogFrame(QString::fromLatin1(kHeading), parent), colours_(settings) {
  setWindowTitle(QString::fromLatin1(kCaption));
  auto* columns = new QHBoxLayout;
  auto* labels = new QVBoxLayout;
  for (const PageColourInfo& info : pageColours()) {
    auto* label = new widgets::ClickableLabel(QString::fromLatin1(info.label), this);
    label->setToolTip(QString::fromLatin1(kColourHint));
    label->setAutoFillBackground(true);
    label->setMargin(4);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const PageColour which = info.which;
    // `which` is captured by value, so each label reports its own colour.
    connect(label, &widgets::ClickableLabel::clicked, this, [this, which] { ColourLabelClick(which); });
    ColourLabels[static_cast<std::size_t>(indexOf(which))] = label;
    labels->addWidget(label);
  }
  labels->addStretch();
  columns->addLayout(labels);

  auto* picture = new QVBoxLayout;
  JfLabel6 = new widgets::ClickableLabel(QStringLiteral("Page BackGround Image"), this);
  JfLabel6->setToolTip(QString::fromLatin1(kBackgroundHint));
  connect(JfLabel6, &widgets::ClickableLabel::clicked, this, &TForm13::JfLabel6Click);
  ImageEnView1 = new widgets::ImageView(this);
  ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
  ImageEnView1->setToolTip(QString::fromLatin1(kBackgroundHint));
  ImageEnView1->setCursor(Qt::PointingHandCursor);
  ImageEnView1->setMinimumSize(140, 110);
  // The filter makes a click on the picture act like a click on JfLabel6.
  ImageEnView1->installEventFilter(this);
  picture->addWidget(JfLabel6);
  picture->addWidget(ImageEnView1, 1);
  columns->addLayout(picture, 1);
  body()->addLayout(columns);

  // "Ok" closes; so do Escape and the close button. No "Cancel": every
  // choice is already stored.
  JfBitBtn2 = OkButton;
  CancelButton->hide();
  JfBitBtn1 = new QPushButton(QStringLiteral("Clear Image"), this);
  // Not auto-default, so giving it focus does not make it the button that Enter presses.
  JfBitBtn1->setAutoDefault(false);
  connect(JfBitBtn1, &QPushButton::clicked, this, &TForm13::JfBitBtn1Click);
  buttonRow()->insertWidget(0, JfBitBtn1);

  // The dialog sees keys before its controls: Escape always closes it.
  for (QWidget* w : std::initializer_list<QWidget*>{this, OkButton, JfBitBtn1}) w->installEventFilter(this);
  setFixedSize(400, 260);
  // Runs last because it paints the labels and the view created above.
  prepare();
}

void TForm13::setDialogs(IColorDialog* colours, IPictureFileDialog* pictures) {
  // A null argument selects the form's own dialog, so the click handlers never get a null dialog
  // after this call.
  colourDialog_ = colours ? colours : &ownColourDialog_;
  fileDialog_ = pictures ? pictures : &ownFileDialog_;
}

void TForm13::prepare() {
  ImageEnView1->setBackgroundWhite();
  for (const PageColourInfo& info : pageColours()) colourLabel(info.which, colours_.colour(info.which));
  ImageEnView1->clear();
  if (colours_.hasBackground()) showBackground(colours_.background());
}

QColor TForm13::labelColour(PageColour which) const {
  return ColourLabels[static_cast<std::size_t>(indexOf(which))]->palette().color(QPalette::Window);
}

void TForm13::colourLabel(PageColour which, const QColor& colour) {
  QLabel* label = ColourLabels[static_cast<std::size_t>(indexOf(which))];
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, colour);
  // The text stays readable on any colour.
  pal.setColor(QPalette::WindowText, qGray(colour.rgb()) < 128 ? Qt::white : Qt::black);
  label->setPalette(pal);
}

void TForm13::showBackground(const QString& path) {
  image::WorkImage picture;
  if (picture.loadFromFile(path))
    ImageEnView1->setImage(picture.image());
  else
    ImageEnView1->setImage(image::placeholderPicture(ImageEnView1->viewSize().width()));
}

void TForm13::ColourLabelClick(PageColour which) {
  // Only a confirmed colour repaints the label; choose has already written the store.
  if (const std::optional<QColor> chosen = colours_.choose(which, *colourDialog_)) colourLabel(which, *chosen);
}

void TForm13::JfLabel6Click() {
  if (const std::optional<QString> chosen = colours_.chooseBackground(*fileDialog_)) showBackground(*chosen);
}

void TForm13::JfBitBtn1Click() {
  // Clears the view and resets the store to the no-background value without asking any dialog.
  ImageEnView1->clear();
  colours_.clearBackground();
}

bool TForm13::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageEnView1 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    JfLabel6Click();
    return true;
  }
  // Applies to every object this form filters, the picture view included.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return widgets::DialogFrame::eventFilter(watched, event);
}

}  // namespace lvx::gallery
