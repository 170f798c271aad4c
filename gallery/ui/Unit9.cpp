/*
 * The public constructor fixes the size at 300 by 160; the protected one leaves it free.
 */
#include "gallery/ui/Unit9.h"

namespace lvx::gallery {

TForm9::TForm9(QWidget* parent) : TForm9(QStringLiteral("Advanced Options"), parent) {
  setFixedSize(300, 160);
}

TForm9::TForm9(const QString& heading, QWidget* parent) : widgets::DialogFrame(heading, parent) {}

}  // namespace lvx::gallery
