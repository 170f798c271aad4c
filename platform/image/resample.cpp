#include "platform/image/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#define LVX_RESAMPLE_SSE2 1
#endif

// Separable Lanczos-3 with fixed-point weights.
//
// Weights: for output sample i the source window is centred on
// (i + 0.5) * in / out, its half-width is 3 source pixels when enlarging and
// 3 * in / out when reducing (the filter is stretched so it also low-passes),
// it is cut at the picture's edges and the weights are normalised to sum 1.
// They are stored as 16-bit integers with 14 fraction bits whose sum is
// exactly 1 << 14, so a flat colour stays exactly flat.
//
// Passes: the first pass (8-bit pixels) writes 16-bit intermediates with 6
// fraction bits and no clamping, so overshoot of one pass is not clipped
// before the other has seen it; the second pass rounds and clamps to 8 bits.
// The vertical pass is the cheap one per tap (whole rows at once), so the
// order is chosen by an estimate of the work; a side whose size does not
// change is an exact copy and its pass is skipped.

namespace lvx::image {
namespace {

constexpr int kWeightBits = 14;
constexpr int kMidBits = 6;  // fraction bits of the intermediate
constexpr int kShiftToMid = kWeightBits - kMidBits;
constexpr int kShiftFromMid = kWeightBits + kMidBits;

double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Fixed-point weights of one axis: output i reads `count[i]` source samples
// from `first[i]` with the weights at `weights[i * stride]`.
struct Axis {
  int in = 0;
  int out = 0;
  int stride = 0;
  int maxCount = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<std::int16_t> weights;
};

std::shared_ptr<const Axis> computeAxis(int in, int out) {
  auto axis = std::make_shared<Axis>();
  axis->in = in;
  axis->out = out;
  const double scale = static_cast<double>(in) / out;
  const double stretch = std::max(scale, 1.0);
  const double support = 3.0 * stretch;
  const int window = static_cast<int>(std::ceil(support)) * 2 + 2;
  axis->stride = window + (window & 1);
  axis->first.resize(out);
  axis->count.resize(out);
  axis->weights.assign(std::size_t(out) * axis->stride, 0);
  std::vector<double> w(window);
  for (int i = 0; i < out; ++i) {
    const double centre = (i + 0.5) * scale;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - support + 0.5)));
    const int hi = std::min(in, static_cast<int>(std::floor(centre + support + 0.5)));
    const int n = std::min(hi - lo, window);
    double sum = 0;
    for (int k = 0; k < n; ++k) {
      w[k] = lanczos3((lo + k + 0.5 - centre) / stretch);
      sum += w[k];
    }
    if (std::fabs(sum) < 1e-9) {
      // Only taps on zeros of the filter: take the nearest source sample.
      const int nearest = std::clamp(static_cast<int>(centre), lo, lo + n - 1);
      std::fill(w.begin(), w.begin() + n, 0.0);
      w[nearest - lo] = sum = 1.0;
    }
    std::int16_t* q = &axis->weights[std::size_t(i) * axis->stride];
    int qsum = 0, biggest = 0;
    for (int k = 0; k < n; ++k) {
      q[k] = static_cast<std::int16_t>(std::lround(w[k] / sum * (1 << kWeightBits)));
      qsum += q[k];
      if (q[k] > q[biggest]) biggest = k;
    }
    // Rounding may leave the sum a little off one; the largest weight absorbs it.
    q[biggest] = static_cast<std::int16_t>(q[biggest] + (1 << kWeightBits) - qsum);
    // Taps that rounded to zero at either end cost time and change nothing.
    int from = 0, to = n;
    while (to - from > 1 && q[to - 1] == 0) --to;
    while (to - from > 1 && q[from] == 0) ++from;
    if (from > 0) {
      std::memmove(q, q + from, std::size_t(to - from) * sizeof *q);
      std::fill(q + (to - from), q + n, std::int16_t(0));
    }
    axis->first[i] = lo + from;
    axis->count[i] = to - from;
    axis->maxCount = std::max(axis->maxCount, to - from);
  }
  return axis;
}

// Pictures of a folder mostly share a few sizes, so the last few weight
// tables are kept per thread (computing one costs thousands of sines).
std::shared_ptr<const Axis> axisFor(int in, int out) {
  constexpr int kSlots = 4;
  thread_local std::array<std::shared_ptr<const Axis>, kSlots> cache;
  for (int i = 0; i < kSlots; ++i) {
    if (cache[i] && cache[i]->in == in && cache[i]->out == out) {
      std::rotate(cache.begin(), cache.begin() + i, cache.begin() + i + 1);
      return cache[0];
    }
  }
  std::rotate(cache.begin(), cache.end() - 1, cache.end());
  cache[0] = computeAxis(in, out);
  return cache[0];
}

// --- scalar kernels ----------------------------------------------------------
// Values are channel-interleaved; a row is an array of `n` values.

template <class In>
constexpr int shiftFor() {
  return std::is_same_v<In, std::uint8_t> ? 0 : kMidBits;
}

// Rounds an accumulator to the output type: 8-bit values are clamped,
// intermediates keep their sign and overshoot.
template <class Out, class In>
inline Out finish(std::int32_t acc) {
  if constexpr (std::is_same_v<Out, std::uint8_t>) {
    constexpr int shift = kWeightBits + shiftFor<In>();
    const int v = (acc + (1 << (shift - 1))) >> shift;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  } else {
    static_assert(std::is_same_v<In, std::uint8_t>);
    const int v = (acc + (1 << (kShiftToMid - 1))) >> kShiftToMid;
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  }
}

template <class In, class Out>
void verticalScalar(const In* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w,
                    Out* out, int from, int n) {
  for (int x = from; x < n; ++x) {
    std::int32_t acc = 0;
    const In* p = src + std::ptrdiff_t(first) * stride + x;
    for (int k = 0; k < count; ++k, p += stride) acc += std::int32_t(*p) * w[k];
    out[x] = finish<Out, In>(acc);
  }
}

template <class In, class Out>
void horizontalPixelScalar(const In* p, int count, const std::int16_t* w, Out* out) {
  std::int32_t acc[4] = {0, 0, 0, 0};
  for (int k = 0; k < count; ++k, p += 4)
    for (int c = 0; c < 4; ++c) acc[c] += std::int32_t(p[c]) * w[k];
  for (int c = 0; c < 4; ++c) out[c] = finish<Out, In>(acc[c]);
}

#if LVX_RESAMPLE_SSE2
// --- SSE2 kernels --------------------------------------------------------------
// _mm_madd_epi16 multiplies 16-bit pairs and adds each pair: samples of two
// taps are interleaved so one instruction applies two weights.

inline __m128i weightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return _mm_set1_epi32(pair);
}
inline __m128i weightSingle(std::int16_t w) { return _mm_set1_epi32(std::uint16_t(w)); }

// Four accumulators of four 32-bit sums to 16 output values.
template <class Out, class In>
inline void store16(Out* out, __m128i a0, __m128i a1, __m128i a2, __m128i a3) {
  if constexpr (std::is_same_v<Out, std::uint8_t>) {
    constexpr int shift = kWeightBits + shiftFor<In>();
    const __m128i round = _mm_set1_epi32(1 << (shift - 1));
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), shift);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), shift);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), shift);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), shift);
    const __m128i v = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  } else {
    const __m128i round = _mm_set1_epi32(1 << (kShiftToMid - 1));
    a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), kShiftToMid);
    a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), kShiftToMid);
    a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), kShiftToMid);
    a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), kShiftToMid);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_packs_epi32(a2, a3));
  }
}

template <class Out>
void verticalSse2(const std::uint8_t* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w,
                  Out* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::uint8_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      const __m128i wp = weightPair(w + k);
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride));
      const __m128i lo = _mm_unpacklo_epi8(r0, r1);
      const __m128i hi = _mm_unpackhi_epi8(r0, r1);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
    }
    if (k < count) {
      const __m128i ws = weightSingle(w[k]);
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i lo = _mm_unpacklo_epi8(r0, zero);
      const __m128i hi = _mm_unpackhi_epi8(r0, zero);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), ws));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), ws));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), ws));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), ws));
    }
    store16<Out, std::uint8_t>(out + x, a0, a1, a2, a3);
  }
  verticalScalar(src, stride, first, count, w, out, x, n);
}

void verticalSse2(const std::int16_t* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w,
                  std::uint8_t* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::int16_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      const __m128i wp = weightPair(w + k);
      const __m128i r0a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i r0b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
      const __m128i r1a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride));
      const __m128i r1b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride + 8));
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(r0a, r1a), wp));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(r0a, r1a), wp));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(r0b, r1b), wp));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(r0b, r1b), wp));
    }
    if (k < count) {
      const __m128i ws = weightSingle(w[k]);
      const __m128i r0a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i r0b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(r0a, zero), ws));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(r0a, zero), ws));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(r0b, zero), ws));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(r0b, zero), ws));
    }
    store16<std::uint8_t, std::int16_t>(out + x, a0, a1, a2, a3);
  }
  verticalScalar(src, stride, first, count, w, out, x, n);
}

// One output pixel (four channels) from `count` source pixels.
template <class Out, class In>
inline void storePixel(Out* out, __m128i acc) {
  if constexpr (std::is_same_v<Out, std::uint8_t>) {
    constexpr int shift = kWeightBits + shiftFor<In>();
    acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (shift - 1))), shift);
    const __m128i v = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
    const std::int32_t px = _mm_cvtsi128_si32(v);
    std::memcpy(out, &px, 4);
  } else {
    acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << (kShiftToMid - 1))), kShiftToMid);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(acc, acc));
  }
}

template <class Out>
inline void horizontalPixelSse2(const std::uint8_t* p, int count, const std::int16_t* w, Out* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  int k = 0;
  for (; k + 4 <= count; k += 4, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo = _mm_unpacklo_epi8(v, zero);  // pixels 0, 1 as 16-bit
    const __m128i hi = _mm_unpackhi_epi8(v, zero);  // pixels 2, 3
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(lo, _mm_srli_si128(lo, 8)), weightPair(w + k)));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(hi, _mm_srli_si128(hi, 8)), weightPair(w + k + 2)));
  }
  for (; k + 2 <= count; k += 2, p += 8) {
    const __m128i lo = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(lo, _mm_srli_si128(lo, 8)), weightPair(w + k)));
  }
  if (k < count) {
    std::int32_t px;
    std::memcpy(&px, p, 4);
    const __m128i lo = _mm_unpacklo_epi8(_mm_cvtsi32_si128(px), zero);
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), weightSingle(w[k])));
  }
  storePixel<Out, std::uint8_t>(out, acc);
}

inline void horizontalPixelSse2(const std::int16_t* p, int count, const std::int16_t* w, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  int k = 0;
  for (; k + 2 <= count; k += 2, p += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)), weightPair(w + k)));
  }
  if (k < count) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, zero), weightSingle(w[k])));
  }
  storePixel<std::uint8_t, std::int16_t>(out, acc);
}
#endif

// --- passes --------------------------------------------------------------------

// A view of channel-interleaved rows (4 values per pixel).
template <class T>
struct Plane {
  T* data = nullptr;
  std::ptrdiff_t stride = 0;  // in values
  int width = 0;
  int height = 0;
  T* row(int y) const { return data + std::ptrdiff_t(y) * stride; }
};

template <class In, class Out>
void verticalPass(const Plane<In>& src, const Plane<Out>& dst, const Axis& axis) {
  const int n = src.width * 4;
  for (int y = 0; y < dst.height; ++y) {
    const std::int16_t* w = &axis.weights[std::size_t(y) * axis.stride];
#if LVX_RESAMPLE_SSE2
    verticalSse2(src.data, src.stride, axis.first[y], axis.count[y], w, dst.row(y), n);
#else
    verticalScalar(src.data, src.stride, axis.first[y], axis.count[y], w, dst.row(y), 0, n);
#endif
  }
}

template <class In, class Out>
void horizontalPass(const Plane<In>& src, const Plane<Out>& dst, const Axis& axis) {
  for (int y = 0; y < dst.height; ++y) {
    const In* in = src.row(y);
    Out* out = dst.row(y);
    for (int x = 0; x < dst.width; ++x) {
      const std::int16_t* w = &axis.weights[std::size_t(x) * axis.stride];
#if LVX_RESAMPLE_SSE2
      horizontalPixelSse2(in + std::ptrdiff_t(axis.first[x]) * 4, axis.count[x], w, out + x * 4);
#else
      horizontalPixelScalar(in + std::ptrdiff_t(axis.first[x]) * 4, axis.count[x], w, out + x * 4);
#endif
    }
  }
}

// The intermediate buffer is reused between calls of a thread (a fresh
// allocation of this size costs page faults on every thumbnail).
std::int16_t* scratch(std::size_t values) {
  thread_local std::vector<std::int16_t> buffer;
  constexpr std::size_t kKeep = std::size_t(16) << 20;  // values kept between calls
  if (buffer.size() > kKeep && values <= kKeep) buffer = std::vector<std::int16_t>();
  if (buffer.size() < values) buffer.resize(values);
  return buffer.data();
}

// Resamples 4-channel 8-bit rows; the output picture is allocated by the caller.
void resamplePlane(const QImage& source, QImage& target) {
  const int inW = source.width(), inH = source.height();
  const int outW = target.width(), outH = target.height();
  const Plane<const std::uint8_t> src{source.constBits(), source.bytesPerLine(), inW, inH};
  const Plane<std::uint8_t> dst{target.bits(), target.bytesPerLine(), outW, outH};

  if (inW == outW && inH == outH) {
    for (int y = 0; y < inH; ++y) std::memcpy(dst.row(y), src.row(y), std::size_t(inW) * 4);
    return;
  }
  if (inW == outW) return verticalPass(src, dst, *axisFor(inH, outH));
  if (inH == outH) return horizontalPass(src, dst, *axisFor(inW, outW));

  const auto h = axisFor(inW, outW);
  const auto v = axisFor(inH, outH);
  // Work estimate: a horizontal tap costs about twice a vertical one.
  const double verticalFirst = double(inW) * outH * v->maxCount + 2.0 * outW * outH * h->maxCount;
  const double horizontalFirst = 2.0 * double(outW) * inH * h->maxCount + double(outW) * outH * v->maxCount;
  if (verticalFirst <= horizontalFirst) {
    const Plane<std::int16_t> mid{scratch(std::size_t(inW) * outH * 4), std::ptrdiff_t(inW) * 4, inW, outH};
    verticalPass(src, mid, *v);
    horizontalPass(Plane<const std::int16_t>{mid.data, mid.stride, inW, outH}, dst, *h);
  } else {
    const Plane<std::int16_t> mid{scratch(std::size_t(outW) * inH * 4), std::ptrdiff_t(outW) * 4, outW, inH};
    horizontalPass(src, mid, *h);
    verticalPass(Plane<const std::int16_t>{mid.data, mid.stride, outW, inH}, dst, *v);
  }
}

}  // namespace

QImage resampleLanczos3(const QImage& source, int width, int height) {
  if (source.isNull() || width < 1 || height < 1) return {};
  // Pictures with alpha are filtered premultiplied: straight colours of
  // transparent pixels (often black) would otherwise bleed into the edges of
  // what is visible.
  const bool alpha = source.hasAlphaChannel();
  const QImage::Format work = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage in = source.format() == work ? source : source.convertToFormat(work);
  QImage out(width, height, work);
  if (in.isNull() || out.isNull()) return {};
  resamplePlane(in, out);
  if (!alpha) return out;
  // Ringing may leave a colour above its alpha, which premultiplied pixels
  // cannot hold.
  for (int y = 0; y < height; ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int a = qAlpha(px[x]);
      px[x] = qRgba(std::min(qRed(px[x]), a), std::min(qGreen(px[x]), a), std::min(qBlue(px[x]), a), a);
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace lvx::image
