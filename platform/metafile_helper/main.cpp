// lumivex-metafile: draws one WMF or EMF picture and writes its pixels to
// standard output. The image layer runs it as a separate process with a
// memory limit and a timeout, so a hostile metafile can at worst fail its own
// drawing. Usage: lumivex-metafile wmf|emf <width> <height> <file>
// Output: "LVXM", width and height (32-bit, host order), then width x height
// ARGB32 pixels (host order). Errors: one line on standard error, exit code
// other than 0.

#include "platform/image/limits.h"
#include "platform/image/metafile_header.h"
#include "platform/metafile_helper/wmf_render.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <emf2svg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kMaxInputBytes = 256u << 20;

enum Exit { kOk = 0, kUsage = 1, kUnreadable = 2, kNotDrawn = 3 };

int fail(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return code;
}

// Reads the whole file; only a regular file is opened, without blocking (the
// path may have been replaced by a FIFO or a device since it was checked).
bool readFile(const char* path, std::vector<unsigned char>& data) {
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<std::uint64_t>(st.st_size) <= kMaxInputBytes;
  if (ok) {
    data.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    data.resize(done);
    ok = done > 0;
  }
  ::close(fd);
  return ok;
}

bool writeAll(const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, stdout) == size;
}

int writePicture(int width, int height, const std::uint32_t* pixels) {
  const std::uint32_t w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  const bool ok = writeAll("LVXM", 4) && writeAll(&w, 4) && writeAll(&h, 4) &&
                  writeAll(pixels, std::size_t(w) * h * 4) && std::fflush(stdout) == 0;
  return ok ? kOk : fail(kNotDrawn, "Could not write the picture");
}

// EMF: converted to SVG by libemf2svg at its own device size, then drawn by
// QtSvg. As when a metafile is played into a rectangle, the picture frame of
// the header is what fills the output.
int drawEmf(std::vector<unsigned char>& data, int width, int height) {
  using namespace lvx::image::metafile;
  const EmfGeometry g = emfGeometry(std::span<const std::uint8_t>(data.data(), data.size()));
  if (!g.valid) return fail(kNotDrawn, "The EMF header is malformed");

  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  options.imgWidth = 0;  // native size: one SVG unit per device pixel
  options.imgHeight = 0;
  char* svg = nullptr;
  size_t svgLength = 0;
  const int converted = emf2svg(reinterpret_cast<char*>(data.data()), data.size(), &svg, &svgLength, &options);
  const QByteArray document = svg ? QByteArray(svg, static_cast<qsizetype>(svgLength)) : QByteArray();
  std::free(svg);
  if (!converted || document.isEmpty()) return fail(kNotDrawn, "The EMF file is damaged");

  QSvgRenderer renderer(document);
  if (!renderer.isValid()) return fail(kNotDrawn, "The EMF picture cannot be drawn");
  // The SVG's origin is the top-left corner of the bounds.
  if (g.frameUsable()) {
    const double sx = g.pixelsPerFrameUnitX(), sy = g.pixelsPerFrameUnitY();
    renderer.setViewBox(QRectF(g.frameLeft * sx - double(g.boundsLeft), g.frameTop * sy - double(g.boundsTop),
                               (g.frameRight - g.frameLeft) * sx, (g.frameBottom - g.frameTop) * sy));
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return fail(kNotDrawn, "Not enough memory for the EMF picture");
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + std::size_t(y) * width, image.constScanLine(y), std::size_t(width) * 4);
  return writePicture(width, height, pixels.data());
}

int drawWmf(std::vector<unsigned char>& data, int width, int height) {
  std::vector<std::uint32_t> pixels;
  std::string why;
  if (!lvx::metafile_helper::renderWmf(data, width, height, pixels, why)) return fail(kNotDrawn, why);
  return writePicture(width, height, pixels.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return fail(kUsage, "usage: lumivex-metafile wmf|emf <width> <height> <file>");
  const std::string kind = argv[1];
  char* end = nullptr;
  const long width = std::strtol(argv[2], &end, 10);
  const bool widthOk = end && *end == '\0';
  const long height = std::strtol(argv[3], &end, 10);
  const bool heightOk = end && *end == '\0';
  if ((kind != "wmf" && kind != "emf") || !widthOk || !heightOk)
    return fail(kUsage, "usage: lumivex-metafile wmf|emf <width> <height> <file>");
  if (!lvx::image::pixelCountOk(width, height))
    return fail(kUsage, std::string("The picture is larger than ") + lvx::image::kMaxPixelsText);

  std::vector<unsigned char> data;
  if (!readFile(argv[4], data)) return fail(kUnreadable, "The metafile cannot be read");

  if (kind == "wmf") return drawWmf(data, int(width), int(height));

  // QtSvg needs a GUI application for fonts; no display is involved.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  return drawEmf(data, int(width), int(height));
}
