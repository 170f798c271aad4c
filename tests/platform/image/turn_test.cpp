// Quarter turns and mirrors of pictures: the eight turns move pixels where
// they should, compose as turns do, and a JPEG file turned by moving its
// blocks decodes to exactly the turned picture.

#include "platform/image/jpeg.h"
#include "platform/image/jpeg_transform.h"
#include "platform/image/turn.h"

#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <functional>

namespace lvx::image {
namespace {

constexpr Turn kAll[] = {Turn::None,      Turn::MirrorLeftRight, Turn::HalfTurn,    Turn::MirrorTopBottom,
                         Turn::Transpose, Turn::QuarterRight,    Turn::Transverse,  Turn::QuarterLeft};

// Each pixel its own colour.
QImage numbered(int w, int h) {
  QImage p(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.setPixel(x, y, qRgb(x * 40, y * 40, 7));
  return p;
}

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

QImage decoded(const QByteArray& jpeg) {
  const auto p = jpeg::decode(bytesOf(jpeg), 1);
  return p ? p->convertToFormat(QImage::Format_RGB32) : QImage();
}

TEST(Turns, EachTurnMovesEveryPixelWhereItsCoordinatesSay) {
  const int w = 3, h = 2;
  const QImage p = numbered(w, h);
  // Where the pixel at (x, y) lands.
  const struct {
    Turn turn;
    std::function<QPoint(int, int)> to;
  } rows[] = {
      {Turn::None, [](int x, int y) { return QPoint(x, y); }},
      {Turn::MirrorLeftRight, [](int x, int y) { return QPoint(w - 1 - x, y); }},
      {Turn::HalfTurn, [](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); }},
      {Turn::MirrorTopBottom, [](int x, int y) { return QPoint(x, h - 1 - y); }},
      {Turn::Transpose, [](int x, int y) { return QPoint(y, x); }},
      {Turn::QuarterRight, [](int x, int y) { return QPoint(h - 1 - y, x); }},
      {Turn::Transverse, [](int x, int y) { return QPoint(h - 1 - y, w - 1 - x); }},
      {Turn::QuarterLeft, [](int x, int y) { return QPoint(y, w - 1 - x); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.turn));
    const QImage t = turned(p, r.turn);
    ASSERT_EQ(t.size(), swapsSides(r.turn) ? QSize(h, w) : QSize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(t.pixel(r.to(x, y)), p.pixel(x, y)) << x << "," << y;
  }
}

TEST(Turns, TwoTurnsInARowAreTheTurnThenGives) {
  const QImage p = numbered(4, 3);
  for (Turn a : kAll)
    for (Turn b : kAll) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(a) << " then " << static_cast<int>(b));
      EXPECT_EQ(turned(turned(p, a), b), turned(p, then(a, b)));
    }
}

TEST(Turns, TheUprightTurnOfEachOrientationAndOfNonsense) {
  for (int o = 1; o <= 8; ++o) EXPECT_EQ(static_cast<int>(uprightTurn(o)), o);
  for (int o : {0, 9, -1, 65535}) EXPECT_EQ(uprightTurn(o), Turn::None);
}

struct JpegTurns : ::testing::Test {
  const bool appReady = (test::ensureQApplication(), true);
};

// A grey picture of flat 8 x 8 blocks, each its own shade: every block holds
// only its mean, so its decode is the same whichever way the blocks lie, and
// a decode after the turn must equal the turned decode pixel for pixel.
QByteArray flatBlocksJpeg(int w, int h) {
  QImage p(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.scanLine(y)[x] = static_cast<uchar>((x / 8 * 37 + y / 8 * 101) % 220 + 16);
  return test::encodeWithQt(p, "jpg", 95);
}

TEST_F(JpegTurns, WholeBlocksTurnPerfectlyAndDecodeToTheTurnedPictureExactly) {
  const QByteArray source = flatBlocksJpeg(64, 32);
  const QImage before = decoded(source);
  ASSERT_EQ(before.size(), QSize(64, 32));
  for (Turn t : kAll) {
    SCOPED_TRACE(static_cast<int>(t));
    const auto out = jpeg::transform(bytesOf(source), t);
    ASSERT_TRUE(out) << out.error.toStdString();
    EXPECT_FALSE(out->trimmed);
    EXPECT_EQ(out->size, swapsSides(t) ? QSize(32, 64) : QSize(64, 32));
    // No APPn or COM segment of the library's own right after SOI.
    ASSERT_GE(out->bytes.size(), 4);
    EXPECT_EQ(uchar(out->bytes[0]), 0xFF);
    EXPECT_EQ(uchar(out->bytes[1]), 0xD8);
    const uchar marker = uchar(out->bytes[3]);
    EXPECT_FALSE((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) << int(marker);
    EXPECT_EQ(decoded(out->bytes), turned(before, t));
  }
}

TEST_F(JpegTurns, FourQuarterTurnsOfAPhotoGiveBackTheSameFile) {
  // A colour photo-like picture (4:2:0): nothing is encoded again, so going
  // round comes back to exactly the same coefficients and bytes.
  const QByteArray source = *jpeg::encode(test::makePicture(64, 48), 90);
  const auto once = jpeg::transform(bytesOf(source), Turn::QuarterRight);
  ASSERT_TRUE(once);
  QByteArray round = once->bytes;
  for (int i = 0; i < 4; ++i) {
    const auto next = jpeg::transform(bytesOf(round), Turn::QuarterRight);
    ASSERT_TRUE(next);
    round = next->bytes;
  }
  EXPECT_EQ(round, once->bytes);
  // A half turn is two quarter turns.
  const auto half = jpeg::transform(bytesOf(source), Turn::HalfTurn);
  const auto twice = jpeg::transform(bytesOf(once->bytes), Turn::QuarterRight);
  ASSERT_TRUE(half && twice);
  EXPECT_EQ(half->bytes, twice->bytes);
}

TEST_F(JpegTurns, PartialEdgeBlocksThatWouldMoveInsideAreTrimmed) {
  // 4:2:0 blocks are 16 x 16: 70 x 40 leaves partial blocks on the right and at the bottom.
  const QByteArray source = *jpeg::encode(test::makePicture(70, 40), 90);
  const auto right = jpeg::transform(bytesOf(source), Turn::QuarterRight);
  ASSERT_TRUE(right);
  // The bottom edge becomes the left one: its partial row of blocks is cut.
  EXPECT_TRUE(right->trimmed);
  EXPECT_EQ(right->size.height(), 70);
  EXPECT_EQ(right->size.width() % 8, 0);
  EXPECT_GE(right->size.width(), 40 - 16);
  // A mirror top to bottom keeps the width's partial column where it is.
  const auto mirror = jpeg::transform(bytesOf(source), Turn::MirrorTopBottom);
  ASSERT_TRUE(mirror);
  EXPECT_EQ(mirror->size.width(), 70);
}

TEST_F(JpegTurns, AProgressiveFileStaysProgressive) {
  const QImage p = test::makePicture(48, 32);
  // Qt writes progressive files when asked through its writer option.
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(p));
  }
  ASSERT_NE(bytes.indexOf(QByteArray("\xFF\xC2", 2)), -1);
  const auto out = jpeg::transform(bytesOf(bytes), Turn::QuarterLeft);
  ASSERT_TRUE(out);
  EXPECT_NE(out->bytes.indexOf(QByteArray("\xFF\xC2", 2)), -1);
  EXPECT_EQ(out->bytes.indexOf(QByteArray("\xFF\xC0", 2)), -1);
}

TEST_F(JpegTurns, WhatIsNoWholeJpegIsRefused) {
  const QByteArray source = *jpeg::encode(test::makePicture(64, 32), 90);
  const QByteArray cases[] = {QByteArray(), QByteArray("\xFF\xD8", 2), QByteArray("not a jpeg at all"),
                              test::encodeWithQt(test::makePicture(8, 8), "png"), source.left(source.size() / 3)};
  for (const QByteArray& bad : cases) {
    SCOPED_TRACE(bad.size());
    const auto out = jpeg::transform(bytesOf(bad), Turn::QuarterRight);
    EXPECT_FALSE(out);
    EXPECT_FALSE(out.error.isEmpty());
  }
}

}  // namespace
}  // namespace lvx::image
