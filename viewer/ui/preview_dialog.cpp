/*
 * Builds the preview dialog from two image panes and a tab for each page editor. A change on the
 * shown tab, or a switch of tab, reruns refresh, which previews the current page's values on the
 * session's reduced copy and decides whether Ok is enabled. PreviewDialogs::run checks the picture
 * first and reopens each set on its last confirmed page. After Ok it applies the chosen values at
 * full size under a wait cursor, and warns when the result is null.
 */
#include "viewer/ui/preview_dialog.h"

#include "platform/widgets/image_view.h"
#include "viewer/ui/preview_page_editors.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lvx::viewer {
namespace {

widgets::ImageView* previewPane(const QString& name) {
  auto* view = new widgets::ImageView;
  view->setObjectName(name);
  // Room for the reduced copy at 100 % inside the frame.
  view->setMinimumSize(kPreviewBox + QSize(4, 4));
  return view;
}

}  // namespace

PreviewDialog::PreviewDialog(PreviewSet set, const PreviewSession& session, QWidget* parent)
    : QDialog(parent), session_(session), pages_(pagesOf(set)) {
  setWindowTitle(setTitle(set));
  setModal(true);

  originalView_ = previewPane(QStringLiteral("original"));
  resultView_ = previewPane(QStringLiteral("result"));
  originalView_->setImage(session.original());
  auto* originalLabel = new QLabel(QStringLiteral("Original"));
  resultLabel_ = new QLabel(QStringLiteral("Result"));
  auto* previews = new QHBoxLayout;
  for (auto [label, view] : {std::pair{originalLabel, originalView_}, std::pair{resultLabel_, resultView_}}) {
    auto* column = new QVBoxLayout;
    column->addWidget(label);
    column->addWidget(view, 1);
    previews->addLayout(column);
  }

  JfPageControl1 = new QTabWidget;
  for (PreviewPage page : pages_) {
    PageEditor* editor = makePageEditor(page, session.original());
    editors_.push_back(editor);
    JfPageControl1->addTab(editor, pageTitle(page));
    // Only the visible editor's changes refresh; a hidden page is previewed when its tab is shown,
    // through currentChanged.
    connect(editor, &PageEditor::changed, this, [this, editor] {
      if (editor == JfPageControl1->currentWidget()) refresh();
    });
  }
  connect(JfPageControl1, &QTabWidget::currentChanged, this, [this] { refresh(); });

  JfBitBtn2 = new QPushButton(QStringLiteral("Ok"));
  JfBitBtn1 = new QPushButton(QStringLiteral("Cancel"));
  JfBitBtn2->setDefault(true);
  connect(JfBitBtn2, &QPushButton::clicked, this, &QDialog::accept);
  connect(JfBitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(JfBitBtn2);
  buttons->addWidget(JfBitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(previews, 1);
  layout->addWidget(JfPageControl1);
  layout->addLayout(buttons);
  // One refresh once the layout is built, so the result pane, its label and Ok match the first
  // page before the dialog shows.
  refresh();
}

// std::max turns QTabWidget's -1 (no current tab) into 0.
PreviewPage PreviewDialog::currentPage() const { return pages_.at(std::max(0, JfPageControl1->currentIndex())); }

void PreviewDialog::setCurrentPage(PreviewPage page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  // A page that is not in this set leaves the tab as it is.
  if (it != pages_.end()) JfPageControl1->setCurrentIndex(static_cast<int>(it - pages_.begin()));
}

effects::Params PreviewDialog::params() const {
  return editors_.at(std::max(0, JfPageControl1->currentIndex()))->params();
}

void PreviewDialog::setParams(const effects::Params& params) {
  const PreviewPage page = pageOf(params);
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  // Values that belong to a page outside this set are ignored.
  if (it == pages_.end()) return;
  // Switching the tab raises currentChanged and refreshes with the editor's old values; an editor
  // whose setParams raises changed then refreshes once more, now as the current widget.
  setCurrentPage(page);
  editors_[it - pages_.begin()]->setParams(params);
}

void PreviewDialog::refresh() {
  const effects::Params now = params();
  // The preview runs on every refresh; a null image clears the result pane.
  result_ = session_.preview(now);
  if (result_.isNull()) resultView_->clear();
  else resultView_->setImage(result_);
  // Ok stays off for an operation that would refuse the work area's size.
  const bool fits = effects::takesSize(now, session_.area().size());
  JfBitBtn2->setEnabled(fits);
  if (!fits) {
    // Integer division shows whole megapixels: a limit of 4'500'000 would read as 4.
    resultLabel_->setText(QStringLiteral("Result (too large to clean: select a part of at most %1 megapixels)")
                              .arg(effects::kFftMaxPixels / 1'000'000));
  } else if (session_.wholePicture() && effects::changesSize(now) && !result_.isNull() && session_.factor() > 0) {
    // A rotation of the whole picture changes its size: say what it becomes.
    const int w = static_cast<int>(std::lround(result_.width() / session_.factor()));
    const int h = static_cast<int>(std::lround(result_.height() / session_.factor()));
    resultLabel_->setText(QStringLiteral("Result (about %1 x %2)").arg(w).arg(h));
  } else {
    resultLabel_->setText(QStringLiteral("Result"));
  }
}

std::optional<QImage> PreviewDialogs::run(PreviewSet set, const QImage& picture, const QRect& selection,
                                          const std::function<void(int percent)>& progress) {
  // A non-empty refusal text ends run with nothing, before the dialog is shown.
  if (!previewRefusal(picture).isEmpty()) return std::nullopt;
  // The dialog keeps a reference to this session, so the session must outlive it; the full-size
  // apply below uses the same session.
  const PreviewSession session(picture, selection, kPreviewBox);
  PreviewDialog dialog(set, session, parent_);
  if (const auto last = lastPage_.find(set); last != lastPage_.end()) dialog.setCurrentPage(last->second);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Only a confirmed dialog records its page; Cancel keeps the page recorded before.
  lastPage_[set] = dialog.currentPage();
  const effects::Params params = dialog.params();

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QImage result = session.apply(params, progress);
  // The cursor is restored before the warning, so the message box shows the normal cursor.
  QGuiApplication::restoreOverrideCursor();
  // A null result from apply is reported as a lack of memory.
  if (result.isNull()) {
    QMessageBox::warning(parent_, setTitle(set),
                         QStringLiteral("The picture could not be changed: there is not enough memory."));
    return std::nullopt;
  }
  return result;
}

}  // namespace lvx::viewer
