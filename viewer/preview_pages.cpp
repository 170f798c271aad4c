// The one table of the preview dialogs' pages. A new page is a row here, its
// kind of parameters and operation in effects_ops, and its controls in the
// dialog's editors.

#include "viewer/preview_pages.h"

#include <algorithm>

namespace lvx::viewer {
namespace {

// Value-initialises the row's own parameter type into the variant, so the variant's index tells
// which page the values belong to.
template <class P>
effects::Params startsAt() {
  return P{};
}

using Set = PreviewSet;
using Page = PreviewPage;
using namespace effects;

// Within a set, the row order is the order the dialog shows its pages, and pagesOf() keeps it.
const PreviewPageRow kPages[] = {
    {Page::Contrast, Set::ColorAdjust, "Contrast", startsAt<ContrastParams>},
    {Page::Hsv, Set::ColorAdjust, "HSV", startsAt<HsvParams>},
    {Page::Hsl, Set::ColorAdjust, "HSL", startsAt<HslParams>},
    {Page::Rgb, Set::ColorAdjust, "RGB", startsAt<RgbParams>},
    {Page::UserFilter, Set::ColorAdjust, "User Filter", startsAt<FilterParams>},
    {Page::Equalize, Set::ColorAdjust, "Equalize", startsAt<EqualizeParams>},
    {Page::Fft, Set::ColorAdjust, "FFT", startsAt<FftParams>},
    {Page::BumpMap, Set::Effects, "Bump Map", startsAt<BumpParams>},
    {Page::Lens, Set::Effects, "Lens", startsAt<LensParams>},
    {Page::Wave, Set::Effects, "Wave", startsAt<WaveParams>},
    {Page::Morph, Set::Effects, "Morphology", startsAt<MorphParams>},
    {Page::Rotate, Set::Effects, "Rotate", startsAt<RotateParams>},
};

}  // namespace

std::span<const PreviewPageRow> previewPages() { return kPages; }

const PreviewPageRow& pageRow(PreviewPage page) {
  const auto it = std::find_if(std::begin(kPages), std::end(kPages), [&](const auto& r) { return r.page == page; });
  // A page with no row gets the first row, Contrast, instead of a failure.
  return it != std::end(kPages) ? *it : kPages[0];
}

// For example, ColorAdjust yields seven pages, Contrast to FFT, and Effects yields five, Bump Map
// to Rotate.
std::vector<PreviewPage> pagesOf(PreviewSet set) {
  std::vector<PreviewPage> pages;
  for (const PreviewPageRow& r : kPages)
    if (r.set == set) pages.push_back(r.page);
  return pages;
}

QString setTitle(PreviewSet set) {
  // Any set other than ColorAdjust gets the Effects title.
  return set == PreviewSet::ColorAdjust ? QStringLiteral("Color Adjust") : QStringLiteral("Effects");
}

QString pageTitle(PreviewPage page) { return QString::fromLatin1(pageRow(page).title); }

effects::Params defaultParams(PreviewPage page) { return pageRow(page).start(); }

// Compares each row's variant index with the given values; the first match wins, so a second page
// sharing a type would never be found, and no match gives Contrast.
PreviewPage pageOf(const effects::Params& params) {
  for (const PreviewPageRow& r : kPages)
    if (r.start().index() == params.index()) return r.page;
  return kPages[0].page;
}

}  // namespace lvx::viewer
