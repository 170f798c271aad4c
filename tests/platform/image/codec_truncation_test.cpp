// Good pictures cut short: every prefix must be refused or decoded, never
// crash or hang (the test run uses AddressSanitizer and UBSan).

#include "platform/image/pcx.h"
#include "platform/image/tga.h"

#include "support/codec_checks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>

namespace lvx::image {
namespace {

using test::asBytes;

enum class Codec { Pcx, Tga };

struct Fixture {
  const char* name;  // a shared file, or "encoded:<what>"
  Codec codec;
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

QByteArray fixtureBytes(const Fixture& f) {
  const QString name = QString::fromLatin1(f.name);
  if (name == QLatin1String("encoded:pcx rgb")) return *pcx::encode(test::makePicture(37, 23));
  if (name == QLatin1String("encoded:pcx palette"))
    return *pcx::encode(test::makePicture(37, 23).convertToFormat(QImage::Format_Grayscale8));
  if (name == QLatin1String("encoded:tga alpha")) {
    QImage alpha = test::makePicture(29, 13).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < alpha.width(); ++x) alpha.setPixel(x, 3, qRgba(x, 0, 0, x * 8));
    return *tga::encode(alpha);
  }
  const char* folder = f.codec == Codec::Pcx ? "pcx/" : "tga/";
  return test::readBytes(test::testdataDir() + QLatin1String(folder) + name);
}

Outcome<QImage> decodeWith(Codec codec, std::span<const std::uint8_t> bytes) {
  return codec == Codec::Pcx ? pcx::decode(bytes) : tga::decode(bytes);
}

class Truncation : public ::testing::TestWithParam<Fixture> {};

TEST_P(Truncation, EveryPrefixIsRefusedOrDecoded) {
  const Fixture& f = GetParam();
  const QByteArray data = fixtureBytes(f);
  ASSERT_FALSE(data.isEmpty());
  auto whole = decodeWith(f.codec, asBytes(data));
  ASSERT_TRUE(whole) << whole.error.toStdString();

  // Every prefix of files up to 2 KB; for larger ones every prefix within
  // 1 KB of the start and 256 bytes of the end, and about 500 cuts spread
  // between, which keeps the run short (the fuzzers cover the rest).
  const qsizetype size = data.size();
  const qsizetype step = std::max<qsizetype>(1, size / 500);
  for (qsizetype length = 0; length < size; ++length) {
    if (size > 2048 && length > 1024 && length < size - 256 && length % step != 0) continue;
    const auto prefix = asBytes(data).first(static_cast<std::size_t>(length));
    auto decoded = decodeWith(f.codec, prefix);
    if (decoded) {
      // Only the tail after the pixels (palette, footer) may be missing.
      ASSERT_EQ(decoded->size(), whole->size()) << "prefix of " << length;
    } else {
      ASSERT_FALSE(decoded.error.isEmpty()) << "prefix of " << length;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, Truncation,
    ::testing::Values(Fixture{"odd_stride.pcx", Codec::Pcx}, Fixture{"pil184.pcx", Codec::Pcx},
                      Fixture{"p_4_planes.pcx", Codec::Pcx}, Fixture{"encoded:pcx rgb", Codec::Pcx},
                      Fixture{"encoded:pcx palette", Codec::Pcx}, Fixture{"1x1_l_bl_rle.tga", Codec::Tga},
                      Fixture{"200x32_l_tl_rle.tga", Codec::Tga}, Fixture{"200x32_la_bl_raw.tga", Codec::Tga},
                      Fixture{"200x32_p_bl_rle.tga", Codec::Tga}, Fixture{"200x32_rgb_bl_raw.tga", Codec::Tga},
                      Fixture{"200x32_rgba_tl_rle.tga", Codec::Tga}, Fixture{"cross_scan_line.tga", Codec::Tga},
                      Fixture{"la.tga", Codec::Tga}, Fixture{"p_16.tga", Codec::Tga},
                      Fixture{"rgba16.tga", Codec::Tga}, Fixture{"rgb32rle_top_right.tga", Codec::Tga},
                      Fixture{"tga_id_field.tga", Codec::Tga}, Fixture{"encoded:tga alpha", Codec::Tga}),
    [](const ::testing::TestParamInfo<Fixture>& info) {
      std::string n = info.param.name;
      std::replace_if(n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return n;
    });

}  // namespace
}  // namespace lvx::image
