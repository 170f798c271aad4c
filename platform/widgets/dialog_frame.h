#pragma once
// The frame of the program's small dialogs: a bold heading at the top (also
// the window's title), the dialog's own content below it, and the "Ok"
// (default button, hint "Accept") and "Cancel" buttons at the bottom right.
// Escape and the window's close button close it like "Cancel". A dialog
// builds its content into body() and may add buttons beside Ok and Cancel.

#include <QDialog>
#include <QLabel>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace lvx::widgets {

class DialogFrame : public QDialog {
  Q_OBJECT

 public:
  explicit DialogFrame(const QString& heading, QWidget* parent = nullptr);

  QLabel* TitleLabel;
  QPushButton* OkButton;      // "Ok": accepts
  QPushButton* CancelButton;  // "Cancel": rejects

  // Where the dialog's own controls go, between the heading and the buttons.
  QVBoxLayout* body() const { return body_; }
  // The button row; widgets inserted at the front stand left of the stretch.
  QHBoxLayout* buttonRow() const { return buttons_; }

 private:
  QVBoxLayout* body_;
  QHBoxLayout* buttons_;
};

// A label that reports a left click, for texts that act like buttons (the
// page colours, links of the about box).
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace lvx::widgets
