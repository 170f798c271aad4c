#pragma once
// The "Create Html Pages" wizard: the gallery's thumbnail, page and output
// settings. Its fields are filled from the settings store when it is first
// shown and written back only when it closes with "Ok". "Browse" chooses the
// output folder, "Page Colors" opens the page colours dialog (whose choices
// are stored at once, whatever the wizard's answer).

#include "gallery/dialogs.h"
#include "platform/settings/settings_store.h"
#include "platform/widgets/dialog_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace lvx::gallery {

class TForm7 : public widgets::DialogFrame {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "Create Html Pages";
  static constexpr char kNotAvailable[] = "This feature not available yet";

  // `selectedFolder`: the folder selected in the main window, the output
  // folder offered when none is stored.
  TForm7(settings::SettingsStore& settings, const QString& selectedFolder, QWidget* parent = nullptr);

  // "Thumbnail Image"
  QComboBox* JfComboBox1;  // Format
  QSpinBox* JfEdit1;       // Width (with its up-down)
  QSpinBox* JfEdit2;       // Height
  QCheckBox* JfCheckBox5;  // Maintain Aspect Ratio
  // "Page Settings"
  QComboBox* JfComboBox2;  // Title, with its history
  QSpinBox* JfEdit3;       // Rows: stored as Columns
  QSpinBox* JfEdit4;       // Columns: stored as Rows
  // "Output"
  QComboBox* JfComboBox3;  // Folder
  QPushButton* JfBitBtn5;  // Browse
  QGroupBox* JfRadioGroup1;  // Overwrite (disabled)
  QRadioButton* OverWriteButtons[4];
  QCheckBox* JfCheckBox1;  // Copy Source Images (disabled)
  QCheckBox* JfCheckBox2;  // Launch Browser (disabled)
  QCheckBox* JfCheckBox3;  // Maintain Directory Structure (disabled)
  QCheckBox* JfCheckBox4;  // hidden, not stored
  // "Image Links"
  QComboBox* JfComboBox4;  // Thumbnail
  QComboBox* JfComboBox5;  // Source
  QComboBox* JfComboBox6;  // custom thumbnail prefix, with its history
  QComboBox* JfComboBox7;  // custom source prefix, with its history
  // Buttons
  QPushButton* JfBitBtn2;  // Ok
  QPushButton* JfBitBtn1;  // Cancel
  QPushButton* JfBitBtn3;  // Settings (disabled)
  QPushButton* JfBitBtn4;  // Page Colors
  QPushButton* JfBitBtn6;  // Advanced (disabled)

  // Fills the fields from the settings store (once: edits made before a
  // sub-dialog closes are kept).
  void FormActivate();
  // Browse: the folder browser, placed on the output folder when it exists.
  void JfBitBtn5Click();
  // Page Colors.
  void JfBitBtn4Click();
  // Advanced (its button is disabled).
  void JfBitBtn6Click();

  // Closing with Ok writes every field (and the history lists).
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  void writeFields();

  settings::SettingsStore& settings_;
  QString selectedFolder_;
  bool filled_ = false;
};

// Shows a fresh wizard for each gallery run.
class GalleryWizard : public IGalleryWizard {
 public:
  GalleryWizard(settings::SettingsStore& settings, QWidget* parent) : settings_(settings), parent_(parent) {}
  bool execute(const QString& selectedFolder) override;

 private:
  settings::SettingsStore& settings_;
  QWidget* parent_;
};

}  // namespace lvx::gallery
