/*
 * Checks the metafile layer: recognising WMF and EMF headers, reading a picture size from them,
 * rendering through WorkImage against reference PNGs, refusing hostile or oversized files, and
 * stopping a slow render. Small helpers build headers byte by byte in little-endian order, so each
 * size rule can be tested with exact numbers. Shared files under the metafile folder supply real
 * drawings. A failure must carry a non-empty error, and a failed load through WorkImage must leave
 * the picture it already held unchanged.
 */
#include "platform/image/metafile.h"

#include "platform/image/work_image.h"
#include "support/image_compare.h"
#include "support/sandbox.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace lvx::image {
namespace {

// Builds a path under the shared test data's metafile folder.
QString shared(const char* name) { return test::testdataDir() + QStringLiteral("metafile/") + QLatin1String(name); }

// Returns an empty array when the file cannot be opened, so a missing test file shows up as a
// refused header rather than a crash.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Views the array's bytes without copying; the span is valid only while b lives and stays
// unchanged.
std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// Both writers store little-endian values in place; b must already be long enough, and put32 keeps
// only the low 32 bits of v.
void put16(QByteArray& b, qsizetype at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void put32(QByteArray& b, qsizetype at, qint64 v) { qToLittleEndian<quint32>(quint32(v), b.data() + at); }

// A WMF header (9 words) followed by the given records and the end record.
QByteArray plainWmf(const QByteArray& records) {
  // 18 bytes is the 9-word header; fields not set stay zero.
  QByteArray b(18, '\0');
  put16(b, 0, 1);       // in memory
  put16(b, 2, 9);       // header words
  put16(b, 4, 0x0300);  // version 3.0
  b += records;
  b += QByteArray::fromHex("030000000000");  // META_EOF
  // The size in words is written last, after the records and end record are appended, so it counts
  // the whole file; with no records it is (18 + 6) / 2 = 12.
  put32(b, 6, b.size() / 2);
  return b;
}

// A 5-word record with function 0x020C whose parameters hold the height before the width.
QByteArray setWindowExt(int width, int height) {
  QByteArray r(10, '\0');
  put32(r, 0, 5);
  put16(r, 4, 0x020C);
  put16(r, 6, height);
  put16(r, 8, width);
  return r;
}

// An Aldus placeable header over a plain WMF.
QByteArray placeableWmf(int left, int top, int right, int bottom, int unitsPerInch, const QByteArray& records) {
  QByteArray b(22, '\0');
  // The placeable key; the box and units follow, and the other fields of the 22-byte header stay
  // zero.
  put32(b, 0, 0x9AC6CDD7);
  put16(b, 6, left);
  put16(b, 8, top);
  put16(b, 10, right);
  put16(b, 12, bottom);
  put16(b, 14, unitsPerInch);
  return b + plainWmf(records);
}

// An EMF header record with the given bounds (pixels) and frame (0.01 mm).
QByteArray emfHeader(int l, int t, int r, int b, int fl, int ft, int fr, int fb) {
  // Offsets 48 and 52 hold the total byte count and the record count (the hostile test overwrites
  // them); here the header alone is the whole file, one record.
  QByteArray h(108, '\0');
  put32(h, 0, 1);
  put32(h, 4, 108);
  put32(h, 8, l);
  put32(h, 12, t);
  put32(h, 16, r);
  put32(h, 20, b);
  put32(h, 24, fl);
  put32(h, 28, ft);
  put32(h, 32, fr);
  put32(h, 36, fb);
  put32(h, 40, 0x464D4520);
  put32(h, 44, 0x10000);
  put32(h, 48, 108);
  put32(h, 52, 1);
  put32(h, 72, 1920);  // reference device: 1920 x 1080 pixels, 508 x 286 mm
  put32(h, 76, 1080);
  put32(h, 80, 508);
  put32(h, 84, 286);
  return h;
}

TEST(MetafileHeader, RecognisesWmfAndEmfHeaders) {
  const QByteArray wmf = readAll(shared("drawing.wmf"));
  const QByteArray emf = readAll(shared("drawing.emf"));
  EXPECT_TRUE(metafile::sniffWmf(bytesOf(wmf)));
  EXPECT_FALSE(metafile::sniffEmf(bytesOf(wmf)));
  EXPECT_TRUE(metafile::sniffEmf(bytesOf(emf)));
  EXPECT_FALSE(metafile::sniffWmf(bytesOf(emf)));
  EXPECT_TRUE(metafile::sniffWmf(bytesOf(plainWmf({}))));
  EXPECT_FALSE(metafile::sniffWmf(bytesOf(QByteArray::fromHex("010009000005"))));  // version 5.0
  EXPECT_FALSE(metafile::sniffWmf(bytesOf(QByteArray::fromHex("0300090000030000"))));  // type 3
  EXPECT_FALSE(metafile::sniffEmf(bytesOf(emf.left(43))));
  // With a format hint, sniff returns that format when the bytes agree with it.
  EXPECT_EQ(sniff(bytesOf(wmf), Format::Wmf), Format::Wmf);
  EXPECT_EQ(sniff(bytesOf(emf), Format::Emf), Format::Emf);
}

// A placeable box gives its span in units over units per inch, times 72: 2880 / 1440 * 72 = 144. A
// reversed box uses the absolute span: |-620 - 100| = 720 at 720 per inch gives 72. A plain window
// extent is kept unless large; 8000 x 2000 comes out as 1024 x 256, keeping the ratio. No extent
// gives 512 x 512.
TEST(MetafileHeader, SizesComeFromTheHeader) {
  const struct {
    const char* name;
    QByteArray bytes;
    Format format;
    QSize size;  // empty: refused
  } cases[] = {
      // Placeable: 1369 units at 1200 per inch, measured at 72 dpi.
      {"drawing.wmf", readAll(shared("drawing.wmf")), Format::Wmf, {82, 82}},
      // EMF: the bounds, -256..1369.
      {"drawing.emf", readAll(shared("drawing.emf")), Format::Emf, {1625, 1625}},
      {"placeable 2 x 1 inch", placeableWmf(0, 0, 2880, 1440, 1440, {}), Format::Wmf, {144, 72}},
      {"placeable, reversed box", placeableWmf(100, 100, -620, -260, 720, {}), Format::Wmf, {72, 36}},
      {"placeable, no units", placeableWmf(0, 0, 100, 100, 0, {}), Format::Wmf, {}},
      {"placeable, empty box", placeableWmf(5, 5, 5, 90, 1440, {}), Format::Wmf, {}},
      {"plain with window extent", plainWmf(setWindowExt(400, 300)), Format::Wmf, {400, 300}},
      {"plain with a large extent", plainWmf(setWindowExt(8000, 2000)), Format::Wmf, {1024, 256}},
      {"plain without extent", plainWmf({}), Format::Wmf, {512, 512}},
      {"emf bounds", emfHeader(10, 20, 310, 220, 0, 0, 2000, 1000), Format::Emf, {300, 200}},
      // Empty bounds: the frame (0.01 mm) at the reference device's resolution.
      {"emf frame only", emfHeader(0, 0, 0, 0, 0, 0, 2540, 1270), Format::Emf, {96, 48}},
      {"emf nothing", emfHeader(0, 0, 0, 0, 0, 0, 0, 0), Format::Emf, {}},
      {"emf huge", emfHeader(0, 0, 2000000000, 2000000000, 0, 0, 1, 1), Format::Emf, {}},
      {"emf truncated", readAll(shared("drawing.emf")).left(60), Format::Emf, {}},
      {"wmf named emf", readAll(shared("drawing.wmf")), Format::Emf, {}},
  };
  // EMF bounds give right minus left: 310 - 10 = 300. With empty bounds the frame is scaled by the
  // reference device: 2540 hundredths of a mm is 25.4 mm, and at 1920 / 508 pixels per mm that
  // gives 96; 12.7 mm at 1080 / 286 gives 48.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto h = metafile::readHeader(bytesOf(c.bytes), c.format);
    // An empty expected size marks a case that must be refused with an error text.
    if (c.size.isEmpty()) {
      EXPECT_FALSE(h);
      EXPECT_FALSE(h.error.isEmpty());
    } else {
      ASSERT_TRUE(h) << h.error.toStdString();
      EXPECT_EQ(QSize(h->width, h->height), c.size);
    }
  }
}

// Where the drawing's red lies: the bounding box of strongly red pixels.
QRect redArea(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // Uniting 1 x 1 rectangles grows the box to cover every matching pixel.
      if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) box |= QRect(x, y, 1, 1);
    }
  return box;
}

// Each case checks the parameters reported before decoding, then the decoded image, against a
// reference PNG to within one pixel of size.
TEST(MetafileRender, DrawsLikeTheReferenceRenderings) {
  const struct {
    const char* file;
    const char* reference;
    Format format;
    int code;
  } cases[] = {
      {"drawing.wmf", "drawing_wmf_ref.png", Format::Wmf, 9},
      {"drawing.emf", "drawing_emf_ref.png", Format::Emf, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    QImage reference(shared(c.reference));
    ASSERT_FALSE(reference.isNull());
    WorkImage w;
    const Params p = w.paramsFromFile(shared(c.file));
    // The format's numeric value is compared with fixed codes, so renumbering Format breaks this
    // check.
    EXPECT_EQ(static_cast<int>(p.format), c.code);
    EXPECT_NEAR(p.width, reference.width(), 1);
    EXPECT_NEAR(p.height, reference.height(), 1);

    const Status s = w.loadFromFile(shared(c.file));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    // The decoded size must match the size promised by paramsFromFile exactly.
    EXPECT_EQ(w.image().size(), QSize(p.width, p.height));
    EXPECT_EQ(w.image().format(), QImage::Format_RGB32);
    EXPECT_NEAR(w.image().width(), reference.width(), 1);
    EXPECT_NEAR(w.image().height(), reference.height(), 1);
    // Anti-aliasing and curve flattening differ from the reference renderer,
    // by a pixel at the edges; a misplaced or missing drawing differs by far
    // more (an empty picture by over 100).
    EXPECT_LT(test::meanChannelDifference(w.image(), reference), 10.0);
    // Comparing red bounding boxes within 2 pixels catches a drawing that is shifted or scaled
    // even when the mean difference stays low.
    const QRect drawn = redArea(w.image()), expected = redArea(reference);
    // A reference with no red would make the box comparison meaningless, so the test stops here
    // instead.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_NEAR(drawn.left(), expected.left(), 2);
    EXPECT_NEAR(drawn.top(), expected.top(), 2);
    EXPECT_NEAR(drawn.right(), expected.right(), 2);
    EXPECT_NEAR(drawn.bottom(), expected.bottom(), 2);
  }
}

// Every hostile file must either decode to some image or fail with an error while keeping the
// previous 3 x 3 picture.
TEST(MetafileRender, HostileFilesFailTheirOwnDrawingOnly) {
  test::Sandbox box;
  QByteArray garbage(4000, '\0');
  // Fills the buffer with a fixed pattern, so a failure reproduces on every run.
  for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) & 0xFF);
  // A record claiming to be far larger than the file.
  QByteArray overlong(12, '\0');
  // The record claims 0x7FFFFFFF words, though only 12 bytes exist.
  put32(overlong, 0, 0x7FFFFFFF);
  put16(overlong, 4, 0x0324);  // META_POLYGON
  put16(overlong, 6, 0x7FFF);  // point count
  QByteArray emfGarbage = emfHeader(0, 0, 100, 100, 0, 0, 2646, 2646) + garbage;
  // The header is made to claim the full buffer and 50 records, so the reader walks into the
  // garbage instead of stopping after the header.
  put32(emfGarbage, 48, emfGarbage.size());
  put32(emfGarbage, 52, 50);
  const struct {
    const char* file;
    QByteArray bytes;
  } cases[] = {
      {"garbage-records.wmf", placeableWmf(0, 0, 1440, 1440, 1440, garbage)},
      {"overlong-record.wmf", placeableWmf(0, 0, 1440, 1440, 1440, overlong)},
      {"plain-garbage.wmf", plainWmf(garbage)},
      {"garbage-records.emf", emfGarbage},
      {"huge.wmf", placeableWmf(-32768, -32768, 32767, 32767, 1, {})},
      {"huge.emf", emfHeader(0, 0, 100000, 100000, 0, 0, 1000, 1000)},
      {"truncated.emf", readAll(shared("drawing.emf")).left(200)},
      {"truncated.wmf", readAll(shared("drawing.wmf")).left(100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WorkImage w;
    w.setImage(test::makePicture(3, 3));
    const Status s = w.loadFromFile(box.write(QString::fromLatin1(c.file), c.bytes));
    if (s.ok) {
      EXPECT_FALSE(w.image().isNull());
    } else {
      EXPECT_FALSE(s.error.isEmpty());
      EXPECT_EQ(w.image().size(), QSize(3, 3));
    }
  }
  // The oversized ones never reach the renderer: the cap refuses them.
  WorkImage w;
  // The files written in the first loop are loaded again by name. The WMF box of 65535 units at 1
  // unit per inch and the EMF bounds of 100000 x 100000 pixels both exceed 150 megapixels, so the
  // error names the cap.
  for (const char* name : {"huge.wmf", "huge.emf"}) {
    const Status s = w.loadFromFile(box.file(QString::fromLatin1(name)));
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.error.contains(QLatin1String("150 megapixels"))) << s.error.toStdString();
  }
}

TEST(MetafileRender, ARendererThatTakesTooLongIsStopped) {
  // The third argument 1 sets a limit the EMF cannot be drawn within, so the render fails with a
  // message about taking longer.
  const auto out = metafile::render(shared("drawing.emf"), Format::Emf, 1);
  EXPECT_FALSE(out);
  EXPECT_TRUE(out.error.contains(QLatin1String("longer"))) << out.error.toStdString();
  // And the next drawing is not disturbed.
  const auto again = metafile::render(shared("drawing.wmf"), Format::Wmf);
  ASSERT_TRUE(again) << again.error.toStdString();
  EXPECT_EQ(again->size(), QSize(82, 82));
}

}  // namespace
}  // namespace lvx::image
