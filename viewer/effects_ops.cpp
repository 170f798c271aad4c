// NOTE: libvips (and GLib under it) comes first: Qt's headers define
// `signals` and `slots` as macros, which break GLib's declarations.
#include <vips/vips8>

#include "viewer/effects_ops.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace lvx::viewer::effects {
namespace {

using vips::VImage;

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// libvips is initialised once per process, whichever caller asks first. The
// operation cache stays off: every operation here runs once on pixels we
// own, and cached operations would keep those buffers referenced.
bool vipsReady() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    if (VIPS_INIT("lumivex") != 0) {
      vips_error_clear();
      return;
    }
    vips_cache_set_max(0);
    ok = true;
  });
  return ok;
}

vips::VOption* opt() { return VImage::option(); }

// A picture's pixels as a 4-band 8-bit image. It reads the QImage's buffer
// in place, so `pixels` must outlive every use of `image`.
struct Source {
  QImage pixels;
  VImage image;
};

Source wrap(const QImage& picture) {
  Source s;
  s.pixels = picture.format() == QImage::Format_RGBA8888 ? picture
                                                         : picture.convertToFormat(QImage::Format_RGBA8888);
  // Four bytes per pixel: rows are never padded, the layout libvips reads.
  s.image = VImage::new_from_memory(const_cast<uchar*>(s.pixels.constBits()),
                                    static_cast<size_t>(s.pixels.sizeInBytes()), s.pixels.width(),
                                    s.pixels.height(), 4, VIPS_FORMAT_UCHAR);
  return s;
}

struct ProgressRelay {
  const Progress* report = nullptr;
  int last = -1;
};

void onEval(VipsImage*, VipsProgress* progress, void* data) {
  auto* relay = static_cast<ProgressRelay*>(data);
  if (progress->percent != relay->last) {
    relay->last = progress->percent;
    (*relay->report)(progress->percent);
  }
}

// Rounds to the nearest level and clips to 0..255.
VImage toLevels(const VImage& image) {
  if (image.format() == VIPS_FORMAT_UCHAR) return image;
  return image.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
}

// Computes a 4-band image into a new picture, reporting progress.
QImage materialise(const VImage& result, const Progress& progress) {
  VImage out = toLevels(result);
  ProgressRelay relay{&progress};
  gulong handler = 0;
  if (progress) {
    vips_image_set_progress(out.get_image(), TRUE);
    handler = g_signal_connect(out.get_image(), "eval", G_CALLBACK(onEval), &relay);
  }
  size_t size = 0;
  void* pixels = out.write_to_memory(&size);
  if (handler) g_signal_handler_disconnect(out.get_image(), handler);
  const int w = out.width(), h = out.height();
  if (!pixels || size != static_cast<size_t>(w) * h * 4) {
    g_free(pixels);
    return {};
  }
  // The picture takes over libvips' buffer: no copy.
  return QImage(static_cast<uchar*>(pixels), w, h, w * 4, QImage::Format_RGBA8888,
                [](void* p) { g_free(p); }, pixels);
}

VImage colourBands(const VImage& rgba) { return rgba.extract_band(0, opt()->set("n", 3)); }
VImage alphaBand(const VImage& rgba) { return rgba.extract_band(3); }

// Runs a colour operation on the RGB bands and puts the alpha band back.
template <class F>
VImage onColour(const VImage& rgba, F&& f) {
  return toLevels(f(colourBands(rgba).cast(VIPS_FORMAT_FLOAT))).bandjoin(alphaBand(rgba));
}

VImage clampTo(const VImage& x, double lo, double hi) {
  return (x < lo).ifthenelse(lo, (x > hi).ifthenelse(hi, x));
}

// x mod m into [0, m).
VImage wrapInto(const VImage& x, double m) { return x - (x / m).floor() * m; }

// ---------------------------------------------------------------------------
// Hue, saturation, value and luminosity, in floating point on 0..255 levels.
// A colour is taken apart into its largest channel (the HSV value), its
// chroma (largest minus smallest) and its hue in sixths of the circle, and
// put back together from those three after the adjustment.

struct HueParts {
  VImage top;     // largest channel
  VImage chroma;  // largest minus smallest channel
  VImage hue6;    // hue in [0, 6); 0 for greys
};

HueParts takeApart(const VImage& rgb) {
  const VImage r = rgb.extract_band(0), g = rgb.extract_band(1), b = rgb.extract_band(2);
  HueParts p;
  p.top = VImage::bandrank({r, g, b}, opt()->set("index", 2));
  const VImage bottom = VImage::bandrank({r, g, b}, opt()->set("index", 0));
  p.chroma = p.top - bottom;
  const VImage divisor = (p.chroma == 0.0).ifthenelse(1.0, p.chroma);
  const VImage fromRed = wrapInto((g - b) / divisor, 6);
  const VImage fromGreen = (b - r) / divisor + 2;
  const VImage fromBlue = (r - g) / divisor + 4;
  p.hue6 = (p.top == r).ifthenelse(fromRed, (p.top == g).ifthenelse(fromGreen, fromBlue));
  return p;
}

// The RGB colour of largest channel `top`, chroma `chroma` and hue `hue6`:
// channel n (red 5, green 3, blue 1) is top - chroma * clamp(min(k, 4 - k), 0, 1)
// with k = (n + hue6) mod 6.
VImage putTogether(const VImage& top, const VImage& chroma, const VImage& hue6) {
  const VImage k = wrapInto(VImage::bandjoin({hue6, hue6, hue6}) + std::vector<double>{5, 3, 1}, 6);
  const VImage weight = clampTo((k < 2.0).ifthenelse(k, 4.0 - k), 0, 1);
  return top - weight * chroma;
}

VImage shiftHue(const VImage& hue6, int degrees) {
  return degrees % 360 == 0 ? hue6 : wrapInto(hue6 + degrees / 60.0, 6);
}

double gain(int percent) { return 1.0 + percent / 100.0; }

VImage hsv(const VImage& rgb, const HsvParams& p) {
  const HueParts parts = takeApart(rgb);
  VImage top = parts.top, chroma = parts.chroma;
  if (p.saturation != 0 || p.value != 0) {
    // Saturation is chroma / value: scale it, then the value, keeping the hue.
    const VImage saturation = clampTo(chroma / (top == 0.0).ifthenelse(1.0, top) * gain(p.saturation), 0, 1);
    top = clampTo(top * gain(p.value), 0, 255);
    chroma = saturation * top;
  }
  return putTogether(top, chroma, shiftHue(parts.hue6, p.hue));
}

VImage hsl(const VImage& rgb, const HslParams& p) {
  const HueParts parts = takeApart(rgb);
  VImage top = parts.top, chroma = parts.chroma;
  if (p.saturation != 0 || p.luminosity != 0) {
    const VImage lightness = top - chroma / 2;
    // The widest chroma a lightness allows: 255 - |2L - 255|.
    auto room = [](const VImage& l) { return 255.0 - (l * 2 - 255).abs(); };
    const VImage space = room(lightness);
    const VImage saturation =
        clampTo(chroma / (space <= 0.0).ifthenelse(1.0, space) * gain(p.saturation), 0, 1);
    const double towards = p.luminosity > 0 ? 255.0 * p.luminosity / 100.0 : 0.0;
    const VImage newLightness = lightness * (1.0 - std::abs(p.luminosity) / 100.0) + towards;
    chroma = saturation * room(newLightness);
    top = newLightness + chroma / 2;
  }
  return putTogether(top, chroma, shiftHue(parts.hue6, p.hue));
}

// ---------------------------------------------------------------------------

VImage contrast(const VImage& rgb, const ContrastParams& p) {
  const double f = std::pow((100.0 + std::clamp(p.contrast, -100, 100)) / 100.0, 2);
  const double add = 128.0 - 128.0 * f + 2.55 * std::clamp(p.brightness, -100, 100);
  return rgb.linear(f, add);
}

VImage filter(const VImage& rgb, const FilterParams& p) {
  double k[9];
  std::copy(p.kernel.begin(), p.kernel.end(), k);
  const VImage mask = VImage::new_matrix(3, 3, k, 9);
  const double divisor = p.divisor == 0 ? 1.0 : p.divisor;
  return rgb.conv(mask, opt()->set("precision", VIPS_PRECISION_FLOAT)).linear(1.0 / divisor, p.bias);
}

// Each mark and its mirror image through the centre, as index ranges of the
// unshifted spectrum, are set to zero in a mask of ones.
VImage frequencyMask(int w, int h, const std::vector<QRectF>& marks) {
  const size_t count = static_cast<size_t>(w) * h;
  // The image takes the buffer over and frees it with g_free.
  auto* mask = static_cast<float*>(g_malloc(count * sizeof(float)));
  std::fill(mask, mask + count, 1.0f);
  auto clear = [&](double left, double top, double right, double bottom) {
    // Frequencies run from -floor(n / 2) to n - 1 - floor(n / 2).
    const int x0 = std::max(static_cast<int>(std::ceil(left)), -(w / 2));
    const int x1 = std::min(static_cast<int>(std::floor(right)), w - 1 - w / 2);
    const int y0 = std::max(static_cast<int>(std::ceil(top)), -(h / 2));
    const int y1 = std::min(static_cast<int>(std::floor(bottom)), h - 1 - h / 2);
    for (int fy = y0; fy <= y1; ++fy) {
      const int v = (fy % h + h) % h;
      for (int fx = x0; fx <= x1; ++fx) mask[static_cast<size_t>(v) * w + (fx % w + w) % w] = 0.0f;
    }
  };
  for (const QRectF& m0 : marks) {
    const QRectF m = m0.normalized();
    clear(m.left(), m.top(), m.right(), m.bottom());
    clear(-m.right(), -m.bottom(), -m.left(), -m.top());
  }
  mask[0] = 1.0f;  // the mean level stays
  return VImage::new_from_memory_steal(mask, count * sizeof(float), w, h, 1, VIPS_FORMAT_FLOAT);
}

VImage fftClean(const VImage& rgba, const FftParams& p, const Progress& progress) {
  if (p.marks.empty() || (rgba.width() == 1 && rgba.height() == 1)) return rgba;
  if (rgba.height() == 1) {
    // NOTE: libvips' real transform overruns its buffer on pictures one pixel
    // high; a column is safe, and the marks turn with the picture (a mark and
    // its mirror image are removed together, so the turn's sign is moot).
    FftParams turned;
    for (const QRectF& m : p.marks) turned.marks.emplace_back(m.top(), m.left(), m.height(), m.width());
    return fftClean(rgba.rot(VIPS_ANGLE_D90), turned, progress).rot(VIPS_ANGLE_D270);
  }
  const VImage mask = frequencyMask(rgba.width(), rgba.height(), p.marks);
  // NOTE: one band at a time, each computed before the next starts: the
  // transforms of a large picture are held in memory in double precision.
  std::vector<VImage> bands;
  for (int b = 0; b < 3; ++b) {
    bands.push_back(toLevels(rgba.extract_band(b).freqmult(mask)).copy_memory());
    if (progress) progress((b + 1) * 30);
  }
  return VImage::bandjoin({bands[0], bands[1], bands[2], alphaBand(rgba)});
}

VImage luminance(const VImage& rgb) {
  return rgb.recomb(VImage::new_matrixv(3, 1, 0.299, 0.587, 0.114));
}

VImage bumpMap(const VImage& rgba, const BumpParams& p) {
  if (p.depth == 0) return rgba;
  const VImage rgb = colourBands(rgba);
  const VImage relief = luminance(rgb).cast(VIPS_FORMAT_FLOAT);
  // The relief stands brightness * depth / 128 pixels high; the Sobel
  // kernels give 8 times its slope in levels per pixel.
  const VImage sobelX = VImage::new_matrixv(3, 3, -1.0, 0.0, 1.0, -2.0, 0.0, 2.0, -1.0, 0.0, 1.0);
  const VImage sobelY = VImage::new_matrixv(3, 3, -1.0, -2.0, -1.0, 0.0, 0.0, 0.0, 1.0, 2.0, 1.0);
  const double scale = p.depth / 1024.0;
  const VImage nx = relief.conv(sobelX, opt()->set("precision", VIPS_PRECISION_FLOAT)) * -scale;
  const VImage ny = relief.conv(sobelY, opt()->set("precision", VIPS_PRECISION_FLOAT)) * -scale;
  const double az = p.azimuth * std::numbers::pi / 180.0;
  const double el = std::clamp(p.elevation, 1, 90) * std::numbers::pi / 180.0;
  // Towards the light; the picture's y axis points down.
  const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);
  const VImage shade = (nx * lx + ny * ly + lz) / (nx * nx + ny * ny + 1.0).pow(0.5);
  // A flat area faces straight up and keeps its colour.
  const VImage factor = (shade < 0.0).ifthenelse(0.0, shade) / lz;
  return toLevels(rgb * factor).bandjoin(alphaBand(rgba));
}

// Samples the picture at the coordinates of `index` (x, y bands), clamped to
// the picture: pixels pulled from outside repeat the border.
VImage remap(const VImage& rgba, const VImage& index) {
  const double right = rgba.width() - 1, bottom = rgba.height() - 1;
  const VImage x = clampTo(index.extract_band(0), 0, right), y = clampTo(index.extract_band(1), 0, bottom);
  return rgba.mapim(x.bandjoin(y), opt()->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
}

VImage lens(const VImage& rgba, const LensParams& p) {
  const int s = std::clamp(p.strength, -100, 100);
  if (s == 0) return rgba;
  const int w = rgba.width(), h = rgba.height();
  // k > 0 pulls samples towards the centre (magnifies it) by 1 / (1 - k) there.
  const double k = s > 0 ? 0.8 * s / 100.0 : s / 200.0;
  const double share = std::clamp(p.radius, 1, 100) / 100.0;
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  const double rx = std::max(share * w / 2.0, 0.5), ry = std::max(share * h / 2.0, 0.5);
  const VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
  const VImage offset = xy - std::vector<double>{cx, cy};
  const VImage unit = offset / std::vector<double>{rx, ry};
  const VImage r2 = unit.extract_band(0) * unit.extract_band(0) + unit.extract_band(1) * unit.extract_band(1);
  const VImage factor = 1.0 - k * (1.0 - r2);
  const VImage inside = offset * factor + std::vector<double>{cx, cy};
  return remap(rgba, (r2 < 1.0).ifthenelse(inside, xy));
}

VImage wave(const VImage& rgba, const WaveParams& p) {
  if (p.amplitude == 0 || p.wavelength <= 0) return rgba;
  const int w = rgba.width(), h = rgba.height();
  const VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
  // libvips' sine takes degrees.
  auto sine = [&](const VImage& along) { return (along * (360.0 / p.wavelength) + p.phase).sin() * p.amplitude; };
  const VImage zero = xy.extract_band(0) * 0.0;
  const bool sideways = p.direction != WaveDirection::Vertical;
  const bool upDown = p.direction != WaveDirection::Horizontal;
  const VImage dx = sideways ? sine(xy.extract_band(1)) : zero;
  const VImage dy = upDown ? sine(xy.extract_band(0)) : zero;
  return remap(rgba, xy + dx.bandjoin(dy));
}

VImage morph(const VImage& rgba, const MorphParams& p) {
  if (p.radius <= 0) return rgba;
  const int side = 2 * p.radius + 1;
  // libvips refuses a window larger than the picture: such a picture gets a
  // border of repeated edge pixels first, cut off again afterwards.
  const bool pad = side > rgba.width() || side > rgba.height();
  auto ranked = [&](const VImage& x, int index) {
    if (!pad) return x.rank(side, side, index);
    const int w = x.width(), h = x.height(), r = p.radius;
    return x.embed(r, r, w + 2 * r, h + 2 * r, opt()->set("extend", VIPS_EXTEND_COPY))
        .rank(side, side, index)
        .extract_area(r, r, w, h);
  };
  auto maximum = [&](const VImage& x) { return ranked(x, side * side - 1); };
  auto minimum = [&](const VImage& x) { return ranked(x, 0); };
  switch (p.op) {
    case MorphOp::Maximum: return maximum(rgba);
    case MorphOp::Minimum: return minimum(rgba);
    case MorphOp::Opening: return maximum(minimum(rgba));
    case MorphOp::Closing: return minimum(maximum(rgba));
  }
  return rgba;
}

VImage rotate(const VImage& rgba, const RotateParams& p) {
  VImage out = rgba;
  if (p.flipHorizontal) out = out.flip(VIPS_DIRECTION_HORIZONTAL);
  if (p.flipVertical) out = out.flip(VIPS_DIRECTION_VERTICAL);
  double angle = std::fmod(p.angle, 360.0);
  if (angle < 0) angle += 360.0;
  const double quarter = angle / 90.0;
  if (std::abs(quarter - std::round(quarter)) < 1e-9) {
    switch (static_cast<int>(std::round(quarter)) % 4) {
      case 1: return out.rot(VIPS_ANGLE_D90);
      case 2: return out.rot(VIPS_ANGLE_D180);
      case 3: return out.rot(VIPS_ANGLE_D270);
      default: return out;
    }
  }
  // vips_rotate turns clockwise for positive angles (y pointing down).
  return out.rotate(angle, opt()
                                ->set("interpolate", vips::VInterpolate::new_from_name("bicubic"))
                                ->set("background", std::vector<double>{192, 192, 192, 255}));
}

VImage run(const VImage& in, const Params& params, const Progress& progress) {
  return std::visit(
      Overloaded{
          [&](const ContrastParams& p) { return onColour(in, [&](const VImage& c) { return contrast(c, p); }); },
          [&](const HsvParams& p) { return onColour(in, [&](const VImage& c) { return hsv(c, p); }); },
          [&](const HslParams& p) { return onColour(in, [&](const VImage& c) { return hsl(c, p); }); },
          [&](const RgbParams& p) {
            return onColour(in, [&](const VImage& c) {
              return c + std::vector<double>{double(p.red), double(p.green), double(p.blue)};
            });
          },
          [&](const FilterParams& p) { return onColour(in, [&](const VImage& c) { return filter(c, p); }); },
          [&](const EqualizeParams&) { return colourBands(in).hist_equal().bandjoin(alphaBand(in)); },
          [&](const FftParams& p) { return fftClean(in, p, progress); },
          [&](const BumpParams& p) { return bumpMap(in, p); },
          [&](const LensParams& p) { return lens(in, p); },
          [&](const WaveParams& p) { return wave(in, p); },
          [&](const MorphParams& p) { return morph(in, p); },
          [&](const RotateParams& p) { return rotate(in, p); },
      },
      params);
}

}  // namespace

bool takesSize(const Params& params, QSize size) {
  return !std::holds_alternative<FftParams>(params) || qint64(size.width()) * size.height() <= kFftMaxPixels;
}

QImage process(const QImage& image, const Params& params, const Progress& progress) {
  if (image.isNull() || !takesSize(params, image.size()) || !vipsReady()) return {};
  try {
    const Source src = wrap(image);
    if (src.pixels.isNull()) return {};
    if (progress) progress(0);
    QImage out = materialise(run(src.image, params, progress), progress);
    if (progress && !out.isNull()) progress(100);
    return out;
  } catch (const vips::VError&) {
    vips_error_clear();
    return {};
  }
}

Params scaledForPreview(const Params& params, double factor) {
  Params out = params;
  if (auto* wave = std::get_if<WaveParams>(&out)) {
    wave->amplitude *= factor;
    wave->wavelength *= factor;
  } else if (auto* morph = std::get_if<MorphParams>(&out)) {
    morph->radius = static_cast<int>(std::lround(morph->radius * factor));
  } else if (auto* bump = std::get_if<BumpParams>(&out)) {
    // A reduced copy has steeper slopes per pixel for the same relief.
    bump->depth *= factor;
  }
  return out;
}

bool changesSize(const Params& params) {
  const auto* r = std::get_if<RotateParams>(&params);
  if (!r) return false;
  const double half = std::fmod(std::abs(r->angle), 180.0);
  return half != 0.0;
}

QImage reduced(const QImage& image, QSize box) {
  if (image.isNull() || box.isEmpty()) return {};
  const double f = std::min({1.0, double(box.width()) / image.width(), double(box.height()) / image.height()});
  if (f >= 1.0 || !vipsReady()) return image.convertToFormat(QImage::Format_RGBA8888);
  const int w = std::max(1, static_cast<int>(std::lround(image.width() * f)));
  const int h = std::max(1, static_cast<int>(std::lround(image.height() * f)));
  try {
    const Source src = wrap(image);
    return materialise(src.image.resize(double(w) / image.width(), opt()->set("vscale", double(h) / image.height())),
                       {});
  } catch (const vips::VError&) {
    vips_error_clear();
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBA8888);
  }
}

QImage spectrum(const QImage& image) {
  if (image.isNull() || !vipsReady()) return {};
  try {
    const Source src = wrap(image);
    // On the log scale most frequencies sit in the middle grey; a power of the
    // level darkens them so that the peaks of a regular pattern stand out.
    const VImage grey = toLevels((luminance(colourBands(src.image)).spectrum() / 255.0).pow(2.0) * 255.0);
    const VImage out = VImage::bandjoin({grey, grey, grey, grey.new_from_image(255.0).cast(VIPS_FORMAT_UCHAR)});
    return materialise(out, {});
  } catch (const vips::VError&) {
    vips_error_clear();
    return {};
  }
}

}  // namespace lvx::viewer::effects
