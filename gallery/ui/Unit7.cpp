/*
 * Builds and runs the "Create Html Pages" wizard. The constructor lays out every control once
 * through buildControls. On the first show, FormActivate copies a WizardFields read from the store
 * into the widgets. An Ok close goes through done to writeFields, which reads every widget back,
 * writes the fields and pushes the three editable texts onto their history lists. Browse, Page
 * Colors and Advanced each run a modal sub-dialog on the stack.
 */
#include "gallery/ui/Unit7.h"

#include "gallery/ui/Unit13.h"
#include "gallery/ui/Unit8.h"
#include "gallery/ui/Unit9.h"
#include "gallery/wizard_fields.h"
#include "platform/fs.h"
#include "platform/widgets/context_help.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lvx::gallery {

namespace keys = settings::keys;

namespace {

constexpr char kImageLinksText[] =
    "If the generated HTML files will be located in a seperate folder from the images, an optional prefix can "
    "be plcaed in front of the image links specifying their location.";

// Context numbers of the help file.
void helpContext(QWidget* w, int context) { widgets::setHelpContext(w, context); }

// Both size pairs use this box, which runs from 0 to 100 without wrapping. QSpinBox::setValue
// clamps a stored value outside that range, so a stored width of 150 shows as 100 and is written
// back as 100 on Ok.
QSpinBox* upDown(QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, 100);
  box->setWrapping(false);
  return box;
}

// Each item shows its text and carries its stored value as item data, which writeFields reads back
// with currentData.
QComboBox* itemList(std::span<const ListItem> items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  for (const ListItem& item : items) box->addItem(QString::fromLatin1(item.text), QString::fromLatin1(item.value));
  return box;
}

// Pressing Enter does not add the typed text to the list; the list changes only through
// addToHistory when the wizard closes with Ok.
QComboBox* historyBox(QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

// Selects the stored item; an unknown value leaves the list on `fallback`.
void selectItem(QComboBox* box, std::span<const ListItem> items, const QString& stored, int fallback) {
  // Example: a stored format of "JPG - JPEG" matches item 1 by its text, while an empty or unknown
  // text gives -1 and so the fallback.
  const int i = itemIndex(items, stored);
  box->setCurrentIndex(i >= 0 ? i : fallback);
}

// Besides greying the control out, this adds the "not available" tooltip. The control's value is
// still filled and written like any other.
void disable(QWidget* w) {
  w->setEnabled(false);
  w->setToolTip(QString::fromLatin1(TForm7::kNotAvailable));
}

}  // namespace

TForm7::TForm7(settings::SettingsStore& settings, const QString& selectedFolder, QWidget* parent)
    : widgets::DialogFrame(QString::fromLatin1(kCaption), parent),
      settings_(settings),
      selectedFolder_(selectedFolder) {
  buildControls();
}

void TForm7::buildControls() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  body()->addLayout(columns);

  // Thumbnail Image
  auto* thumbGroup = new QGroupBox(QStringLiteral("Thumbnail Image"), this);
  auto* thumb = new QGridLayout(thumbGroup);
  JfComboBox1 = itemList(kFormatItems, thumbGroup);
  helpContext(JfComboBox1, 1002);
  JfEdit1 = upDown(thumbGroup);
  JfEdit2 = upDown(thumbGroup);
  helpContext(JfEdit1, 1012);
  helpContext(JfEdit2, 1012);
  JfCheckBox5 = new QCheckBox(QStringLiteral("Maintain Aspect Ratio"), thumbGroup);
  helpContext(JfCheckBox5, 1022);
  thumb->addWidget(new QLabel(QStringLiteral("Format"), thumbGroup), 0, 0);
  thumb->addWidget(JfComboBox1, 0, 1, 1, 3);
  thumb->addWidget(new QLabel(QStringLiteral("Size"), thumbGroup), 1, 0);
  thumb->addWidget(JfEdit1, 1, 1);
  thumb->addWidget(JfEdit2, 1, 2);
  thumb->addWidget(new QLabel(QStringLiteral("Width/Height"), thumbGroup), 1, 3);
  thumb->addWidget(JfCheckBox5, 2, 1, 1, 3);
  left->addWidget(thumbGroup);

  // Page Settings
  auto* pageGroup = new QGroupBox(QStringLiteral("Page Settings"), this);
  auto* page = new QGridLayout(pageGroup);
  JfComboBox2 = historyBox(pageGroup);
  helpContext(JfComboBox2, 1102);
  JfEdit3 = upDown(pageGroup);
  JfEdit4 = upDown(pageGroup);
  helpContext(JfEdit3, 1112);
  helpContext(JfEdit4, 1112);
  page->addWidget(new QLabel(QStringLiteral("Title"), pageGroup), 0, 0);
  page->addWidget(JfComboBox2, 0, 1, 1, 3);
  page->addWidget(new QLabel(QStringLiteral("Size"), pageGroup), 1, 0);
  page->addWidget(JfEdit3, 1, 1);
  page->addWidget(JfEdit4, 1, 2);
  page->addWidget(new QLabel(QStringLiteral("Rows/Columns"), pageGroup), 1, 3);
  left->addWidget(pageGroup);
  left->addStretch();

  // Output
  auto* outGroup = new QGroupBox(QStringLiteral("Output"), this);
  auto* out = new QGridLayout(outGroup);
  JfComboBox3 = new QComboBox(outGroup);
  // The folder is not editable: it changes only through Browse, and its one item is what
  // writeFields stores.
  JfComboBox3->setEditable(false);
  JfComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  JfComboBox3->setMinimumContentsLength(24);
  helpContext(JfComboBox3, 1122);
  JfBitBtn5 = new QPushButton(QStringLiteral("Browse"), outGroup);
  // Because Browse is not auto-default, focusing it does not make it the button that Enter
  // presses.
  JfBitBtn5->setAutoDefault(false);
  helpContext(JfBitBtn5, 1062);
  JfRadioGroup1 = new QGroupBox(QStringLiteral("Overwrite"), outGroup);
  auto* overwrite = new QHBoxLayout(JfRadioGroup1);
  // There is one radio button per kOverWriteItems entry, in that order. Because they share a
  // parent, checking one unchecks the others.
  for (int i = 0; i < 4; ++i) {
    OverWriteButtons[i] = new QRadioButton(QString::fromLatin1(kOverWriteItems[i].text), JfRadioGroup1);
    overwrite->addWidget(OverWriteButtons[i]);
  }
  // Disabling the group disables its four buttons too, but FormActivate still checks one of them
  // and writeFields still stores it.
  disable(JfRadioGroup1);
  JfCheckBox1 = new QCheckBox(QStringLiteral("Copy Source Images"), outGroup);
  JfCheckBox2 = new QCheckBox(QStringLiteral("Launch Browser"), outGroup);
  JfCheckBox3 = new QCheckBox(QStringLiteral("Maintain Directory Structure"), outGroup);
  for (QCheckBox* c : {JfCheckBox1, JfCheckBox2, JfCheckBox3}) disable(c);
  helpContext(JfCheckBox1, 1072);
  helpContext(JfCheckBox2, 1082);
  JfCheckBox4 = new QCheckBox(QStringLiteral("Copy Source Images"), outGroup);
  JfCheckBox4->setEnabled(false);
  JfCheckBox4->hide();
  out->addWidget(new QLabel(QStringLiteral("Folder"), outGroup), 0, 0);
  out->addWidget(JfComboBox3, 0, 1);
  out->addWidget(JfBitBtn5, 0, 2);
  out->addWidget(JfRadioGroup1, 1, 0, 1, 3);
  out->addWidget(JfCheckBox1, 2, 0, 1, 3);
  out->addWidget(JfCheckBox2, 3, 0, 1, 3);
  out->addWidget(JfCheckBox3, 4, 0, 1, 3);
  right->addWidget(outGroup);

  // Image Links
  auto* linkGroup = new QGroupBox(QStringLiteral("Image Links"), this);
  auto* links = new QGridLayout(linkGroup);
  auto* explanation = new QLabel(QString::fromLatin1(kImageLinksText), linkGroup);
  explanation->setWordWrap(true);
  JfComboBox4 = itemList(kLinkPrefixItems, linkGroup);
  JfComboBox5 = itemList(kLinkPrefixItems, linkGroup);
  JfComboBox6 = historyBox(linkGroup);
  JfComboBox7 = historyBox(linkGroup);
  for (QWidget* w : std::initializer_list<QWidget*>{JfComboBox4, JfComboBox5, JfComboBox6, JfComboBox7})
    helpContext(w, 1132);
  links->addWidget(explanation, 0, 0, 1, 3);
  links->addWidget(new QLabel(QStringLiteral("Thumbnail"), linkGroup), 1, 0);
  links->addWidget(JfComboBox4, 1, 1);
  links->addWidget(JfComboBox6, 1, 2);
  links->addWidget(new QLabel(QStringLiteral("Source"), linkGroup), 2, 0);
  links->addWidget(JfComboBox5, 2, 1);
  links->addWidget(JfComboBox7, 2, 2);
  links->setColumnStretch(2, 1);
  right->addWidget(linkGroup);
  right->addStretch();

  // Buttons: Settings, Page Colors and Advanced on the left; Ok and Cancel.
  JfBitBtn2 = OkButton;
  JfBitBtn1 = CancelButton;
  JfBitBtn3 = new QPushButton(QStringLiteral("Settings"), this);
  disable(JfBitBtn3);
  JfBitBtn4 = new QPushButton(QStringLiteral("Page Colors"), this);
  JfBitBtn6 = new QPushButton(QStringLiteral("Advanced"), this);
  JfBitBtn6->setEnabled(false);
  // Inserting at 0, 1 and 2 puts these three buttons ahead of the row's existing buttons, keeping
  // this order.
  int at = 0;
  for (QPushButton* b : {JfBitBtn3, JfBitBtn4, JfBitBtn6}) {
    b->setAutoDefault(false);
    buttonRow()->insertWidget(at++, b);
  }
  connect(JfBitBtn5, &QPushButton::clicked, this, &TForm7::JfBitBtn5Click);
  connect(JfBitBtn4, &QPushButton::clicked, this, &TForm7::JfBitBtn4Click);
  connect(JfBitBtn6, &QPushButton::clicked, this, &TForm7::JfBitBtn6Click);
  // The size is fixed only after every group and button is in place, so the hint covers the whole
  // layout.
  setFixedSize(sizeHint());
}

void TForm7::showEvent(QShowEvent* event) {
  // The fields are filled before the base showEvent, so they already hold stored values when the
  // dialog appears.
  FormActivate();
  widgets::DialogFrame::showEvent(event);
}

void TForm7::FormActivate() {
  // showEvent runs again each time the dialog is shown anew; the flag keeps edits made since the
  // first fill from being overwritten.
  if (filled_) return;
  filled_ = true;
  const WizardFields f = WizardFields::read(settings_, selectedFolder_);
  selectItem(JfComboBox1, kFormatItems, f.format, 1);
  JfEdit1->setValue(f.thumbnailWidth);
  JfEdit2->setValue(f.thumbnailHeight);
  JfCheckBox5->setChecked(f.maintainAspectRatio);
  JfComboBox2->clear();
  JfComboBox2->addItems(readHistory(settings_, keys::HtmlTitleHistory));
  // The stored title is set after the history is loaded, so it shows even when it is not in the
  // list.
  JfComboBox2->setEditText(f.pageTitle);
  JfEdit3->setValue(f.columns);
  JfEdit4->setValue(f.rows);
  JfComboBox3->clear();
  // The stored folder is used, or the main window's selected folder when none is stored.
  JfComboBox3->addItem(f.outputDir);
  // The stored number is matched as text against the item values. A stored 3 checks index 2,
  // "Ask"; an unknown 7 gives -1 and checks "Yes".
  const int overwrite = itemIndex(kOverWriteItems, QString::number(f.overWrite));
  OverWriteButtons[overwrite >= 0 ? overwrite : 0]->setChecked(true);
  JfCheckBox1->setChecked(f.copyImages);
  JfCheckBox2->setChecked(f.startBrowser);
  JfCheckBox3->setChecked(f.maintainDirectory);
  selectItem(JfComboBox4, kLinkPrefixItems, f.thumbnailPrefix, 0);
  selectItem(JfComboBox5, kLinkPrefixItems, f.sourcePrefix, 0);
  JfComboBox6->clear();
  JfComboBox6->addItems(readHistory(settings_, keys::HtmlThumbnailPrefixHistory));
  // The custom prefix boxes open empty. Their texts are kept only in their history lists.
  JfComboBox6->setEditText(QString());
  JfComboBox7->clear();
  JfComboBox7->addItems(readHistory(settings_, keys::HtmlSourcePrefixHistory));
  JfComboBox7->setEditText(QString());
}

void TForm7::writeFields() {
  FormActivate();  // a wizard closed before it was shown writes what is stored
  WizardFields f;
  f.format = JfComboBox1->currentData().toString();
  f.thumbnailWidth = JfEdit1->value();
  f.thumbnailHeight = JfEdit2->value();
  f.maintainAspectRatio = JfCheckBox5->isChecked();
  f.pageTitle = JfComboBox2->currentText();
  f.columns = JfEdit3->value();
  f.rows = JfEdit4->value();
  f.outputDir = JfComboBox3->currentText();
  // Example: with "Rename" (index 3) checked, the stored number is 2. The field stays 0 if no
  // button is checked.
  f.overWrite = 0;
  for (int i = 0; i < 4; ++i)
    if (OverWriteButtons[i]->isChecked()) f.overWrite = QString::fromLatin1(kOverWriteItems[i].value).toInt();
  f.copyImages = JfCheckBox1->isChecked();
  f.startBrowser = JfCheckBox2->isChecked();
  f.maintainDirectory = JfCheckBox3->isChecked();
  // The link boxes store the item value ("0", "1" or "2"), not the text shown.
  f.thumbnailPrefix = JfComboBox4->currentData().toString();
  f.sourcePrefix = JfComboBox5->currentData().toString();
  f.write(settings_);
  addToHistory(settings_, keys::HtmlTitleHistory, f.pageTitle);
  addToHistory(settings_, keys::HtmlThumbnailPrefixHistory, JfComboBox6->currentText());
  addToHistory(settings_, keys::HtmlSourcePrefixHistory, JfComboBox7->currentText());
}

void TForm7::done(int result) {
  // Only an Ok close writes the fields. Cancel leaves the store as it was, apart from what Browse
  // and the page colours dialog have already written.
  if (result == QDialog::Accepted) writeFields();
  widgets::DialogFrame::done(result);
}

void TForm7::JfBitBtn5Click() {
  // The tree stays on TForm8's initial folder when the box is empty or names a missing folder.
  TForm8 browser(this);
  const QString current = JfComboBox3->currentText();
  if (!current.isEmpty() && folderExists(current)) browser.setFolder(current);
  if (browser.exec() != QDialog::Accepted) return;
  const QString chosen = browser.folder();
  if (chosen.isEmpty()) return;
  // The browse folder is stored at once, whatever the wizard's answer; the output folder itself
  // waits for Ok. Cancel or an empty choice leaves everything untouched.
  settings::write(settings_, keys::BrowseDir, chosen);
  JfComboBox3->clear();
  JfComboBox3->addItem(chosen);
}

void TForm7::JfBitBtn4Click() {
  TForm13 colours(settings_, this);
  // prepare loads the stored colours and picture before the dialog shows. The dialog's result is
  // not used.
  colours.prepare();
  colours.exec();
}

void TForm7::JfBitBtn6Click() {
  TForm9 advanced(this);
  advanced.exec();
}

bool GalleryWizard::execute(const QString& selectedFolder) {
  // A new wizard is built for each run, so filled_ starts false and the fields are filled afresh.
  // The call returns true only for Ok.
  TForm7 wizard(settings_, selectedFolder, parent_);
  return wizard.exec() == QDialog::Accepted;
}

}  // namespace lvx::gallery
