/*
 * Previews and applies an effect over the selection, or over the whole picture when nothing is
 * selected. Previews run on a copy reduced to the preview box; apply() runs on the full-size area,
 * centres the result back to the area's size and pastes it into an RGBA8888 copy of the whole
 * picture. previewRefusal() tells beforehand which pictures the dialogs turn down.
 */
#include "viewer/preview_session.h"

#include <algorithm>
#include <cstring>

namespace lvx::viewer {
namespace {

// Copies `src` into `dst` (both Format_RGBA8888) with its top-left corner at
// `at`, clipped to `dst`.
void blit(QImage& dst, QPoint at, const QImage& src) {
  // Clipping also covers negative offsets: a 120-wide source at x = -10 in a 100-wide target
  // copies columns 10 to 109 of the source.
  const QRect target = QRect(at, src.size()).intersected(dst.rect());
  for (int y = target.top(); y <= target.bottom(); ++y) {
    const uchar* from = src.constScanLine(y - at.y()) + (target.left() - at.x()) * 4;
    std::memcpy(dst.scanLine(y) + target.left() * 4, from, static_cast<size_t>(target.width()) * 4);
  }
}

// `image` centred in a picture of `size`, cut or surrounded by silver.
QImage centredIn(const QImage& image, QSize size) {
  // A result already of the wanted size is handed back without a copy.
  if (image.isNull() || image.size() == size) return image;
  QImage canvas(size, QImage::Format_RGBA8888);
  if (canvas.isNull()) return {};
  canvas.fill(QColor::fromRgba(effects::kBackground));
  // An 80 x 60 result in 100 x 100 lands at (10, 20); a larger result gets a negative offset and
  // is cut evenly on both sides.
  blit(canvas, QPoint((size.width() - image.width()) / 2, (size.height() - image.height()) / 2), image);
  return canvas;
}

// The format of the picture handed back: the caller's own when it holds true
// colour.
QImage::Format resultFormat(const QImage& picture) {
  // A picture of fewer than 24 bits per pixel gets its result as RGB32.
  return picture.depth() >= 24 ? picture.format() : QImage::Format_RGB32;
}

}  // namespace

QString previewRefusal(const QImage& picture) {
  if (picture.isNull()) return QStringLiteral("There is no picture to change.");
  if (picture.depth() <= 8)
    return QStringLiteral("Color Adjust and Effects work on true-colour pictures only; this picture has %1 bits "
                          "per pixel.")
        .arg(picture.depth());
  // Refused only when both sides are under 2: 1 x 5 passes, 1 x 1 does not.
  if (picture.width() < 2 && picture.height() < 2)
    return QStringLiteral("Color Adjust and Effects need a picture of at least 2 pixels in width or height; "
                          "this picture is %1 x %2.")
        .arg(picture.width())
        .arg(picture.height());
  return {};
}

QRect workArea(const QImage& picture, const QRect& selection) {
  // Normalised so a selection dragged up or left still counts; an empty or wholly outside
  // selection means the whole picture.
  const QRect inside = selection.normalized().intersected(picture.rect());
  return inside.isEmpty() ? picture.rect() : inside;
}

PreviewSession::PreviewSession(const QImage& picture, const QRect& selection, QSize previewBox)
    : picture_(picture), area_(workArea(picture, selection)) {
  const QImage part = wholePicture() ? picture_ : picture_.copy(area_);
  original_ = effects::reduced(part, previewBox);
  // For example, a 4000-wide area reduced to 500 gives 0.125, handed to scaledForPreview with each
  // preview's values; when the reduction fails or the area has no width, factor_ keeps its initial
  // value.
  if (!original_.isNull() && area_.width() > 0) factor_ = double(original_.width()) / area_.width();
}

QImage PreviewSession::preview(const effects::Params& params) const {
  const QImage out = effects::process(original_, effects::scaledForPreview(params, factor_));
  // An operation may change the size, so a selection's preview is centred in the reduced
  // original's size, as apply() centres it in the area.
  return wholePicture() ? out : centredIn(out, original_.size());
}

QImage PreviewSession::apply(const effects::Params& params, const effects::Progress& progress) const {
  if (picture_.isNull()) return {};
  if (wholePicture()) {
    const QImage out = effects::process(picture_, params, progress);
    return out.isNull() ? out : out.convertToFormat(resultFormat(picture_));
  }
  // Centred to the area's size, cut or padded with the background, so the result fits exactly
  // where the selection was.
  const QImage out = centredIn(effects::process(picture_.copy(area_), params, progress), area_.size());
  if (out.isNull()) return {};
  // RGBA8888 because blit() copies four bytes per pixel.
  QImage whole = picture_.convertToFormat(QImage::Format_RGBA8888);
  if (whole.isNull()) return {};
  blit(whole, area_.topLeft(), out);
  return whole.convertToFormat(resultFormat(picture_));
}

}  // namespace lvx::viewer
