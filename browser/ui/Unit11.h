#pragma once
// The small progress dialog of Remove Orphans and the gallery run: a label, a
// bar and Cancel. It is shown without being modal; Cancel, Escape and closing
// it any other way set the stop flags of both commands, and a closed dialog
// destroys itself.

#include "platform/ports.h"
#include "state/main_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lvx {

namespace widgets {
class ProgressBarControl;
}

class TForm11 : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "Creating HTML";
  static constexpr int kClientWidth = 247;
  static constexpr int kClientHeight = 134;

  // A top-level window of the application (no owner window); `orphans` and
  // `gallery` hold the flags the dialog sets.
  TForm11(OrphanState& orphans, GalleryState& gallery);

  QLabel* Label1;                              // "Scanning For Orphans" until its user says otherwise
  widgets::ProgressBarControl* JfProgressBar1;
  QPushButton* JfBitBtn1;                      // "Cancel"

  // Cancel: stop the commands, then close.
  void JfBitBtn1Click();
  // Any close request: stop the commands; always granted.
  bool FormCloseQuery();
  void FormClose();
  // Topmost, centred on the screen, at its client size.
  void FormActivate();

  // True once the window has closed (it is destroyed soon after).
  bool isClosed() const { return closed_; }

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void setStopFlags();
  OrphanState& orphans_;
  GalleryState& gallery_;
  bool closed_ = false;
};

// The port through which long commands use the dialog: each open() makes and
// shows a fresh TForm11; once that is closed, by its user or by close(), the
// other calls do nothing.
class ProgressDialog : public IProgressDialog {
 public:
  ProgressDialog(OrphanState& orphans, GalleryState& gallery) : orphans_(orphans), gallery_(gallery) {}
  ~ProgressDialog() override;

  void open(const QString& label) override;
  bool isOpen() const override;
  void setLabel(const QString& text) override;
  void setMaximum(int maximum) override;
  void setPosition(int position) override;
  void close() override;

  // The dialog while it is open, null otherwise.
  TForm11* form() const { return isOpen() ? form_.data() : nullptr; }

 private:
  OrphanState& orphans_;
  GalleryState& gallery_;
  QPointer<TForm11> form_;
};

}  // namespace lvx
