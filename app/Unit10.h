#pragma once
// The about box: the advanced-options dialog's frame with a banner, the
// program's version and two links (the home page and a mail to support).

#include "gallery/ui/Unit9.h"
#include "platform/help/help_commands.h"
#include "platform/widgets/dialog_frame.h"

class QLabel;

namespace lvx::app {

class TForm10 : public gallery::TForm9 {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "About Lumivex";
  static constexpr QSize kBannerSize{371, 90};

  // Centred on `owner` when there is one.
  TForm10(help::HelpCommands& commands, QWidget* owner = nullptr);

  QLabel* Image1;                    // the banner
  QLabel* JfLabel4;                  // "Lumivex Version :"
  QLabel* JfLabel5;                  // the version
  widgets::ClickableLabel* JfLabel1;  // "Lumivex Homepage"
  widgets::ClickableLabel* JfLabel3;  // "Contact Us <address>"

  // The links.
  void JfLabel1Click();
  void JfLabel3Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  help::HelpCommands& commands_;
  QWidget* owner_;
};

}  // namespace lvx::app
