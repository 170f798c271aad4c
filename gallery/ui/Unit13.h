#pragma once
// The page colours dialog ("Html Page Colors"): five colour labels, each
// opening the colour dialog on a click, and the page background picture,
// chosen by clicking its label or the preview and removed with "Clear Image".
// Every choice is written to the settings store at once.

#include "gallery/dialogs.h"
#include "gallery/page_colours.h"
#include "gallery/ui/page_colour_dialogs.h"
#include "platform/settings/settings_store.h"
#include "platform/widgets/dialog_frame.h"

#include <array>

class QPushButton;

namespace lvx::widgets {
class ImageView;
}

namespace lvx::gallery {

class TForm13 : public widgets::DialogFrame {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "Form13";
  static constexpr char kHeading[] = "Html Page Colors";

  explicit TForm13(settings::SettingsStore& settings, QWidget* parent = nullptr);

  // What the wizard's "Page Colors" does before showing the dialog: a white
  // preview, the labels in their stored colours, the stored background
  // picture in the preview.
  void prepare();

  // Tests answer the colour and open dialogs.
  void setDialogs(IColorDialog* colours, IPictureFileDialog* pictures);

  // The colour a label shows.
  QColor labelColour(PageColour which) const;

  // The five colour labels in the order of pageColours().
  std::array<widgets::ClickableLabel*, 5> ColourLabels{};
  widgets::ClickableLabel* JfLabel6;  // "Page BackGround Image"
  widgets::ImageView* ImageEnView1;   // the background preview
  QPushButton* JfBitBtn1;             // "Clear Image"
  QPushButton* JfBitBtn2;             // "Ok"

  void ColourLabelClick(PageColour which);
  void JfLabel6Click();
  void JfBitBtn1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void colourLabel(PageColour which, const QColor& colour);
  void showBackground(const QString& path);

  PageColours colours_;
  HtmlColorDialog ownColourDialog_{this};
  PictureFileDialog ownFileDialog_{this};
  IColorDialog* colourDialog_ = &ownColourDialog_;
  IPictureFileDialog* fileDialog_ = &ownFileDialog_;
};

}  // namespace lvx::gallery
