#pragma once
// The Options dialog: the slide show's sequence and delay, the thumbnails'
// JPEG quality, width and height, and whether Delete moves pictures to the
// trash. It reads the settings when it opens and writes them only when closed
// with "Ok".

#include "platform/settings/settings_store.h"
#include "slideshow/options.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lvx {

class TForm4 : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kCaption[] = "Sequence";

  explicit TForm4(settings::SettingsStore& settings, QWidget* parent = nullptr);

  // "&Edit" > "&Options": a fresh dialog, shown modally.
  static void execute(settings::SettingsStore& settings, QWidget* parent);

  QLabel* JfLabel1;              // "Options"
  QTabWidget* JfPageControl1;    // "General", "SlideShow", "Thumbnails"
  QCheckBox* TrashCheckBox;      // "General": "Delete moves pictures to the trash"
  QGroupBox* JfRadioGroup1;      // "Sequence"
  QButtonGroup* SequenceItems;   // "Forward" 0, "Random" 1, "Reverse" 2
  QSpinBox* DelayUpDown;         // "Delay In Seconds"
  QSpinBox* QualityUpDown;       // "Thumbnail Jpeg Quality"
  QSpinBox* WidthUpDown;         // "Width"
  QSpinBox* HeightUpDown;        // "Height"
  QPushButton* OkButton;         // "Ok", hint "Accept"
  QPushButton* CancelButton;     // "Cancel"

  // Loads the five values into the controls.
  void FormActivate();
  // Saves them when the dialog's result is "Ok".
  void FormClose();
  // What the controls hold now.
  slideshow::OptionsValues values() const;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  settings::SettingsStore& settings_;
  bool loaded_ = false;
};

}  // namespace lvx
