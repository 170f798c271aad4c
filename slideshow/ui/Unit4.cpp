/*
 * Builds the Options dialog's three tabs from spin boxes, a check box and a radio group, fills
 * them from the settings the first time the dialog is shown, and saves them when it closes
 * accepted. Control runs from execute() through the modal exec() to showEvent(), which loads
 * values once via FormActivate(). Closing goes through done(), which sets the result first so that
 * FormClose() can tell "Ok" from "Cancel". values() gathers the controls into one OptionsValues,
 * which saveOptions() writes.
 */
#include "slideshow/ui/Unit4.h"

#include "slideshow/ui/up_down_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lvx {

namespace {

// Each spin box takes its minimum, maximum and step from one shared range constant, so the Width
// and Height boxes keep the same limits.
QSpinBox* upDown(const slideshow::UpDownRange& range, QWidget* parent) {
  return new UpDownBox(range.min, range.max, range.step, parent);
}

}  // namespace

TForm4::TForm4(settings::SettingsStore& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setWindowTitle(QString::fromLatin1(kCaption));

  JfLabel1 = new QLabel(QStringLiteral("Options"), this);
  QFont heading = JfLabel1->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.3);
  JfLabel1->setFont(heading);

  JfPageControl1 = new QTabWidget(this);
  auto* general = new QWidget;
  auto* slideShow = new QWidget;
  auto* thumbnails = new QWidget;
  JfPageControl1->addTab(general, QStringLiteral("General"));
  JfPageControl1->addTab(slideShow, QStringLiteral("SlideShow"));
  JfPageControl1->addTab(thumbnails, QStringLiteral("Thumbnails"));
  // Opens on the "SlideShow" tab, the second of the three.
  JfPageControl1->setCurrentIndex(1);

  // "General": how Delete removes a picture.
  TrashCheckBox = new QCheckBox(QStringLiteral("Delete moves pictures to the trash"), general);
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(TrashCheckBox);
  generalLayout->addStretch();

  // "SlideShow": the sequence and the delay.
  JfRadioGroup1 = new QGroupBox(QStringLiteral("Sequence"), slideShow);
  SequenceItems = new QButtonGroup(this);
  auto* items = new QVBoxLayout(JfRadioGroup1);
  // The button ids follow this order, 0 Forward, 1 Random, 2 Reverse, the same numbers the slide
  // show's sequence switch plays.
  const char* const names[slideshow::kSequenceItems] = {"Forward", "Random", "Reverse"};
  for (int i = 0; i < slideshow::kSequenceItems; ++i) {
    auto* item = new QRadioButton(QString::fromLatin1(names[i]), JfRadioGroup1);
    SequenceItems->addButton(item, i);
    items->addWidget(item);
  }
  DelayUpDown = upDown(slideshow::kDelayRange, slideShow);
  auto* slideLayout = new QVBoxLayout(slideShow);
  slideLayout->addWidget(JfRadioGroup1);
  auto* delayRow = new QHBoxLayout;
  delayRow->addWidget(new QLabel(QStringLiteral("Delay In Seconds"), slideShow));
  delayRow->addWidget(DelayUpDown);
  delayRow->addStretch();
  slideLayout->addLayout(delayRow);
  slideLayout->addStretch();

  // "Thumbnails": the quality, then width and height below it.
  QualityUpDown = upDown(slideshow::kQualityRange, thumbnails);
  WidthUpDown = upDown(slideshow::kThumbSizeRange, thumbnails);
  HeightUpDown = upDown(slideshow::kThumbSizeRange, thumbnails);
  auto* thumbLayout = new QFormLayout(thumbnails);
  thumbLayout->addRow(QStringLiteral("Thumbnail Jpeg Quality"), QualityUpDown);
  thumbLayout->addRow(QStringLiteral("Width"), WidthUpDown);
  thumbLayout->addRow(QStringLiteral("Height"), HeightUpDown);

  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setToolTip(QStringLiteral("Accept"));
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setAutoDefault(false);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(CancelButton);
  buttons->addWidget(OkButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(JfLabel1);
  layout->addWidget(JfPageControl1);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The dialog lives on the stack; the settings are already saved by done() when exec() returns.
void TForm4::execute(settings::SettingsStore& settings, QWidget* parent) {
  TForm4 dialog(settings, parent);  // centred on the main window
  dialog.exec();
}

void TForm4::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loaded only on the first show, so showing the dialog again does not overwrite edits the user
  // has made in it.
  if (loaded_) return;
  loaded_ = true;
  FormActivate();
}

void TForm4::FormActivate() {
  const slideshow::OptionsValues v = slideshow::loadOptions(settings_);
  DelayUpDown->setValue(v.delay);
  QualityUpDown->setValue(v.quality);
  WidthUpDown->setValue(v.width);
  HeightUpDown->setValue(v.height);
  TrashCheckBox->setChecked(v.deleteToTrash);
  // A stored sequence with no matching button leaves no item checked, so checkedId() later gives
  // -1 rather than a stale choice.
  if (QAbstractButton* item = SequenceItems->button(v.sequence)) {
    item->setChecked(true);
  } else if (QAbstractButton* checked = SequenceItems->checkedButton()) {
    SequenceItems->setExclusive(false);  // an exclusive group cannot uncheck its last item
    checked->setChecked(false);
    SequenceItems->setExclusive(true);
  }
}

slideshow::OptionsValues TForm4::values() const {
  slideshow::OptionsValues v;
  v.delay = DelayUpDown->value();
  // -1 when no radio button is checked.
  v.sequence = SequenceItems->checkedId();
  v.quality = QualityUpDown->value();
  v.width = WidthUpDown->value();
  v.height = HeightUpDown->value();
  v.deleteToTrash = TrashCheckBox->isChecked();
  return v;
}

// QDialog::done() records the result before FormClose() reads it; calling FormClose() first would
// see the previous result.
void TForm4::done(int result) {
  QDialog::done(result);
  FormClose();
}

void TForm4::FormClose() {
  if (this->result() != QDialog::Accepted) return;
  // A number still being typed counts as typed (or not, when out of range).
  for (QSpinBox* box : {DelayUpDown, QualityUpDown, WidthUpDown, HeightUpDown}) box->interpretText();
  // values() is read after interpretText(), so a number the user was still typing is saved, while
  // an out-of-range one leaves the box's previous value.
  slideshow::saveOptions(settings_, values());
}

}  // namespace lvx
