#pragma once
// The question before a gallery run replaces files that no earlier gallery
// wrote: a message box with "Replace" and "Cancel" ("Cancel" the default).

#include "gallery/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace lvx::gallery {

class ReplaceQuestion : public IReplaceQuestion {
 public:
  static constexpr char kReplace[] = "Replace";
  static constexpr char kCancel[] = "Cancel";

  // Centred on `owner` (the main window) when it is shown.
  explicit ReplaceQuestion(QWidget* owner = nullptr) : owner_(owner) {}
  bool askReplace(const QString& text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace lvx::gallery
