/*
 * Configures a spin box with a fixed range and step that takes typed numbers only on commit, and
 * filters keystrokes to digits with an optional leading minus.
 */
#include "slideshow/ui/up_down_box.h"

namespace lvx {

UpDownBox::UpDownBox(int minimum, int maximum, int step, QWidget* parent) : QSpinBox(parent) {
  setRange(minimum, maximum);
  setSingleStep(step);
  setAccelerated(false);
  // The value changes when the typing is done, not with each digit typed.
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QValidator::State UpDownBox::validate(QString& text, int& pos) const {
  (void)pos;
  const QString t = text.trimmed();
  if (t.isEmpty() || t == QLatin1String("-")) return QValidator::Intermediate;
  for (qsizetype i = 0; i < t.size(); ++i)
    if (!t[i].isDigit() && !(i == 0 && t[i] == QLatin1Char('-'))) return QValidator::Invalid;
  bool ok = false;
  const int value = t.toInt(&ok);
  // Text such as "250" in a 1 to 100 box, or digits too long for an int, stay Intermediate, so
  // committing them brings back the previous value.
  return ok && value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

}  // namespace lvx
