#include "platform/image/resample.h"

#include "platform/image/interrupt.h"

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
// Passes: filtering down columns is the cheap direction (one weight applies
// to a whole source row, so SIMD lanes never need regrouping across pixels;
// filtering along rows was several times slower), so both passes run that
// way and write their result transposed: the first pass filters the source's
// columns into an intermediate whose rows are the source's columns, the
// second filters the intermediate's columns and writes them as rows of the
// result. The intermediate holds 16-bit values with 6 fraction bits and no
// clamping, so overshoot of one pass is not clipped before the other has seen
// it; the second pass rounds and clamps to 8 bits. A side whose size does not
// change is an exact copy and its pass is skipped (when only the width
// changes, the source is transposed first).

namespace lvx::image {
namespace {

constexpr int kWeightBits = 14;
constexpr int kMidBits = 6;  // fraction bits of the intermediate
constexpr int kShiftToMid = kWeightBits - kMidBits;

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

// --- kernels -------------------------------------------------------------------
// One output row from `count` source rows starting at `first`, each row an
// array of `n` channel-interleaved values: out[x] = sum of w[k] * row k [x].

template <class In>
constexpr int fractionBits() {
  return std::is_same_v<In, std::uint8_t> ? 0 : kMidBits;
}

// Rounds an accumulator to the output type: 8-bit values are clamped,
// intermediates keep their sign and overshoot.
template <class In, class Out>
inline Out finish(std::int32_t acc) {
  if constexpr (std::is_same_v<Out, std::uint8_t>) {
    constexpr int shift = kWeightBits + fractionBits<In>();
    const int v = (acc + (1 << (shift - 1))) >> shift;
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
  } else {
    static_assert(std::is_same_v<In, std::uint8_t>);
    const int v = (acc + (1 << (kShiftToMid - 1))) >> kShiftToMid;
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  }
}

template <class In, class Out>
void filterScalar(const In* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w, Out* out,
                  int n, int x = 0) {
  for (; x < n; ++x) {
    std::int32_t acc = 0;
    const In* p = src + std::ptrdiff_t(first) * stride + x;
    for (int k = 0; k < count; ++k, p += stride) acc += std::int32_t(*p) * w[k];
    out[x] = finish<In, Out>(acc);
  }
}

#if LVX_RESAMPLE_SSE2
// _mm_madd_epi16 multiplies 16-bit pairs and adds each pair: values of two
// rows are interleaved so one instruction applies two weights.

inline std::int32_t weightPair(const std::int16_t* w) {
  std::int32_t pair;
  std::memcpy(&pair, w, sizeof pair);
  return pair;
}

// The first pass reads dozens of source rows side by side, more streams than
// the hardware prefetcher follows, and the freshly decoded picture is not in
// the cache yet: fetching two lines ahead on each row cuts that pass by a
// third to a half.
inline void prefetchAhead(const std::uint8_t* p, std::ptrdiff_t stride) {
  constexpr int kAhead = 128;
  _mm_prefetch(reinterpret_cast<const char*>(p + kAhead), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(p + stride + kAhead), _MM_HINT_T0);
}

// Four accumulators (16 values in order) to the output type.
template <class In, class Out>
inline void store16(Out* out, __m128i a0, __m128i a1, __m128i a2, __m128i a3) {
  constexpr int shift = std::is_same_v<Out, std::uint8_t> ? kWeightBits + fractionBits<In>() : kShiftToMid;
  const __m128i round = _mm_set1_epi32(1 << (shift - 1));
  a0 = _mm_srai_epi32(_mm_add_epi32(a0, round), shift);
  a1 = _mm_srai_epi32(_mm_add_epi32(a1, round), shift);
  a2 = _mm_srai_epi32(_mm_add_epi32(a2, round), shift);
  a3 = _mm_srai_epi32(_mm_add_epi32(a3, round), shift);
  if constexpr (std::is_same_v<Out, std::uint8_t>) {
    const __m128i v = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(a0, a1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_packs_epi32(a2, a3));
  }
}

template <class Out>
void filterSse2(const std::uint8_t* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w,
                Out* out, int n, int x = 0) {
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= n; x += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::uint8_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      prefetchAhead(p, stride);
      const __m128i wp = _mm_set1_epi32(weightPair(w + k));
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
      const __m128i ws = _mm_set1_epi32(std::uint16_t(w[k]));
      const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i lo = _mm_unpacklo_epi8(r0, zero);
      const __m128i hi = _mm_unpackhi_epi8(r0, zero);
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(lo, zero), ws));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(lo, zero), ws));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(hi, zero), ws));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(hi, zero), ws));
    }
    store16<std::uint8_t>(out + x, a0, a1, a2, a3);
  }
  filterScalar(src, stride, first, count, w, out, n, x);
}

void filterSse2(const std::int16_t* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w,
                std::uint8_t* out, int n, int x = 0) {
  const __m128i zero = _mm_setzero_si128();
  for (; x + 16 <= n; x += 16) {
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::int16_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      const __m128i wp = _mm_set1_epi32(weightPair(w + k));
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
      const __m128i ws = _mm_set1_epi32(std::uint16_t(w[k]));
      const __m128i r0a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i r0b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
      a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(r0a, zero), ws));
      a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(r0a, zero), ws));
      a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(r0b, zero), ws));
      a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(r0b, zero), ws));
    }
    store16<std::int16_t>(out + x, a0, a1, a2, a3);
  }
  filterScalar(src, stride, first, count, w, out, n, x);
}

#if defined(__x86_64__) || defined(__i386__)
// The same kernels on 32 values at a time, for processors with AVX2 (chosen
// at run time: the build targets plain x86-64). 256-bit unpacks and packs
// work within each 128-bit half, so the halves are put back in order at the
// end.
#define LVX_RESAMPLE_AVX2 1

template <class Out>
__attribute__((target("avx2"))) void filterAvx2(const std::uint8_t* src, std::ptrdiff_t stride, int first,
                                                int count, const std::int16_t* w, Out* out, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::uint8_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      prefetchAhead(p, stride);
      const __m256i wp = _mm256_set1_epi32(weightPair(w + k));
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i r1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + stride));
      const __m256i lo = _mm256_unpacklo_epi8(r0, r1);
      const __m256i hi = _mm256_unpackhi_epi8(r0, r1);
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wp));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wp));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wp));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wp));
    }
    if (k < count) {
      const __m256i ws = _mm256_set1_epi32(std::uint16_t(w[k]));
      const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i lo = _mm256_unpacklo_epi8(r0, zero);
      const __m256i hi = _mm256_unpackhi_epi8(r0, zero);
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(lo, zero), ws));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(lo, zero), ws));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(hi, zero), ws));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(hi, zero), ws));
    }
    // Half 0 of a0..a3 holds values 0-15 in order, half 1 values 16-31.
    constexpr int shift = std::is_same_v<Out, std::uint8_t> ? kWeightBits : kShiftToMid;
    const __m256i round = _mm256_set1_epi32(1 << (shift - 1));
    a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, round), shift);
    a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, round), shift);
    a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, round), shift);
    a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, round), shift);
    const __m256i p01 = _mm256_packs_epi32(a0, a1);  // values 0-7 | 16-23
    const __m256i p23 = _mm256_packs_epi32(a2, a3);  // values 8-15 | 24-31
    if constexpr (std::is_same_v<Out, std::uint8_t>) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_packus_epi16(p01, p23));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(p01, p23, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 16), _mm256_permute2x128_si256(p01, p23, 0x31));
    }
  }
  filterSse2(src, stride, first, count, w, out, n, x);
}

__attribute__((target("avx2"))) void filterAvx2(const std::int16_t* src, std::ptrdiff_t stride, int first,
                                                int count, const std::int16_t* w, std::uint8_t* out, int n) {
  const __m256i zero = _mm256_setzero_si256();
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    const std::int16_t* p = src + std::ptrdiff_t(first) * stride + x;
    int k = 0;
    for (; k + 2 <= count; k += 2, p += 2 * stride) {
      const __m256i wp = _mm256_set1_epi32(weightPair(w + k));
      const __m256i r0a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i r0b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
      const __m256i r1a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + stride));
      const __m256i r1b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + stride + 16));
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0a, r1a), wp));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0a, r1a), wp));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0b, r1b), wp));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0b, r1b), wp));
    }
    if (k < count) {
      const __m256i ws = _mm256_set1_epi32(std::uint16_t(w[k]));
      const __m256i r0a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i r0b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
      a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0a, zero), ws));
      a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0a, zero), ws));
      a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi16(r0b, zero), ws));
      a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi16(r0b, zero), ws));
    }
    constexpr int shift = kWeightBits + kMidBits;
    const __m256i round = _mm256_set1_epi32(1 << (shift - 1));
    a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, round), shift);
    a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, round), shift);
    a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, round), shift);
    a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, round), shift);
    // p01 holds values 0-15 in order, p23 values 16-31; the byte pack
    // interleaves their halves, and the quadword permute undoes that.
    const __m256i v = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(v, 0xD8));
  }
  filterSse2(src, stride, first, count, w, out, n, x);
}

bool haveAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif
#endif

template <class In, class Out>
void filterRow(const In* src, std::ptrdiff_t stride, int first, int count, const std::int16_t* w, Out* out, int n) {
#if LVX_RESAMPLE_AVX2
  if (haveAvx2()) return filterAvx2(src, stride, first, count, w, out, n);
#endif
#if LVX_RESAMPLE_SSE2
  filterSse2(src, stride, first, count, w, out, n);
#else
  filterScalar(src, stride, first, count, w, out, n);
#endif
}

// --- passes --------------------------------------------------------------------

// Channel-interleaved rows of 4-value pixels.
template <class T>
struct Plane {
  T* data = nullptr;
  std::ptrdiff_t stride = 0;  // in values
  int width = 0;              // in pixels
  int height = 0;
  T* row(int y) const { return data + std::ptrdiff_t(y) * stride; }
};

// Filters the columns of `src` along `axis` (src.height == axis.in). With
// `transposed` the result's row i becomes column i of `dst`
// (dst.height == src.width, dst.width == axis.out); otherwise row i of `dst`.
// Only the outputs [begin, end) are made, into rows (columns) 0.. of `dst`.
// False when `interrupt` stopped it.
template <class In, class Out>
bool filterColumns(const Plane<const In>& src, const Axis& axis, const Plane<Out>& dst, bool transposed,
                   std::vector<Out>& rowBuffer, Interrupt* interrupt, int begin, int end) {
  const int n = src.width * 4;
  if (transposed) rowBuffer.resize(std::size_t(n));
  for (int i = begin; i < end; ++i) {
    if (shouldStop(interrupt)) return false;
    const std::int16_t* w = &axis.weights[std::size_t(i) * axis.stride];
    Out* out = transposed ? rowBuffer.data() : dst.row(i - begin);
    filterRow(src.data, src.stride, axis.first[i], axis.count[i], w, out, n);
    if (transposed) {
      Out* column = dst.data + std::ptrdiff_t(i - begin) * 4;
      for (int x = 0; x < src.width; ++x, column += dst.stride) std::memcpy(column, out + x * 4, 4 * sizeof(Out));
    }
  }
  return true;
}

template <class In, class Out>
bool filterColumns(const Plane<const In>& src, const Axis& axis, const Plane<Out>& dst, bool transposed,
                   std::vector<Out>& rowBuffer, Interrupt* interrupt) {
  return filterColumns(src, axis, dst, transposed, rowBuffer, interrupt, 0, axis.out);
}

// Buffers reused between calls of a thread: fresh allocations of these sizes
// cost page faults on every thumbnail. Very large ones are not kept.
template <class T>
std::vector<T>& scratch(std::size_t values) {
  thread_local std::vector<T> buffer;
  constexpr std::size_t kKeep = std::size_t(32) << 20;
  if (buffer.capacity() * sizeof(T) > kKeep && values * sizeof(T) <= kKeep) buffer = std::vector<T>();
  buffer.resize(values);
  return buffer;
}

// Output rows per band of the two-pass case: the intermediate holds one band
// (the source's width times the band's rows at 8 bytes a pixel), so reducing
// a very large picture needs no second picture's worth of memory.
int bandRows(int inW, int outH, std::int64_t maxIntermediateBytes) {
  const std::int64_t perRow = std::int64_t(inW) * 4 * sizeof(std::int16_t);
  return static_cast<int>(std::clamp<std::int64_t>(maxIntermediateBytes / perRow, 1, std::max(outH, 1)));
}

bool resamplePlane(const QImage& source, QImage& target, Interrupt* interrupt,
                   std::int64_t maxIntermediateBytes = kMaxIntermediateBytes) {
  const int inW = source.width(), inH = source.height();
  const int outW = target.width(), outH = target.height();
  const Plane<const std::uint8_t> src{source.constBits(), source.bytesPerLine(), inW, inH};
  const Plane<std::uint8_t> dst{target.bits(), target.bytesPerLine(), outW, outH};
  thread_local std::vector<std::uint8_t> bytesRow;
  thread_local std::vector<std::int16_t> midRow;

  if (inW == outW && inH == outH) {
    for (int y = 0; y < inH; ++y) std::memcpy(dst.row(y), src.row(y), std::size_t(inW) * 4);
    return true;
  }
  if (inW == outW) return filterColumns(src, *axisFor(inH, outH), dst, false, bytesRow, interrupt);
  if (inH == outH) {
    // Only the width changes: filter the columns of the transposed source.
    auto& t = scratch<std::uint8_t>(std::size_t(inW) * inH * 4);
    const Plane<std::uint8_t> flipped{t.data(), std::ptrdiff_t(inH) * 4, inH, inW};
    for (int y = 0; y < inH; ++y) {
      const std::uint8_t* in = src.row(y);
      for (int x = 0; x < inW; ++x) std::memcpy(flipped.row(x) + y * 4, in + x * 4, 4);
    }
    return filterColumns(Plane<const std::uint8_t>{t.data(), flipped.stride, inH, inW}, *axisFor(inW, outW), dst,
                         true, bytesRow, interrupt);
  }
  const std::shared_ptr<const Axis> down = axisFor(inH, outH);
  const std::shared_ptr<const Axis> across = axisFor(inW, outW);
  const int band = bandRows(inW, outH, maxIntermediateBytes);
  auto& m = scratch<std::int16_t>(std::size_t(inW) * band * 4);
  for (int first = 0; first < outH; first += band) {
    const int rows = std::min(band, outH - first);
    const Plane<std::int16_t> mid{m.data(), std::ptrdiff_t(rows) * 4, rows, inW};
    if (!filterColumns(src, *down, mid, true, midRow, interrupt, first, first + rows)) return false;
    const Plane<std::uint8_t> part{dst.row(first), dst.stride, outW, rows};
    if (!filterColumns(Plane<const std::int16_t>{mid.data, mid.stride, rows, inW}, *across, part, true, bytesRow,
                       interrupt))
      return false;
  }
  return true;
}

}  // namespace

namespace {

// Filters `in` (RGB32, or premultiplied ARGB32 when `alpha`) into `out`;
// null when interrupted.
QImage finish(const QImage& in, QImage out, bool alpha, Interrupt* interrupt,
              std::int64_t maxIntermediateBytes = kMaxIntermediateBytes) {
  if (!resamplePlane(in, out, interrupt, maxIntermediateBytes)) return {};
  if (!alpha) return out;
  // Ringing may leave a colour above its alpha, which premultiplied pixels
  // cannot hold.
  for (int y = 0; y < out.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int a = qAlpha(px[x]);
      px[x] = qRgba(std::min(qRed(px[x]), a), std::min(qGreen(px[x]), a), std::min(qBlue(px[x]), a), a);
    }
  }
  out.convertTo(QImage::Format_ARGB32);
  return out;
}

std::int64_t axisBytes(int in, int out) {
  const double support = 3.0 * std::max(static_cast<double>(in) / out, 1.0);
  const std::int64_t window = static_cast<std::int64_t>(std::ceil(support)) * 2 + 2;
  return std::int64_t(out) * (window + 1) * std::int64_t(sizeof(std::int16_t)) + std::int64_t(out) * 2 * sizeof(int);
}

}  // namespace

std::int64_t resampleBytes(QSize from, QSize to, bool copiesSource) {
  const std::int64_t inW = from.width(), inH = from.height(), outW = to.width(), outH = to.height();
  if (inW < 1 || inH < 1 || outW < 1 || outH < 1) return 0;
  std::int64_t bytes = outW * outH * 4;
  if (copiesSource) bytes += inW * inH * 4;
  if (inW == outW && inH == outH) return bytes;
  bytes += (inW + inH + outW + outH) * 4 * std::int64_t(sizeof(std::int16_t));  // a row or two of each pass
  if (inH != outH) bytes += axisBytes(static_cast<int>(inH), static_cast<int>(outH));
  if (inW != outW) bytes += axisBytes(static_cast<int>(inW), static_cast<int>(outW));
  if (inW == outW) return bytes;
  if (inH == outH) return bytes + inW * inH * 4;  // the transposed source
  return bytes + inW * bandRows(static_cast<int>(inW), static_cast<int>(outH), kMaxIntermediateBytes) * 4 *
                     std::int64_t(sizeof(std::int16_t));
}

QImage resampleLanczos3(const QImage& source, int width, int height, Interrupt* interrupt,
                        std::int64_t maxIntermediateBytes) {
  if (source.isNull() || width < 1 || height < 1) return {};
  // Pictures with alpha are filtered premultiplied: straight colours of
  // transparent pixels (often black) would otherwise bleed into the edges of
  // what is visible.
  const bool alpha = source.hasAlphaChannel();
  const QImage::Format work = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QImage in = source.format() == work ? source : source.convertToFormat(work);
  QImage out(width, height, work);
  if (in.isNull() || out.isNull()) return {};
  return finish(in, std::move(out), alpha, interrupt, maxIntermediateBytes);
}

QImage resampleLanczos3Consuming(QImage& source, int width, int height, Interrupt* interrupt) {
  if (source.isNull() || width < 1 || height < 1) return {};
  const bool alpha = source.hasAlphaChannel();
  const QImage::Format work = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  QImage out(width, height, work);
  if (out.isNull()) return {};
  // In place when the source is not shared: no second copy of a large picture.
  if (interrupt && source.format() == QImage::Format_ARGB32 && source.isDetached()) {
    // Row by row, so that a large picture can be stopped here too.
    for (int y = 0; y < source.height(); ++y) {
      if (shouldStop(interrupt)) return {};
      auto* row = reinterpret_cast<QRgb*>(source.scanLine(y));
      for (int x = 0; x < source.width(); ++x) row[x] = qPremultiply(row[x]);
    }
    source.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  } else if (source.format() != work) {
    source.convertTo(work);
  }
  if (source.format() != work) return {};
  return finish(source, std::move(out), alpha, interrupt);
}

}  // namespace lvx::image
