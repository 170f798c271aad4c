#include "platform/image/jpeg_transform.h"

#include "platform/image/limits.h"

#include <turbojpeg.h>

#include <memory>

namespace lvx::image::jpeg {
namespace {

struct TjDestroy {
  void operator()(void* handle) const { tjDestroy(handle); }
};
struct TjFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

int operationFor(Turn turn) {
  switch (turn) {
    case Turn::None: return TJXOP_NONE;
    case Turn::MirrorLeftRight: return TJXOP_HFLIP;
    case Turn::HalfTurn: return TJXOP_ROT180;
    case Turn::MirrorTopBottom: return TJXOP_VFLIP;
    case Turn::Transpose: return TJXOP_TRANSPOSE;
    case Turn::QuarterRight: return TJXOP_ROT90;
    case Turn::Transverse: return TJXOP_TRANSVERSE;
    case Turn::QuarterLeft: return TJXOP_ROT270;
  }
  return TJXOP_NONE;
}

// The first frame header's marker: 0xC2, 0xC6, 0xCA and 0xCE are progressive.
bool isProgressive(std::span<const std::uint8_t> b) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return false;
    const std::uint8_t m = b[i + 1];
    if (m == 0xFF) {  // fill
      ++i;
      continue;
    }
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return (m & 0x03) == 0x02;
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    if (m == 0xDA || m == 0xD9) return false;
    const std::size_t length = std::size_t(b[i + 2]) << 8 | b[i + 3];
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}

// The APPn and COM segments right after SOI: the library writes a JFIF or
// Adobe header of its own, which the caller replaces by the file's own.
QByteArray withoutLeadingSegments(const QByteArray& jpeg) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
  const qsizetype n = jpeg.size();
  qsizetype i = 2;
  while (i + 4 <= n && b[i] == 0xFF && ((b[i + 1] >= 0xE0 && b[i + 1] <= 0xEF) || b[i + 1] == 0xFE)) {
    const qsizetype length = qsizetype(b[i + 2]) << 8 | b[i + 3];
    if (length < 2 || i + 2 + length > n) break;
    i += 2 + length;
  }
  if (i == 2) return jpeg;
  QByteArray out;
  out.reserve(n - i + 2);
  out.append(jpeg.constData(), 2).append(jpeg.constData() + i, n - i);
  return out;
}

// The coefficients of one copy of the picture, in bytes: 64 coefficients of
// two bytes per 8 x 8 block of every component, blocks padded to whole MCUs.
std::int64_t coefficientBytes(std::int64_t width, std::int64_t height, int subsamp, int colorspace) {
  const std::int64_t mcuW = tjMCUWidth[subsamp];
  const std::int64_t mcuH = tjMCUHeight[subsamp];
  const std::int64_t paddedPixels = ((width + mcuW - 1) / mcuW * mcuW) * ((height + mcuH - 1) / mcuH * mcuH);
  const bool fourComponents = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
  const std::int64_t chromaDivisor = (mcuW / 8) * (mcuH / 8);
  // In quarters of a full-resolution plane: the luma (and K) planes whole,
  // the two chroma planes reduced by the subsampling.
  std::int64_t quarters = 4;
  if (subsamp != TJSAMP_GRAY) quarters = (fourComponents ? 8 : 4) + 2 * 4 / chromaDivisor;
  return paddedPixels * 2 * quarters / 4;
}

}  // namespace

std::int64_t transformBudget() { return kDecodeCeilingBytes; }

Outcome<Transformed> transform(std::span<const std::uint8_t> bytes, Turn turn) {
  using Result = Outcome<Transformed>;
  const std::unique_ptr<void, TjDestroy> handle(tjInitTransform());
  if (!handle) return Result::failure(QStringLiteral("The JPEG transform could not start"));
  auto* source = const_cast<unsigned char*>(bytes.data());  // NOTE: the API is not const-correct; not written
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  if (bytes.size() < 4 || tjDecompressHeader3(handle.get(), source, size, &width, &height, &subsamp, &colorspace) != 0)
    return Result::failure(QStringLiteral("Not a JPEG picture that can be turned without loss (%1)")
                               .arg(QString::fromLocal8Bit(tjGetErrorStr2(handle.get()))));
  if (subsamp < 0 || subsamp >= TJ_NUMSAMP) return Result::failure(QStringLiteral("Unknown JPEG subsampling"));
  if (!pixelCountOk(width, height))
    return Result::failure(QStringLiteral("The picture is larger than %1").arg(QLatin1String(kMaxPixelsText)));
  // The source's coefficients, a turned copy of them and the two files.
  const std::int64_t needed = 2 * coefficientBytes(width, height, subsamp, colorspace) + 2 * std::int64_t(size);
  if (needed > transformBudget())
    return Result::failure(QStringLiteral("The picture is too large to be turned without loss"));

  tjtransform xf{};
  xf.op = operationFor(turn);
  const bool whole = width % tjMCUWidth[subsamp] == 0 && height % tjMCUHeight[subsamp] == 0;
  xf.options = TJXOPT_COPYNONE | (whole ? TJXOPT_PERFECT : TJXOPT_TRIM);
  if (isProgressive(bytes)) xf.options |= TJXOPT_PROGRESSIVE;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int rc = tjTransform(handle.get(), source, size, 1, &out, &outSize, &xf, 0);
  const std::unique_ptr<unsigned char, TjFree> owned(out);
  if (rc != 0 || !out || outSize < 4)
    return Result::failure(QStringLiteral("The JPEG picture could not be turned (%1)")
                               .arg(QString::fromLocal8Bit(tjGetErrorStr2(handle.get()))));
  Transformed result;
  result.bytes = withoutLeadingSegments(QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize)));
  int outW = 0, outH = 0, outSub = 0, outCs = 0;
  if (tjDecompressHeader3(handle.get(), out, outSize, &outW, &outH, &outSub, &outCs) != 0)
    return Result::failure(QStringLiteral("The turned JPEG picture cannot be read back"));
  result.size = QSize(outW, outH);
  const QSize expected = swapsSides(turn) ? QSize(height, width) : QSize(width, height);
  result.trimmed = result.size != expected;
  return Result::success(std::move(result));
}

}  // namespace lvx::image::jpeg
