#include "viewer/preview_pages.h"

namespace lvx::viewer {

std::vector<PreviewPage> pagesOf(PreviewSet set) {
  switch (set) {
    case PreviewSet::ColorAdjust:
      return {PreviewPage::Contrast,   PreviewPage::Hsv,      PreviewPage::Hsl, PreviewPage::Rgb,
              PreviewPage::UserFilter, PreviewPage::Equalize, PreviewPage::Fft};
    case PreviewSet::Effects:
      return {PreviewPage::BumpMap, PreviewPage::Lens, PreviewPage::Wave, PreviewPage::Morph, PreviewPage::Rotate};
  }
  return {};
}

QString setTitle(PreviewSet set) {
  return set == PreviewSet::ColorAdjust ? QStringLiteral("Color Adjust") : QStringLiteral("Effects");
}

QString pageTitle(PreviewPage page) {
  switch (page) {
    case PreviewPage::Contrast: return QStringLiteral("Contrast");
    case PreviewPage::Hsv: return QStringLiteral("HSV");
    case PreviewPage::Hsl: return QStringLiteral("HSL");
    case PreviewPage::Rgb: return QStringLiteral("RGB");
    case PreviewPage::UserFilter: return QStringLiteral("User Filter");
    case PreviewPage::Equalize: return QStringLiteral("Equalize");
    case PreviewPage::Fft: return QStringLiteral("FFT");
    case PreviewPage::BumpMap: return QStringLiteral("Bump Map");
    case PreviewPage::Lens: return QStringLiteral("Lens");
    case PreviewPage::Wave: return QStringLiteral("Wave");
    case PreviewPage::Morph: return QStringLiteral("Morphology");
    case PreviewPage::Rotate: return QStringLiteral("Rotate");
  }
  return {};
}

effects::Params defaultParams(PreviewPage page) {
  using namespace effects;
  switch (page) {
    case PreviewPage::Contrast: return ContrastParams{};
    case PreviewPage::Hsv: return HsvParams{};
    case PreviewPage::Hsl: return HslParams{};
    case PreviewPage::Rgb: return RgbParams{};
    case PreviewPage::UserFilter: return FilterParams{};
    case PreviewPage::Equalize: return EqualizeParams{};
    case PreviewPage::Fft: return FftParams{};
    case PreviewPage::BumpMap: return BumpParams{};
    case PreviewPage::Lens: return LensParams{};
    case PreviewPage::Wave: return WaveParams{};
    case PreviewPage::Morph: return MorphParams{};
    case PreviewPage::Rotate: return RotateParams{};
  }
  return ContrastParams{};
}

PreviewPage pageOf(const effects::Params& params) {
  // The alternatives of Params follow the order of PreviewPage.
  return static_cast<PreviewPage>(params.index());
}

}  // namespace lvx::viewer
