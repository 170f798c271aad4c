#pragma once
// The controls of each page of the colour-adjustment and effects dialogs.
// An editor only holds controls: it turns them into the page's parameters and
// back, and says when they change.

#include "viewer/effects_ops.h"
#include "viewer/preview_pages.h"

#include <QImage>
#include <QWidget>

namespace lvx::viewer {

class PageEditor : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  virtual effects::Params params() const = 0;
  // Sets the controls; parameters of another page are ignored.
  virtual void setParams(const effects::Params& params) = 0;

 signals:
  void changed();
};

// The editor of `page`, starting from the page's default values. `original`
// is the reduced copy the preview works on (the FFT page shows its spectrum).
PageEditor* makePageEditor(PreviewPage page, const QImage& original, QWidget* parent = nullptr);

}  // namespace lvx::viewer
