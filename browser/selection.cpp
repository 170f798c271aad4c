/*
 * Serves the thumbnail grid's callbacks: each maps a cell index to a path through the shown folder
 * and does nothing when that path is empty. imageSelect decodes into the class's own reader and
 * waits while another decode serves messages; imageDraw places the name with cellLabel and
 * cellLabelFont.
 */
#include "browser/selection.h"

#include "platform/image/interrupt.h"
#include "platform/settings/settings_keys.h"

#include <algorithm>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace lvx {

CellLabel cellLabel(const QString& name, const QFontMetrics& metrics, const QRect& cell, int bottomGap) {
  CellLabel label;
  label.text = metrics.elidedText(name, Qt::ElideMiddle, cell.width());
  // The width is capped at the cell's so the rectangle stays inside it even if the shortened text
  // is still wider. Example: cell left 10, width 101, text 40 wide gives left 10 + 50 - 20 = 40.
  const int width = std::min(metrics.horizontalAdvance(label.text), cell.width());
  const int left = cell.left() + cell.width() / 2 - width / 2;
  // With cell top 0, height 120 and bottomGap 20 the text starts at 101, and its height is capped
  // at 19 so it stays in the band.
  const int top = cell.top() + cell.height() - bottomGap + 1;
  label.rect = QRect(left, top, width, std::min(metrics.height(), bottomGap - 1));
  return label;
}

QFont cellLabelFont() {
  QFont font(QStringLiteral("Arial Narrow"));
  font.setPointSize(8);
  return font;
}

SelectionPreview::SelectionPreview(const ShownFolder& shown, const IThumbGrid& grid, IImageView& preview,
                                   IStatusBar& status, const settings::SettingsStore& settings,
                                   const ScanState& state)
    : shown_(shown), grid_(grid), preview_(preview), status_(status), settings_(settings), state_(state) {}

void SelectionPreview::imageSelect(int index) {
  const QString path = shown_.pathAt(index);
  if (path.isEmpty()) return;
  if (image::decodeServingMessages()) {
    // A large picture decodes meanwhile: its preview follows that decode,
    // for the picture still at that cell.
    image::deferUntilDecodeEnds([this, index, path] {
      if (shown_.pathAt(index) == path) imageSelect(index);
    });
    return;
  }
  preview_.setBackgroundWhite();
  status_.setPanelText(3, path);
  const image::Params params = reader_.paramsFromFile(path);
  if (params.format == image::Format::Jpeg) {
    const QSize view = preview_.viewSize();
    reader_.setRequestedSize(view.width(), view.height());
    reader_.setJpegScale(image::JpegScale::Auto);
  } else {
    // reader_ lives across selections, so a reduced scale left by an earlier JPEG is reset to full
    // size here.
    reader_.setJpegScale(image::JpegScale::Full);
  }
  if (reader_.loadFromFile(path).ok)
    preview_.setImage(reader_.image());
  else
    preview_.clear();  // never leave another picture's pixels under this path
  preview_.setBackgroundWhite();
}

void SelectionPreview::imageDraw(int index, int left, int top, QPainter& painter) {
  const QString path = shown_.pathAt(index);
  if (path.isEmpty()) return;
  // With no slash lastIndexOf gives -1 and the whole path is used.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  const QFont font = cellLabelFont();
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font, painter.device());
  const QRect cell(left, top, grid_.thumbWidth(), grid_.thumbHeight());
  const CellLabel label = cellLabel(name, metrics, cell, grid_.bottomGap());
  // The rectangle is the text's top-left corner; QPainter writes on the baseline.
  painter.save();
  // Save and restore keep this clip from reaching the cells painted afterwards.
  painter.setClipRect(cell);
  painter.drawText(label.rect.left(), label.rect.top() + metrics.ascent(), label.text);
  painter.restore();
}

QString SelectionPreview::imageHint(int index) const {
  const QString path = shown_.pathAt(index);
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void SelectionPreview::mouseMove(int x, int y) {
  const int index = grid_.imageAtPos(x, y);
  // A negative index means no cell under the pointer; while ScanRunning is 1 the status panel is
  // left alone.
  if (index < 0 || state_.ScanRunning == 1) return;
  const QString path = shown_.pathAt(index);
  if (!path.isEmpty()) status_.setPanelText(3, path);
}

}  // namespace lvx
