/*
 * Builds the Resize dialog and runs it for the resize command. The constructor lays out a bold
 * title, a grid of labelled fields and the Ok and Cancel buttons. It then fills the size label and
 * both edits from the picture, and connects the edits only afterwards, so that typing, not
 * filling, turns the size list to "Custom". ResizeDialog makes a fresh form in begin, presets the
 * two lists and runs the form modally in ask, returning the four texts on Ok, and drops the form
 * in end; ask outside that span yields no answer.
 */
#include "viewer/ui/Unit6.h"

#include "platform/widgets/context_help.h"
#include "viewer/resize_table.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lvx::viewer {
namespace {

// The edits take whole numbers; what they hold is checked once more when the
// size is worked out.
constexpr int kMaxTyped = 99999;

// Typed text is never added to the list (NoInsert), and the box starts with no entry chosen and
// empty text, so the text that ask presets is the only thing shown.
QComboBox* editableList(const QStringList& items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(QString());
  return box;
}

}  // namespace

TForm6::TForm6(QSize picture, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QString::fromLatin1(kCaption));
  auto* layout = new QVBoxLayout(this);

  Label1 = new QLabel(QString::fromLatin1(kCaption), this);
  QFont heading = Label1->font();
  heading.setBold(true);
  Label1->setFont(heading);
  layout->addWidget(Label1);

  auto* grid = new QGridLayout;
  JfLabel2 = new QLabel(this);
  JfEdit1 = new QLineEdit(this);
  JfEdit2 = new QLineEdit(this);
  // The validator keeps to digits from 0 to kMaxTyped, but an empty or partly typed edit still
  // counts as intermediate input and can reach the answer as it stands.
  for (QLineEdit* edit : {JfEdit1, JfEdit2}) edit->setValidator(new QIntValidator(0, kMaxTyped, edit));
  JfComboBox2 = editableList(aspectFitChoices(), this);
  JfComboBox1 = editableList(newSizeChoices(), this);
  // Context numbers of the help file.
  widgets::setHelpContext(JfEdit1, 10);
  widgets::setHelpContext(JfEdit2, 20);
  widgets::setHelpContext(JfComboBox2, 30);
  widgets::setHelpContext(JfComboBox1, 40);
  int row = 0;
  // Each call puts a label, buddied to its field, in column 0 and the field in column 1 of the
  // next row, so the rows follow the order of the calls.
  auto add = [&](const char* label, QWidget* field) {
    auto* text = new QLabel(QString::fromLatin1(label), this);
    text->setBuddy(field);
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  };
  add("Current Size", JfLabel2);
  add("New Width", JfEdit1);
  add("New Height", JfEdit2);
  add("Aspect Fit", JfComboBox2);
  add("New Size", JfComboBox1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);

  JfBitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
  JfBitBtn2 = new QPushButton(QStringLiteral("Ok"), this);
  // Ok takes Enter; Cancel is kept from becoming the default when it has focus, so Enter never
  // cancels.
  JfBitBtn2->setDefault(true);
  JfBitBtn2->setAutoDefault(true);
  JfBitBtn1->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(JfBitBtn2);
  buttons->addWidget(JfBitBtn1);
  layout->addLayout(buttons);
  connect(JfBitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(JfBitBtn1, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects too

  // FormCreate: the picture's size.
  JfLabel2->setText(QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
  JfEdit1->setText(QString::number(picture.width()));
  JfEdit2->setText(QString::number(picture.height()));
  // Connected after the edits are filled: only the user's typing counts.
  connect(JfEdit1, &QLineEdit::textEdited, this, &TForm6::JfEdit1Change);
  connect(JfEdit2, &QLineEdit::textEdited, this, &TForm6::JfEdit2Change);
  // The dialog cannot be resized: the height is its hint and the width is at least 280.
  setFixedSize(sizeHint().expandedTo(QSize(280, 0)));
}

void TForm6::JfEdit1Change() { JfComboBox1->setEditText(QStringLiteral("Custom")); }

void TForm6::JfEdit2Change() { JfComboBox1->setEditText(QStringLiteral("Custom")); }

void TForm6::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every time the dialog shows, focus starts in the Aspect Fit list.
  JfComboBox2->setFocus();
}

ResizeDialog::~ResizeDialog() = default;

void ResizeDialog::begin(QSize picture) { form_ = std::make_unique<TForm6>(picture, parent_); }

std::optional<ResizeAnswer> ResizeDialog::ask(const QString& newSize, const QString& aspectFit) {
  // Without begin, or after end, there is no form and so no answer.
  if (!form_) return std::nullopt;
  form_->JfComboBox1->setEditText(newSize);
  form_->JfComboBox2->setEditText(aspectFit);
  // Cancel, Escape or closing the window all give no answer.
  if (form_->exec() != QDialog::Accepted) return std::nullopt;
  // The texts go back as typed; turning them into numbers happens elsewhere.
  return ResizeAnswer{form_->JfComboBox1->currentText(), form_->JfComboBox2->currentText(),
                      form_->JfEdit1->text(), form_->JfEdit2->text()};
}

// The form is destroyed, so the next begin builds one for the next picture's size.
void ResizeDialog::end() { form_.reset(); }

}  // namespace lvx::viewer
