#pragma once
// The colour-adjustment and effects operations of the viewer's preview
// dialogs: pure functions from a picture and the parameters of one page to a
// new picture. The pixel work runs in libvips; nothing here needs a display.
//
// Every operation takes and returns a picture of any 24- or 32-bit format and
// returns Format_RGBA8888 (alpha is carried along: colour operations keep it,
// geometric ones move it with the pixels). Only a rotation by an angle other
// than 0 or 180 degrees changes the size.

#include <QImage>
#include <QRectF>

#include <array>
#include <functional>
#include <variant>
#include <vector>

namespace lvx::viewer::effects {

// Receives percentages (0..100) while an operation runs.
using Progress = std::function<void(int percent)>;

// Contrast -100..100 (0 keeps it, -100 gives flat grey) and brightness
// -100..100 (percent of the full range added to every channel).
struct ContrastParams {
  int contrast = 0;
  int brightness = 0;
};

// Hue shift in degrees (-180..180); saturation and value -100..100 percent,
// scaling the HSV components (+100 doubles them, -100 takes them to zero).
struct HsvParams {
  int hue = 0;
  int saturation = 0;
  int value = 0;
};

// Hue shift in degrees (-180..180); saturation -100..100 percent of the HSL
// saturation; luminosity -100..100 percent of the way to white (positive) or
// black (negative).
struct HslParams {
  int hue = 0;
  int saturation = 0;
  int luminosity = 0;
};

// Levels -255..255 added to each channel.
struct RgbParams {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// A 3 x 3 convolution kernel (rows top to bottom); each output channel is
// sum(kernel * neighbourhood) / divisor + bias. A divisor of 0 counts as 1.
// Edge pixels repeat the picture's border.
struct FilterParams {
  std::array<int, 9> kernel{0, 0, 0, 0, 1, 0, 0, 0, 0};
  int divisor = 1;
  int bias = 0;
};

// Histogram equalisation, each colour channel on its own.
struct EqualizeParams {};

// Frequencies to remove, as rectangles on the centred spectrum measured in
// cycles per picture: x counts cycles across the width, y down the height,
// the zero frequency at (0, 0). Being counted per picture, a mark means the
// same pattern on a reduced copy as on the picture itself. Each mark also
// removes its mirror image through the centre (the spectrum of a real
// picture is symmetric); the zero frequency (the mean level) is always kept.
struct FftParams {
  std::vector<QRectF> marks;
};

// Lighting with the picture's own brightness as a relief: the light comes
// from `azimuth` degrees (anticlockwise from the right, 90 = from the top) at
// `elevation` degrees above the picture (1..90); `depth` scales the relief
// (0 = flat). Flat areas keep their colour.
struct BumpParams {
  int azimuth = 135;
  int elevation = 45;
  double depth = 3;
};

// A lens over the ellipse inscribed in the picture, shrunk to `radius`
// percent (1..100): `strength` 1..100 magnifies its centre, -1..-100 pinches
// it; outside the ellipse nothing changes.
struct LensParams {
  int strength = 50;
  int radius = 100;
};

enum class WaveDirection {
  Horizontal,  // rows shift sideways
  Vertical,    // columns shift up and down
  Both,
};

// Sine-wave displacement: `amplitude` and `wavelength` in pixels, `phase` in
// degrees. Pixels pulled from outside repeat the border.
struct WaveParams {
  double amplitude = 10;
  double wavelength = 60;
  int phase = 0;
  WaveDirection direction = WaveDirection::Horizontal;
};

enum class MorphOp {
  Maximum,  // dilation: each pixel becomes the brightest of its window
  Minimum,  // erosion
  Opening,  // minimum, then maximum: removes small bright details
  Closing,  // maximum, then minimum: removes small dark details
};

// A square window of (2 * radius + 1) pixels on each side, per channel;
// radius 0 changes nothing.
struct MorphParams {
  MorphOp op = MorphOp::Maximum;
  int radius = 1;
};

// Flips first, then rotates clockwise by `angle` degrees. Multiples of 90
// degrees are exact; other angles are interpolated and the picture grows to
// hold the rotated one, the corners filled with silver.
struct RotateParams {
  double angle = 0;
  bool flipHorizontal = false;
  bool flipVertical = false;
};

using Params = std::variant<ContrastParams, HsvParams, HslParams, RgbParams, FilterParams, EqualizeParams,
                            FftParams, BumpParams, LensParams, WaveParams, MorphParams, RotateParams>;

// The colour that fills what a rotation uncovers (silver).
inline constexpr QRgb kBackground = 0xffc0c0c0;

// The largest picture frequency cleaning takes: its transforms are held in
// memory in double precision, some 80 bytes per pixel.
inline constexpr qint64 kFftMaxPixels = 50'000'000;

// False when the operation refuses a picture of this size (see kFftMaxPixels).
bool takesSize(const Params& params, QSize size);

// Runs one page's operation on `image`. A null picture gives a null one;
// a picture the operation does not take (takesSize) or libvips cannot
// process (out of memory) gives a null one too.
QImage process(const QImage& image, const Params& params, const Progress& progress = {});

// The parameters that give, on a copy reduced by `factor` (< 1), what the
// full-size operation shows reduced: lengths in pixels shrink with the copy.
Params scaledForPreview(const Params& params, double factor);

// True when the operation may change the picture's size.
bool changesSize(const Params& params);

// `image` reduced (smoothly) to fit inside `box`; never enlarged. The result
// is Format_RGBA8888.
QImage reduced(const QImage& image, QSize box);

// The picture's centred power spectrum (log scale) as a grey picture of its
// size, for marking frequencies to remove.
QImage spectrum(const QImage& image);

}  // namespace lvx::viewer::effects
