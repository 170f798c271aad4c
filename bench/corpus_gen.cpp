// Writes synthetic photographs for the benchmarks: JPEG files whose content
// has the statistics of camera pictures (smooth gradients, detail on every
// scale with a 1/f spectrum, objects with hard edges, sensor grain), so that
// decoding them costs what decoding real photographs costs.
//
//   corpus_gen <folder> <width> <height> <count> [quality]
//
// writes <folder>/photo_0000.jpg ... photo_<count-1>.jpg. The content of a
// file depends only on its size and number; files already there are kept.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// splitmix64: small, fast and good enough for noise.
struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1).
  float symmetric() { return static_cast<float>(static_cast<std::int64_t>(next() >> 40) - (1 << 23)) / (1 << 23); }
  // Roughly Gaussian (triangular), unit variance.
  float gauss() { return (symmetric() + symmetric()) * 1.2247f; }
};

struct Field {
  int w = 0, h = 0;
  std::vector<float> v;
  Field(int width, int height) : w(width), h(height), v(std::size_t(width) * height, 0.0f) {}
  float& at(int x, int y) { return v[std::size_t(y) * w + x]; }
  float at(int x, int y) const { return v[std::size_t(y) * w + x]; }
};

// Bilinear resize (centres aligned).
Field resize(const Field& src, int w, int h) {
  Field dst(w, h);
  std::vector<int> x0(w), x1(w);
  std::vector<float> fx(w);
  for (int x = 0; x < w; ++x) {
    const float sx = std::clamp((x + 0.5f) * src.w / w - 0.5f, 0.0f, float(src.w - 1));
    x0[x] = static_cast<int>(sx);
    x1[x] = std::min(x0[x] + 1, src.w - 1);
    fx[x] = sx - x0[x];
  }
  for (int y = 0; y < h; ++y) {
    const float sy = std::clamp((y + 0.5f) * src.h / h - 0.5f, 0.0f, float(src.h - 1));
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, src.h - 1);
    const float fy = sy - y0;
    const float* r0 = &src.v[std::size_t(y0) * src.w];
    const float* r1 = &src.v[std::size_t(y1) * src.w];
    float* out = &dst.v[std::size_t(y) * w];
    for (int x = 0; x < w; ++x) {
      const float a = r0[x0[x]] + (r0[x1[x]] - r0[x0[x]]) * fx[x];
      const float b = r1[x0[x]] + (r1[x1[x]] - r1[x0[x]]) * fx[x];
      out[x] = a + (b - a) * fy;
    }
  }
  return dst;
}

// Fractal noise built coarse to fine: each level doubles the resolution and
// adds fresh noise whose amplitude falls by `decay` per level (decay near
// 0.7 gives the falling spectrum of natural scenes). Levels finer than
// `finest` (0 = full resolution) add nothing, which keeps the field smooth.
Field fractal(Rng& rng, int w, int h, float decay, int finest = 0, const Field* detail = nullptr) {
  std::vector<std::pair<int, int>> sizes{{w, h}};
  while (sizes.back().first > 6 && sizes.back().second > 6)
    sizes.push_back({(sizes.back().first + 1) / 2, (sizes.back().second + 1) / 2});
  Field f(sizes.back().first, sizes.back().second);
  for (float& x : f.v) x = rng.gauss();
  float amplitude = 1.0f;
  for (int level = static_cast<int>(sizes.size()) - 2; level >= 0; --level) {
    f = resize(f, sizes[level].first, sizes[level].second);
    amplitude *= decay;
    if (level < finest) continue;
    if (detail && level <= 2) {
      // Fine detail varies over the picture: smooth sky, busy foliage.
      const Field d = resize(*detail, f.w, f.h);
      for (std::size_t i = 0; i < f.v.size(); ++i) f.v[i] += rng.gauss() * amplitude * d.v[i];
    } else {
      for (float& x : f.v) x += rng.gauss() * amplitude;
    }
  }
  return f;
}

bool writeJpeg(const std::string& path, const std::vector<std::uint8_t>& rgb, int w, int h, int quality) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Camera files: baseline, 4:2:0, standard Huffman tables, JFIF header only.
  cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 2;
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * w * 3]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(out) == 0;
}

std::uint8_t clamp8(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

void makePhoto(std::uint64_t seed, int w, int h, std::vector<std::uint8_t>& rgb) {
  Rng rng{seed};
  // Where fine detail lives, smooth and in 0.2 .. 1.8.
  Field detail = fractal(rng, std::max(8, w / 32), std::max(6, h / 32), 0.6f);
  for (float& d : detail.v) d = 1.0f + 0.8f * std::tanh(d);
  const Field luma = fractal(rng, w, h, 0.76f, 0, &detail);
  // Chroma and object masks are smooth: built at a quarter size.
  const int qw = std::max(8, w / 4), qh = std::max(6, h / 4);
  const Field cb = resize(fractal(rng, qw / 4, qh / 4, 0.6f), qw, qh);
  const Field cr = resize(fractal(rng, qw / 4, qh / 4, 0.6f), qw, qh);
  const Field objects = fractal(rng, qw, qh, 0.62f, 1);
  const Field objects2 = fractal(rng, qw, qh, 0.6f, 1);

  // A tone per object class, and a light falling across the frame.
  const float tint[4][3] = {{0, 0, 0},
                            {rng.symmetric() * 40, rng.symmetric() * 25, rng.symmetric() * 25},
                            {rng.symmetric() * 40, rng.symmetric() * 25, rng.symmetric() * 25},
                            {rng.symmetric() * 40, rng.symmetric() * 25, rng.symmetric() * 25}};
  const float tiltX = rng.symmetric() * 40, tiltY = rng.symmetric() * 60;
  // Soft highlights and shadows instead of hard clipping, by table (Y * 4).
  std::vector<float> tone(4 * 768);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 128 + 127 * std::tanh((i / 4.0f - 256 - 128) / 127);
  const Field cbFull = resize(cb, w, h), crFull = resize(cr, w, h);
  const Field o1 = resize(objects, w, h), o2 = resize(objects2, w, h);
  rgb.resize(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = std::size_t(y) * w + x;
      const int cls = (o1.v[i] > 0.4f ? 1 : 0) + (o2.v[i] > 0.3f ? 2 : 0);
      const float Y = 118 + tiltX * (x / float(w) - 0.5f) + tiltY * (y / float(h) - 0.5f) + 36 * luma.v[i] +
                      tint[cls][0] + rng.gauss() * 2.0f;  // grain
      const float Cb = 14 * cbFull.v[i] + tint[cls][1];
      const float Cr = 14 * crFull.v[i] + tint[cls][2];
      const float y2 = tone[std::clamp(static_cast<int>(Y * 4) + 1024, 0, int(tone.size()) - 1)];
      std::uint8_t* p = &rgb[i * 3];
      p[0] = clamp8(y2 + 1.402f * Cr);
      p[1] = clamp8(y2 - 0.344f * Cb - 0.714f * Cr);
      p[2] = clamp8(y2 + 1.772f * Cb);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s <folder> <width> <height> <count> [quality]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), count = std::atoi(argv[4]);
  const int quality = argc > 5 ? std::atoi(argv[5]) : 92;
  if (w < 16 || h < 16 || count < 0 || quality < 1 || quality > 100) {
    std::fprintf(stderr, "corpus_gen: bad arguments\n");
    return 2;
  }
  std::filesystem::create_directories(folder);
  std::vector<std::uint8_t> rgb;
  int made = 0;
  for (int n = 0; n < count; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%04d.jpg", n);
    const std::filesystem::path path = folder / name;
    if (std::filesystem::exists(path)) continue;
    makePhoto(0x1F2E3D4C5B6A7988ull ^ (std::uint64_t(w) << 48) ^ (std::uint64_t(h) << 32) ^ std::uint64_t(n), w, h,
              rgb);
    // Written under a temporary name so that an interrupted run leaves no
    // half file behind to be kept by the next run.
    const std::filesystem::path part = folder / (std::string(name) + ".part");
    if (!writeJpeg(part.string(), rgb, w, h, quality)) {
      std::fprintf(stderr, "corpus_gen: cannot write %s\n", part.c_str());
      return 1;
    }
    std::filesystem::rename(part, path);
    ++made;
  }
  std::printf("corpus_gen: %s: %d made, %d kept\n", folder.c_str(), made, count - made);
  return 0;
}
