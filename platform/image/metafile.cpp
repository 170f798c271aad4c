#include "platform/image/metafile.h"

#include "platform/data_folder.h"
#include "platform/image/byte_source.h"
#include "platform/image/metafile_header.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstring>
#include <sys/resource.h>

namespace lvx::image::metafile {
namespace {

// The helper's name beside the executables, and what it writes on success:
// "LVXM", width and height (32-bit, host order), then width x height ARGB32
// pixels (host order).
constexpr char kHelperName[] = "lumivex-metafile";
constexpr char kMagic[4] = {'L', 'V', 'X', 'M'};
constexpr qint64 kOutputHeaderSize = 12;

// The helper's address space: enough for Qt, the fonts and the libraries,
// plus room for the picture a few times over (the drawing, our copy of it).
constexpr std::int64_t kHelperBaseMemory = 512LL << 20;
constexpr std::int64_t kHelperCopiesOfPicture = 3;

// Starting the helper does not count against the drawing's time.
constexpr int kStartTimeoutMs = 5000;
// Only the start of a file is read for its header.
constexpr qint64 kHeaderBytes = 64 * 1024;
// Metafiles larger than this are not drawn.
constexpr qint64 kMaxMetafileBytes = 256LL << 20;

QString helperPath() { return lvx::helperProgram(QLatin1String(kHelperName)); }

QString firstLine(const QByteArray& text) {
  QString s = QString::fromLocal8Bit(text).trimmed();
  const qsizetype newline = s.indexOf(QLatin1Char('\n'));
  if (newline >= 0) s.truncate(newline);
  if (s.size() > 200) s = s.left(200) + QStringLiteral("...");
  return s.trimmed();
}

QString tooLarge(Format format, std::int64_t w, std::int64_t h) {
  return QStringLiteral("The %1 picture of %2 x %3 pixels is larger than %4")
      .arg(formatName(format))
      .arg(w)
      .arg(h)
      .arg(QLatin1String(kMaxPixelsText));
}

}  // namespace

bool sniffWmf(std::span<const std::uint8_t> bytes) { return isWmf(bytes); }

bool sniffEmf(std::span<const std::uint8_t> bytes) { return isEmf(bytes); }

Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, Format format) {
  using Result = Outcome<Header>;
  PixelSize size;
  if (format == Format::Wmf) {
    if (!isWmf(bytes)) return Result::failure(QStringLiteral("Not a WMF file"));
    size = wmfPixelSize(bytes);
    if (!size.ok()) return Result::failure(QStringLiteral("The WMF header is malformed or truncated"));
  } else if (format == Format::Emf) {
    if (!isEmf(bytes)) return Result::failure(QStringLiteral("Not an EMF file"));
    const EmfGeometry g = emfGeometry(bytes);
    size = g.pixelSize();
    if (!g.valid || !size.ok()) return Result::failure(QStringLiteral("The EMF header is malformed or truncated"));
  } else {
    return Result::failure(QStringLiteral("Not a metafile format"));
  }
  if (!pixelCountOk(size.width, size.height)) return Result::failure(tooLarge(format, size.width, size.height));
  return Result::success(Header{static_cast<int>(size.width), static_cast<int>(size.height)});
}

Outcome<QImage> render(const QString& path, Format format, int timeoutMs, Interrupt* interrupt) {
  using Result = Outcome<QImage>;
  if (format != Format::Wmf && format != Format::Emf) return Result::failure(QStringLiteral("Not a metafile format"));

  auto file = PictureFile::open(path);
  if (!file) return Result::failure(file.error);
  if (file->size() > std::uint64_t(kMaxMetafileBytes))
    return Result::failure(QStringLiteral("The %1 file is too large to draw").arg(formatName(format)));
  const auto header = readHeader(file->read(0, kHeaderBytes), format);
  if (!header) return Result::failure(header.error);
  const int width = header->width, height = header->height;

  const QString helper = helperPath();
  if (!QFileInfo(helper).isExecutable())
    return Result::failure(QStringLiteral("The metafile renderer %1 is missing").arg(helper));

  const std::int64_t pictureBytes = std::int64_t(width) * height * 4;
  const rlim_t memoryLimit = static_cast<rlim_t>(kHelperBaseMemory + kHelperCopiesOfPicture * pictureBytes);

  QProcess process;
  process.setProgram(helper);
  process.setArguments({format == Format::Wmf ? QStringLiteral("wmf") : QStringLiteral("emf"),
                        QString::number(width), QString::number(height), QFileInfo(path).absoluteFilePath()});
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.setStandardInputFile(QProcess::nullDevice());
  // Runs in the child between fork and exec: only async-signal-safe calls.
  process.setChildProcessModifier([memoryLimit] {
    const struct rlimit memory {memoryLimit, memoryLimit};
    ::setrlimit(RLIMIT_AS, &memory);
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
  });

  process.start();
  if (!process.waitForStarted(kStartTimeoutMs))
    return Result::failure(QStringLiteral("The metafile renderer could not start: %1").arg(process.errorString()));
  QElapsedTimer clock;
  clock.start();

  // Read as it comes, straight into the picture, so that the pipe never
  // fills, there is no second copy of the picture, and a runaway helper is
  // stopped as soon as it writes more than the picture.
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) {
    process.kill();
    process.waitForFinished(2000);
    return Result::failure(QStringLiteral("Not enough memory for the %1 picture").arg(formatName(format)));
  }
  char preamble[kOutputHeaderSize] = {};
  qint64 headerRead = 0, pixelsRead = 0;
  bool tooMuch = false;
  QByteArray errors;
  auto drain = [&] {
    while (!tooMuch && process.bytesAvailable() > 0) {
      qint64 got = 0;
      if (headerRead < kOutputHeaderSize) {
        got = process.read(preamble + headerRead, kOutputHeaderSize - headerRead);
        headerRead += std::max<qint64>(got, 0);
      } else if (pixelsRead < pictureBytes) {
        got = process.read(reinterpret_cast<char*>(image.bits()) + pixelsRead, pictureBytes - pixelsRead);
        pixelsRead += std::max<qint64>(got, 0);
      } else {
        tooMuch = true;
      }
      if (got <= 0) break;
    }
    const QByteArray e = process.readAllStandardError();
    if (errors.size() < 4096) errors += e.left(4096 - errors.size());
  };
  bool timedOut = false;
  bool stopped = false;
  // With an interrupt to ask, the waits are short enough to answer it at once.
  const qint64 slice = interrupt ? 20 : 200;
  while (process.state() != QProcess::NotRunning) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    if (shouldStop(interrupt)) {
      stopped = true;
      break;
    }
    process.waitForReadyRead(static_cast<int>(std::min<qint64>(left, slice)));
    drain();
    if (tooMuch) break;
  }
  if (timedOut || tooMuch || stopped) {
    process.kill();
    process.waitForFinished(2000);
    if (stopped) return Result::interrupted();
    if (timedOut)
      return Result::failure(QStringLiteral("Drawing the %1 picture took longer than %2 seconds")
                                 .arg(formatName(format))
                                 .arg(timeoutMs / 1000.0));
    return Result::failure(QStringLiteral("The metafile renderer wrote more than the picture"));
  }
  process.waitForFinished(2000);
  drain();
  if (tooMuch) return Result::failure(QStringLiteral("The metafile renderer wrote more than the picture"));

  if (process.exitStatus() != QProcess::NormalExit)
    return Result::failure(QStringLiteral("The metafile renderer failed on this %1 file").arg(formatName(format)));
  if (process.exitCode() != 0) {
    const QString why = firstLine(errors);
    return Result::failure(why.isEmpty() ? QStringLiteral("The %1 picture cannot be drawn").arg(formatName(format))
                                         : why);
  }
  if (headerRead != kOutputHeaderSize || pixelsRead != pictureBytes || std::memcmp(preamble, kMagic, 4) != 0)
    return Result::failure(QStringLiteral("The metafile renderer returned an incomplete picture"));
  std::uint32_t gotWidth = 0, gotHeight = 0;
  std::memcpy(&gotWidth, preamble + 4, 4);
  std::memcpy(&gotHeight, preamble + 8, 4);
  if (gotWidth != static_cast<std::uint32_t>(width) || gotHeight != static_cast<std::uint32_t>(height))
    return Result::failure(QStringLiteral("The metafile renderer returned a picture of the wrong size"));

  // Drawn on white: opaque.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] |= 0xFF000000u;
  }
  return Result::success(std::move(image));
}

}  // namespace lvx::image::metafile
