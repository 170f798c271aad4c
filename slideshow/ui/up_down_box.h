#pragma once
// A number box bound to its up-down. The arrows step the value within the
// range; a number typed into the box is taken over only when the typing is
// done (Enter, leaving the box, or the dialog's "Ok") and only when it is a
// whole number within the range. Anything else leaves the value held before:
// typing 250 into a box of 1 to 100 keeps what it held, not 25.

#include <QSpinBox>

namespace lvx {

class UpDownBox : public QSpinBox {
  Q_OBJECT
 public:
  UpDownBox(int minimum, int maximum, int step, QWidget* parent = nullptr);

 protected:
  // Digits (and a leading minus) may be typed freely; only a number within
  // the range is acceptable.
  QValidator::State validate(QString& text, int& pos) const override;
};

}  // namespace lvx
