// The shared conformance and robustness pictures, decoded through the work
// image: good files decode to what they show, questionable and bad ones decode
// or are refused with a reason, and nothing crashes.

#include "platform/image/work_image.h"

#include "support/image_compare.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <vector>

namespace lvx::image {
namespace {

// Lists the files in a folder under the shared test data that match a glob, sorted by name, as
// full paths. A missing folder gives an empty list, which the callers' count assertions then
// catch.
QStringList filesIn(const QString& folder, const QString& pattern) {
  const QDir dir(test::testdataDir() + folder);
  QStringList out;
  for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name)) out << dir.filePath(name);
  return out;
}

// Builds a path in the shared BMP folder from a relative name such as "g/pal8.bmp".
QString bmp(const char* relative) { return test::testdataDir() + QStringLiteral("bmp/") + QLatin1String(relative); }

// Each good file is checked twice. The header query alone must report the BMP format and the size,
// and the full load must agree with it and give RGB32. The count of 23 pins the folder, so a file
// added or lost fails here instead of passing unnoticed.
TEST(QtFormatConformance, GoodBmpFilesDecodeAtTheirHeaderSize) {
  const QStringList files = filesIn(QStringLiteral("bmp/g"), QStringLiteral("*.bmp"));
  ASSERT_EQ(files.size(), 23);
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    SCOPED_TRACE(name.toStdString());
    // Most files in the suite are 127 by 64. The next four lines override that for the files drawn
    // at other sizes.
    QSize expected(127, 64);
    if (name == QLatin1String("pal8nonsquare.bmp")) expected = QSize(127, 32);
    if (name == QLatin1String("pal8w124.bmp")) expected = QSize(124, 61);
    if (name == QLatin1String("pal8w125.bmp")) expected = QSize(125, 62);
    if (name == QLatin1String("pal8w126.bmp")) expected = QSize(126, 63);
    WorkImage w;
    const Params p = w.paramsFromFile(path);
    EXPECT_EQ(p.format, Format::Bmp);
    EXPECT_EQ(QSize(p.width, p.height), expected);
    const Status s = w.loadFromFile(path);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(w.image().size(), expected);
    EXPECT_EQ(w.image().format(), QImage::Format_RGB32);
  }
}

TEST(QtFormatConformance, GoodBmpFilesShowTheSamePicture) {
  // The suite draws one picture in every layout. Layouts of the same colour
  // depth agree exactly: bottom-up or top-down, RLE or not, OS/2 or Windows
  // headers, bit fields or not.
  const struct {
    // Each group names one file whose decoded picture is the reference, and the files that must
    // match it pixel for pixel.
    const char* reference;
    std::vector<const char*> same;
  } groups[] = {
      {"g/pal8.bmp", {"g/pal8-0.bmp", "g/pal8topdown.bmp", "g/pal8rle.bmp", "g/pal8os2.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp"}},
      {"g/rgb24.bmp", {"g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb24pal.bmp"}},
      {"g/rgb16-565.bmp", {"g/rgb16-565pal.bmp"}},
      {"g/pal4.bmp", {"g/pal4rle.bmp"}},
      {"g/pal1.bmp", {"g/pal1wb.bmp"}},
  };
  for (const auto& g : groups) {
    WorkImage reference;
    ASSERT_TRUE(reference.loadFromFile(bmp(g.reference)).ok) << g.reference;
    for (const char* name : g.same) {
      SCOPED_TRACE(name);
      WorkImage w;
      ASSERT_TRUE(w.loadFromFile(bmp(name)).ok);
      // An empty description means no pixel differs. Otherwise the failure message shows the first
      // difference found.
      EXPECT_EQ(test::firstDifferingPixel(w.image(), reference.image()).toStdString(), "");
    }
  }
  // Fewer colour bits show the same picture, only coarser.
  WorkImage truth, coarse;
  // rgb24 serves as the truth because it has more colour bits than each coarser layout compared
  // with it.
  ASSERT_TRUE(truth.loadFromFile(bmp("g/rgb24.bmp")).ok);
  const struct {
    const char* name;
    // The bound on the mean per-channel difference. It is wider for the 8-bit palette (16) than
    // for the 16-bit layouts (5).
    double within;
  } coarser[] = {{"g/rgb16.bmp", 5.0}, {"g/rgb16-565.bmp", 5.0}, {"g/pal8.bmp", 16.0}};
  for (const auto& c : coarser) {
    SCOPED_TRACE(c.name);
    // coarse is reused on every pass; each load replaces its picture.
    ASSERT_TRUE(coarse.loadFromFile(bmp(c.name)).ok);
    EXPECT_LT(test::meanChannelDifference(coarse.image(), truth.image()), c.within);
  }
}

// Decodes or refuses with a reason; a decode has a sane size and format.
void expectDecodedOrRefused(const QString& path) {
  WorkImage w;
  // The result is ignored. The header query is called only so that a crash in it shows up under
  // the same file.
  w.paramsFromFile(path);  // must not crash either
  const Status s = w.loadFromFile(path);
  if (s.ok) {
    EXPECT_FALSE(w.image().isNull());
    // A successful load ends in one of the two 32-bit formats, with or without alpha.
    EXPECT_TRUE(w.image().format() == QImage::Format_RGB32 || w.image().format() == QImage::Format_ARGB32);
  } else {
    EXPECT_FALSE(s.error.isEmpty());
    // A refused load leaves no picture behind, since this work image started empty.
    EXPECT_TRUE(w.isEmpty());
  }
}

// Runs every questionable and bad file through the same check. Only a lower bound on the count is
// kept, so files may be added to either folder.
TEST(QtFormatConformance, QuestionableAndBadBmpFilesDecodeOrAreRefused) {
  QStringList files = filesIn(QStringLiteral("bmp/q"), QStringLiteral("*.bmp"));
  files += filesIn(QStringLiteral("bmp/b"), QStringLiteral("*.bmp"));
  ASSERT_GE(files.size(), 30);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    expectDecodedOrRefused(path);
  }
}

// Each case must be refused with an error containing its reason part. An empty reason part matches
// any error, so badbitcount only has to be refused.
TEST(QtFormatConformance, BadBmpFilesThatMustBeRefused) {
  const struct {
    const char* name;
    const char* reasonPart;
  } cases[] = {
      {"b/reallybig.bmp", "150 megapixels"},  // 3000000 x 2000000: our cap, before any allocation
      {"b/badheadersize.bmp", "header"},
      {"b/badwidth.bmp", "no pixels"},
      {"b/badbitcount.bmp", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkImage w;
    const Status s = w.loadFromFile(bmp(c.name));
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_TRUE(s.error.contains(QLatin1String(c.reasonPart))) << s.error.toStdString();
  }
  // The header query reports the huge size; only decoding is refused.
  WorkImage w;
  // The header query reads only the header, so it reports the full claimed size without allocating
  // pixels.
  const Params p = w.paramsFromFile(bmp("b/reallybig.bmp"));
  EXPECT_EQ(p.format, Format::Bmp);
  EXPECT_EQ(QSize(p.width, p.height), QSize(3000000, 2000000));
}

// Cursor files load like other pictures, at the size of their image. A cursor file holding no
// images is refused at load, and the header query then reports an unknown format instead of a
// size.
TEST(QtFormatConformance, CursorsDecodeAndAnEmptyOneIsRefused) {
  const struct {
    const char* name;
    QSize size;
  } good[] = {{"deerstalker.cur", {32, 32}}, {"mask_1.cur", {1, 4}}, {"mask_L.cur", {1, 4}}};
  for (const auto& c : good) {
    SCOPED_TRACE(c.name);
    WorkImage w;
    const Status s = w.loadFromFile(test::testdataDir() + QStringLiteral("cur/") + QLatin1String(c.name));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(w.image().size(), c.size);
  }
  const QString empty = test::testdataDir() + QStringLiteral("cur/no_cursors.cur");
  WorkImage w;
  const Status s = w.loadFromFile(empty);
  EXPECT_FALSE(s.ok);
  EXPECT_TRUE(s.error.contains(QLatin1String("no images"))) << s.error.toStdString();
  EXPECT_EQ(w.paramsFromFile(empty).format, Format::Unknown);
}

// Applies the same decode-or-refuse contract to TIFFs. At least ten must be present so that an
// empty folder cannot pass.
TEST(QtFormatConformance, TiffFilesThatCrashedOtherDecodersAreHandled) {
  const QStringList files = filesIn(QStringLiteral("tiff-crash"), QStringLiteral("*.tif"));
  ASSERT_GE(files.size(), 10);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    expectDecodedOrRefused(path);
  }
}

// Our own malformed fixtures claim sizes beyond the cap, claim zero size, or lack required data.
// Each load must fail with the expected reason and leave the earlier picture as it was.
TEST(QtFormatConformance, MalformedFixturesOfOurOwnAreRefused) {
  const struct {
    const char* file;
    const char* reasonPart;
  } cases[] = {
      {"png_65535x65535_header.png", "150 megapixels"},
      {"bmp_width_overflow.bmp", "150 megapixels"},
      {"gif_zero_size.gif", "no pixels"},
      {"ico_png_entry_100000x100000.ico", "150 megapixels"},
      {"ppm_100000x100000_header.ppm", "150 megapixels"},
      {"tiff_100000x100000_header.tif", "150 megapixels"},
      {"webp_vp8x_16777216x16777216_header.webp", "150 megapixels"},
      {"webp_lossy_without_start_code.webp", "start code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = test::fixturesDir() + QStringLiteral("malformed/") + QLatin1String(c.file);
    ASSERT_TRUE(QFileInfo::exists(path));
    WorkImage w;
    // A 4 by 4 picture is set first, so the final size check shows that a failed load neither
    // replaces nor clears it.
    w.setImage(test::makePicture(4, 4));
    const Status s = w.loadFromFile(path);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.error.contains(QLatin1String(c.reasonPart))) << s.error.toStdString();
    EXPECT_EQ(w.image().size(), QSize(4, 4));
  }
}

}  // namespace
}  // namespace lvx::image
