#include "browser/selection.h"

#include "platform/settings/settings_keys.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace lvx {

QPoint cellLabelPosition(int left, int top, int storedThumbWidth, int textWidth, int thumbHeight,
                         int bottomGap) {
  return {left + storedThumbWidth / 2 - textWidth / 2, top + thumbHeight - bottomGap + 1};
}

SelectionPreview::SelectionPreview(BrowserContext& ctx) : ctx_(ctx) {}

void SelectionPreview::imageSelect(int index) {
  if (index < 0 || !ctx_.lists.alive() || index >= ctx_.lists.FolderFiles->size()) return;
  const QString path = ctx_.lists.FolderFiles->at(index);
  ctx_.preview.setBackgroundWhite();
  ctx_.status.setPanelText(3, path);
  const image::Params params = reader_.paramsFromFile(path);
  if (params.format == image::Format::Jpeg) {
    const QSize view = ctx_.preview.viewSize();
    reader_.setRequestedSize(view.width(), view.height());
    reader_.setJpegScale(image::JpegScale::Auto);
  } else {
    reader_.setJpegScale(image::JpegScale::Full);
  }
  if (reader_.loadFromFile(path).ok)
    ctx_.preview.setImage(reader_.image());
  else
    ctx_.preview.clear();  // never leave another picture's pixels under this path
  ctx_.preview.setBackgroundWhite();
}

void SelectionPreview::imageDraw(int index, int left, int top, QPainter& painter) {
  if (!ctx_.lists.alive() || index < 0 || index >= ctx_.lists.FolderFiles->size()) return;
  const int storedWidth = settings::read(ctx_.settings, settings::keys::ThumbNailWidth);
  const QString& path = ctx_.lists.FolderFiles->at(index);
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  QFont font(QStringLiteral("Arial Narrow"));
  font.setPointSize(8);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font, painter.device());
  const QPoint at = cellLabelPosition(left, top, storedWidth, metrics.horizontalAdvance(name),
                                      ctx_.grid.thumbHeight(), ctx_.grid.bottomGap());
  // The position is the text's top-left corner; QPainter writes on the baseline.
  painter.drawText(at.x(), at.y() + metrics.ascent(), name);
}

void SelectionPreview::mouseMove(int x, int y) {
  const int index = ctx_.grid.imageAtPos(x, y);
  if (index < 0 || ctx_.state.ScanRunning == 1) return;
  if (!ctx_.lists.alive() || index >= ctx_.lists.FolderFiles->size()) return;
  ctx_.status.setPanelText(3, ctx_.lists.FolderFiles->at(index));
}

}  // namespace lvx
