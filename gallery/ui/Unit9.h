#pragma once
// "Advanced Options": a heading and "Ok" / "Cancel"; it holds no settings.
// Reached only through the wizard's "Advanced" button, which is disabled.

#include "platform/widgets/dialog_frame.h"

namespace lvx::gallery {

class TForm9 : public widgets::DialogFrame {
  Q_OBJECT

 public:
  explicit TForm9(QWidget* parent = nullptr);

 protected:
  // For windows built on this one (the about box) with a heading of their own.
  TForm9(const QString& heading, QWidget* parent);
};

}  // namespace lvx::gallery
