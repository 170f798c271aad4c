// The thumbnail pipeline over folders of photographs: decode a JPEG at a
// quarter of its size, resample it to 100 pixels wide with Lanczos-3, encode
// it at quality 75 and write it, one thread, through the work image as the
// folder load does. Anchors in the same run, over the same files:
//   vipsthumbnail -s 100x (one process for all files, one thread), and
//   djpeg -scale 1/4 per file (the decode alone, with process start-up).
// A bare in-process quarter decode (read + decode) is shown as the floor.
// Rounds interleave ours and the anchors; figures are medians of rounds.
// Also shown: our Lanczos-3 beside libvips' reduce on the same picture, the
// comparison that chose our own resampler.

// GLib's headers clash with Qt's keyword macros: libvips comes first.
#include <vips/vips8>

#include "support/bench_support.h"

#include "platform/image/jpeg.h"
#include "platform/image/resample.h"
#include "platform/image/work_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ctime>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

using lvx::bench::corpusDir;
using lvx::bench::median;
using lvx::bench::seconds;

QStringList jpegFiles(const QString& folder, int limit) {
  QStringList files;
  for (const QFileInfo& fi : QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
    files << fi.absoluteFilePath();
  return files.mid(0, limit);
}

using lvx::bench::run;

void warmPageCache(const QStringList& files) {
  for (const QString& f : files) {
    QFile file(f);
    if (file.open(QIODevice::ReadOnly)) (void)file.readAll();
  }
}

// One method: a name and a run over all files returning wall seconds (< 0 on failure).
struct Method {
  const char* name;
  std::function<double()> run;
  std::vector<double> rounds;  // wall seconds
  std::vector<double> cpu;     // processor seconds (ours or the child processes)
};

struct Stages {
  double load = 0, resample = 0, save = 0;
};

// Our pipeline through the work image, as the folder load drives it: each
// picture's thumbnail is a new file in `outDir`.
double oursOnce(const QStringList& files, const QString& outDir, Stages* stages) {
  lvx::image::WorkImage w;
  w.setDurableWrites(false);  // as thumbnail building does: no flush per file
  Stages s;
  const auto t0 = Clock::now();
  for (const QString& f : files) {
    const auto a = Clock::now();
    w.setJpegScale(lvx::image::JpegScale::Quarter);
    if (!w.loadFromFile(f)) return -1;
    const auto b = Clock::now();
    if (!w.resample(100, -1)) return -1;
    const auto c = Clock::now();
    w.setJpegQuality(75);
    if (!w.saveToFile(outDir + QLatin1Char('/') + QFileInfo(f).completeBaseName() + QStringLiteral(".jpg")))
      return -1;
    const auto d = Clock::now();
    s.load += seconds(a, b);
    s.resample += seconds(b, c);
    s.save += seconds(c, d);
  }
  const double total = seconds(t0, Clock::now());
  if (stages) *stages = s;
  return total;
}

double bareDecodeOnce(const QStringList& files) {
  const auto t0 = Clock::now();
  for (const QString& f : files) {
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    const auto img = lvx::image::jpeg::decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, 4);
    if (!img) return -1;
  }
  return seconds(t0, Clock::now());
}

double vipsOnce(const QStringList& files, const QString& outDir) {
  std::vector<std::string> args{"vipsthumbnail", "-s", "100x", "-o", (outDir + QStringLiteral("/%s.jpg[Q=75]")).toStdString()};
  for (const QString& f : files) args.push_back(f.toStdString());
  const auto t0 = Clock::now();
  if (!run(args)) return -1;
  return seconds(t0, Clock::now());
}

double djpegOnce(const QStringList& files) {
  const auto t0 = Clock::now();
  for (const QString& f : files)
    if (!run({"djpeg", "-scale", "1/4", "-outfile", "/dev/null", f.toStdString()})) return -1;
  return seconds(t0, Clock::now());
}

// A new empty folder for one run's thumbnails. NOTE: replacing existing
// files on ext4 forces their data to disk at close or rename (1-3 ms per
// file), which a folder load writing new thumbnails does not pay; so every
// run, ours and vipsthumbnail alike, writes into a fresh folder.
QString freshFolder(const QTemporaryDir& tmp) {
  static int serial = 0;
  const QString dir = tmp.filePath(QStringLiteral("run%1").arg(++serial));
  QDir().mkpath(dir);
  return dir;
}

// Processor time of this thread plus that of the finished child processes:
// less sensitive than wall time to other work on the machine.
double cpuSeconds() {
  timespec self{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &self);
  rusage kids{};
  getrusage(RUSAGE_CHILDREN, &kids);
  auto tv = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
  return double(self.tv_sec) + self.tv_nsec * 1e-9 + tv(kids.ru_utime) + tv(kids.ru_stime);
}

// Runs the methods for `rounds` rounds, rotating their order each round so
// that no method always runs right after another.
void measure(std::vector<Method>& methods, int rounds) {
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < methods.size(); ++i) {
      Method& m = methods[(i + r) % methods.size()];
      const double before = cpuSeconds();
      m.rounds.push_back(m.run());
      m.cpu.push_back(cpuSeconds() - before);
    }
  }
}

// Median time of our resampler and of vips_reduce (Lanczos-3, one thread,
// no operation cache) from a quarter-decoded picture to 100 pixels wide.
void compareResamplers(const QString& file, int repeats) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = f.readAll();
  const auto img = lvx::image::jpeg::decode(
      {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, 4);
  if (!img) return;
  const int w = img->width(), h = img->height(), outW = 100, outH = h * 100 / w;
  std::vector<double> ours, vips;
  for (int i = 0; i < repeats; ++i) {
    auto t0 = Clock::now();
    const QImage small = lvx::image::resampleLanczos3(*img, outW, outH);
    ours.push_back(seconds(t0, Clock::now()));
    if (small.isNull()) return;
    t0 = Clock::now();
    vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(img->constBits()),
                                                   std::size_t(img->sizeInBytes()), w, h, 4, VIPS_FORMAT_UCHAR);
    vips::VImage out = in.reduce(double(w) / outW, double(h) / outH,
                                 vips::VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    std::size_t size = 0;
    void* pixels = out.write_to_memory(&size);
    vips.push_back(seconds(t0, Clock::now()));
    g_free(pixels);
  }
  std::printf("resample %d x %d -> %d x %d: ours %.3f ms, vips_reduce lanczos3 %.3f ms (medians of %d)\n", w, h,
              outW, outH, median(ours) * 1e3, median(vips) * 1e3, repeats);
}

bool failed(const Method& m) {
  return std::any_of(m.rounds.begin(), m.rounds.end(), [](double t) { return t < 0; });
}

}  // namespace

int main(int, char** argv) {
  using lvx::bench::printRatio;

  if (VIPS_INIT(argv[0])) return 1;
  vips_concurrency_set(1);
  vips_cache_set_max(0);
  const bool quick = lvx::bench::quick();
  const int count = quick ? 20 : 200;
  const int rounds = quick ? 3 : 5;
  const QString corpus = corpusDir();
  const QStringList big = jpegFiles(corpus + QStringLiteral("/12mp"), count);
  const QStringList small = jpegFiles(corpus + QStringLiteral("/2mp"), count);
  if (big.isEmpty() || small.isEmpty()) {
    std::printf("thumbnail_pipeline: no corpus in %s (run bench/make-corpus)\n", qPrintable(corpus));
    return 0;
  }
  const bool haveVips = !QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty();
  const bool haveDjpeg = !QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty();
  // One thread for libvips, as ours runs on one.
  setenv("VIPS_CONCURRENCY", "1", 1);

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("thumbnail_pipeline: %lld + %lld files, %d rounds, load average %.2f\n",
              static_cast<long long>(big.size()), static_cast<long long>(small.size()), rounds, load[0]);

  QTemporaryDir tmp;

  // Check the output once: a 12 MP picture gives a 100 x 75 thumbnail.
  {
    Stages unused;
    const QString dir = freshFolder(tmp);
    if (oursOnce(big.mid(0, 1), dir, &unused) < 0) {
      std::printf("thumbnail_pipeline: our pipeline failed on %s\n", qPrintable(big.first()));
      return 1;
    }
    const QString thumb = dir + QLatin1Char('/') + QFileInfo(big.first()).completeBaseName() + QStringLiteral(".jpg");
    const QImage t(thumb);
    std::printf("thumbnail: %d x %d, %lld bytes\n", t.width(), t.height(),
                static_cast<long long>(QFileInfo(thumb).size()));
  }

  compareResamplers(big.first(), quick ? 20 : 100);

  struct Ratio {
    const char* name;
    double ours, anchor;
    const char* anchorName;
  };
  std::vector<Ratio> ratios;
  struct Corpus {
    const char* label;
    const QStringList* files;
    const char* ratioName;
    bool withDjpeg;
  };
  for (const Corpus& c : {Corpus{"12 MP", &big, "thumbnail_pipeline", true},
                          Corpus{"2 MP", &small, "thumbnail_pipeline_2mp", false}}) {
    const QStringList& files = *c.files;
    warmPageCache(files);
    std::vector<Stages> stages;
    std::vector<Method> methods;
    methods.push_back({"ours", [&] {
                         Stages s;
                         const double t = oursOnce(files, freshFolder(tmp), &s);
                         stages.push_back(s);
                         return t;
                       }, {}, {}});
    methods.push_back({"bare quarter decode", [&] { return bareDecodeOnce(files); }, {}, {}});
    if (haveVips) methods.push_back({"vipsthumbnail", [&] { return vipsOnce(files, freshFolder(tmp)); }, {}, {}});
    if (haveDjpeg && c.withDjpeg) methods.push_back({"djpeg 1/4", [&] { return djpegOnce(files); }, {}, {}});
    measure(methods, rounds);

    const double n = static_cast<double>(files.size());
    std::printf("-- %s (%lld files), ms per picture, median of %d rounds\n", c.label,
                static_cast<long long>(files.size()), rounds);
    for (const Method& m : methods) {
      if (failed(m)) {
        std::printf("  %-22s failed\n", m.name);
        continue;
      }
      std::printf("  %-22s %8.2f   cpu %8.2f   (rounds:", m.name, median(m.rounds) * 1e3 / n,
                  median(m.cpu) * 1e3 / n);
      for (double t : m.rounds) std::printf(" %.2f", t * 1e3 / n);
      std::printf(")\n");
    }
    std::vector<double> l, r, s;
    for (const Stages& st : stages) l.push_back(st.load), r.push_back(st.resample), s.push_back(st.save);
    std::printf("  ours by stage: load %.2f, resample %.2f, save %.2f\n", median(l) * 1e3 / n,
                median(r) * 1e3 / n, median(s) * 1e3 / n);

    auto find = [&](const char* name) -> const Method* {
      for (const Method& m : methods)
        if (std::string(m.name) == name && !failed(m)) return &m;
      return nullptr;
    };
    const Method* ours = find("ours");
    const Method* bare = find("bare quarter decode");
    if (ours && bare)
      std::printf("  ours / bare quarter decode: %.3f\n", median(ours->rounds) / median(bare->rounds));
    for (const char* anchor : {"vipsthumbnail", "djpeg 1/4", "bare quarter decode"})
      if (const Method* a = find(anchor); ours && a)
        std::printf("  processor time, ours / %s: %.3f\n", anchor, median(ours->cpu) / median(a->cpu));
    if (const Method* vips = find("vipsthumbnail"); ours && vips)
      ratios.push_back({c.ratioName, median(ours->rounds), median(vips->rounds), "vipsthumbnail"});
    if (const Method* djpeg = find("djpeg 1/4"); ours && djpeg)
      ratios.push_back({"thumbnail_pipeline_floor", median(ours->rounds), median(djpeg->rounds), "djpeg_scale_1_4"});
  }
  // The 12 MP and 2 MP figures first, then the floor.
  std::stable_partition(ratios.begin(), ratios.end(),
                        [](const Ratio& r) { return std::string(r.anchorName) == "vipsthumbnail"; });
  for (const Ratio& r : ratios) printRatio(r.name, r.ours, r.anchor, r.anchorName);
  return 0;
}
