#pragma once
// The colour-adjustment and effects dialog: the original beside the result,
// live on a reduced copy, above the pages of the chosen set. `PreviewDialogs`
// is what the viewer calls: it shows the dialog and, on "Ok", applies the
// page's operation to the picture at full size.

#include "viewer/effects_port.h"
#include "viewer/preview_pages.h"
#include "viewer/preview_session.h"

#include <QDialog>

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;

namespace lvx::widgets {
class ImageView;
}

namespace lvx::viewer {

class PageEditor;

class PreviewDialog : public QDialog {
  Q_OBJECT
 public:
  PreviewDialog(PreviewSet set, const PreviewSession& session, QWidget* parent = nullptr);

  PreviewPage currentPage() const;
  void setCurrentPage(PreviewPage page);
  // The current page's values.
  effects::Params params() const;
  // Shows the page these values belong to and sets its controls.
  void setParams(const effects::Params& params);
  // What the result preview shows now.
  QImage resultPreview() const { return result_; }

  QTabWidget* JfPageControl1;  // the pages
  QPushButton* JfBitBtn2;      // "Ok"
  QPushButton* JfBitBtn1;      // "Cancel"

 private:
  void refresh();

  const PreviewSession& session_;
  std::vector<PreviewPage> pages_;
  std::vector<PageEditor*> editors_;
  widgets::ImageView* originalView_;
  widgets::ImageView* resultView_;
  QLabel* resultLabel_;
  QImage result_;
};

class PreviewDialogs : public IPreviewDialogs {
 public:
  explicit PreviewDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<QImage> run(PreviewSet set, const QImage& picture, const QRect& selection,
                            const std::function<void(int percent)>& progress) override;

 private:
  QWidget* parent_;
  std::map<PreviewSet, PreviewPage> lastPage_;  // each set opens on the page last confirmed
};

}  // namespace lvx::viewer
