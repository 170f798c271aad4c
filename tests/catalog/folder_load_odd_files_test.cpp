// Pictures a folder load meets in the wild: strips and panoramas, names near
// the file system's limit, files that vanish while the load runs, folders of
// damaged files.

#include "support/browser_harness.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>

namespace lvx {
namespace {

using test::BrowserHarness;

// A 60 by 70000 strip is hundreds of times taller than it is wide, so scaling it to the thumbnail
// width has to be capped in height.
TEST(OddFiles, AVeryTallPictureGetsAThumbnailWithinBounds) {
  BrowserHarness h;
  QImage strip(60, 70000, QImage::Format_RGB32);
  strip.fill(QColor(30, 120, 200));
  const QString path = h.addPicture("strip.png", strip);
  h.select(h.pictures);
  ASSERT_EQ(h.grid.imageCount(), 1);
  const auto rec = h.record(path);
  ASSERT_TRUE(rec);
  const QSize thumb = test::pictureSize(rec->Filestore);
  // The height may not exceed kMaxSideInWidths multiples of 100 pixels.
  EXPECT_LE(thumb.height(), kMaxSideInWidths * 100);
  // Scaling a 60-pixel width down to fit that cap must not round the width to zero.
  EXPECT_GE(thumb.width(), 1);
  EXPECT_TRUE(h.prompts.errors.isEmpty()) << h.prompts.errors.join("; ").toStdString();
}

TEST(OddFiles, NamesNearTheLimitGetShortenedUniqueThumbnailNames) {
  BrowserHarness h;
  // 250 bytes each, the same up to their last characters.
  const QString stem = QString(238, QLatin1Char('n'));
  const QString a = h.addPicture(stem + "-first.png", 40, 30);
  const QString b = h.addPicture(stem + "-other.png", 50, 30);
  // Each é is two bytes of UTF-8, so this name is long in bytes but only 124 characters.
  const QString c = h.addPicture(QString(120, QChar(0x00E9)) + ".png", 45, 30);  // 244 bytes of UTF-8
  h.select(h.pictures);
  ASSERT_EQ(h.grid.imageCount(), 3);
  EXPECT_EQ(h.status.panelText(1), "3 Files");
  QStringList thumbs;
  for (const QString& p : {a, b, c}) {
    const auto rec = h.record(p);
    ASSERT_TRUE(rec) << p.toStdString();
    const QString name = QFileInfo(rec->Filestore).fileName();
    // Adding the "Thmb_" prefix and ".jpg" suffix to a name this long would pass 255 bytes, so the
    // thumbnail name must be shortened to stay within that limit.
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.startsWith("Thmb_")) << name.toStdString();
    EXPECT_TRUE(QFile::exists(rec->Filestore));
    thumbs << rec->Filestore;
  }
  // The shortened names for a and b must still differ even though they match except at their
  // tails, so all three thumbnail files stay distinct.
  thumbs.removeDuplicates();
  EXPECT_EQ(thumbs.size(), 3);
  // Short names keep the plain rule.
  EXPECT_EQ(QFileInfo(catalog::thumbnailPathFor(h.programFolder, "/x/short.png", false)).fileName(),
            "Thmb_short.png.jpg");
}

TEST(OddFiles, APictureDeletedDuringTheLoadIsPassedOverQuietly) {
  BrowserHarness h;
  QStringList paths;
  for (int i = 0; i < 3; ++i) paths << h.addPicture(QString("v%1.png").arg(i), 40 + i, 30);
  // Another program deletes v1.png just before the load reaches it.
  h.pump.at(h.pump.calls() + 3 + 1, [&] { QFile::remove(paths[1]); });
  h.select(h.pictures);
  // A file that vanished raises no message box, gets no record and is dropped from the list and
  // the count.
  EXPECT_TRUE(h.prompts.messages.isEmpty());
  EXPECT_FALSE(h.record(paths[1]));
  EXPECT_EQ(h.recordCount(), 2);
  EXPECT_EQ(h.folderFiles(), QStringList({paths[0], paths[2]}));
  EXPECT_EQ(h.status.panelText(1), "2 Files");
}

TEST(OddFiles, DamagedFilesAreNamedAndTheBoxCanBeSilencedForTheLoad) {
  BrowserHarness h;
  QStringList bad;
  for (int i = 0; i < 3; ++i) {
    const QString p = h.pictures + QString("bad%1.jpg").arg(i);
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 300 repeated bytes are not a JPEG the image layer can decode.
    f.write(QByteArray(300, char('x' + i)));
    bad << p;
  }
  // Ticking the option in the first box silences the rest of this load, so the other two files
  // raise no box of their own.
  h.prompts.tickOption = true;  // "do not show this again" in the first box
  h.select(h.pictures);
  ASSERT_EQ(h.prompts.messages.size(), 1);
  EXPECT_EQ(h.prompts.messages[0], kFormatNotSupported + "\n\n" + bad[0]);
  EXPECT_EQ(h.prompts.options, QStringList({kQuietUnknownOption}));
  for (const QString& p : bad) {
    const auto rec = h.record(p);
    ASSERT_TRUE(rec);
    // Undecodable files are still catalogued, with a zero size.
    EXPECT_EQ(rec->Width, 0);
    EXPECT_EQ(rec->Height, 0);
  }
  // The next load asks again about a damaged file it has to decode.
  QFile more(h.pictures + "bad9.jpg");
  ASSERT_TRUE(more.open(QIODevice::WriteOnly));
  more.write(QByteArray(300, 'z'));
  more.close();
  h.prompts.tickOption = false;
  h.select(h.pictures);
  // The tick lasted only for that load. The three files already catalogued raise nothing, so this
  // one new box names only bad9.jpg.
  ASSERT_EQ(h.prompts.messages.size(), 2);
  EXPECT_EQ(h.prompts.messages[1], kFormatNotSupported + "\n\n" + h.pictures + "bad9.jpg");
}

TEST(OddFiles, NamesThatAreNotUtf8AreLeftOutAndSaidSoNeverMerged) {
  BrowserHarness h;
  const QString good = h.addPicture("good.png", 40, 30);
  const QByteArray folder = QFile::encodeName(h.pictures);
  QImage img(30, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray png;
  {
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
  }
  // Writing with fopen and the folder's encoded bytes leaves these names on disk exactly as
  // written, not valid UTF-8. The two names differ only in their last two bytes.
  for (const char* raw : {"bad\xff\xfe.png", "bad\xfe\xff.png"}) {
    const QByteArray path = folder + raw;
    FILE* f = std::fopen(path.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), f);
    std::fclose(f);
  }
  h.select(h.pictures);
  // Both bad names are kept out of the list, the catalog and the file count, while good.png loads
  // normally.
  EXPECT_EQ(h.folderFiles(), QStringList({good}));
  EXPECT_EQ(h.recordCount(), 1);
  EXPECT_EQ(h.status.panelText(1), "1 Files");
  ASSERT_EQ(h.prompts.messages.size(), 1);
  EXPECT_TRUE(h.prompts.messages[0].contains("not valid UTF-8")) << h.prompts.messages[0].toStdString();
  // A single message names both bad files separately rather than once.
  EXPECT_EQ(h.prompts.messages[0].count(QStringLiteral("bad")), 2);
}

}  // namespace
}  // namespace lvx
