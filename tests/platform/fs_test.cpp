/*
 * Checks three helpers. splitPath breaks a path into drive, folder, name and extension. packedDate
 * and packedTime pack a broken-down local time into bit fields. listFolder returns only the
 * visible regular files whose names match a mask, sorted by name without regard to case, with each
 * file's facts.
 */
#include "platform/fs.h"

#include "support/fifo_rescue.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace lvx {
namespace {

// The extension runs from the last dot and keeps the dot, a name without a dot gets an empty
// extension, and the folder keeps its trailing slash. On these paths the drive is always empty.
TEST(SplitPath, SplitsDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/a.jpg", "/", "a", ".jpg"},
      {"/x/README", "/x/", "README", ""},
      {"/x/a.b.png", "/x/", "a.b", ".png"},
      {"/Photos/2001/Beach.GIF", "/Photos/2001/", "Beach", ".GIF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts p = splitPath(QString::fromUtf8(c.path));
    EXPECT_EQ(p.drive, QString());
    EXPECT_EQ(p.directory, QString::fromUtf8(c.directory));
    EXPECT_EQ(p.name, QString::fromUtf8(c.name));
    EXPECT_EQ(p.extension, QString::fromUtf8(c.extension));
  }
}

TEST(PackedTimestamp, PacksLocalDateAndTime) {
  std::tm t{};
  t.tm_year = 2001 - 1900;
  t.tm_mon = 6;  // July
  t.tm_mday = 14;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 59;
  // The date packs as (year - 1980) * 512 + month * 32 + day, with tm_mon 6 becoming month 7: 21 *
  // 512 + 224 + 14 = 10990. The time packs as hour * 2048 + minute * 32 + seconds / 2, so 59
  // seconds store as 29.
  EXPECT_EQ(packedDate(t), (2001 - 1980) * 512 + 7 * 32 + 14);
  EXPECT_EQ(packedTime(t), 13 * 2048 + 45 * 32 + 29);
}

// Patterns are split at semicolons with surrounding blanks ignored, and ? stands for exactly one
// character: g1.tif matches g?.tif but g12.tif does not. e.jpgx, the dot-file, the folder and the
// FIFO must all be left out.
TEST(ListFolder, MatchesMaskPatternsIgnoringCaseAndListsOnlyVisibleRegularFiles) {
  test::Sandbox box;
  for (const char* name : {"b.JPG", "a.jpg", "c.Jpeg", "d.png", "e.jpgx", "f.bmp", ".hidden.jpg", "g1.tif", "g12.tif"})
    box.write(QString::fromLatin1(name), "x");
  box.mkdir(QStringLiteral("folder.jpg"));
  ASSERT_TRUE(test::makeFifo(box.file(QStringLiteral("pipe.jpg"))));
  // A name that is not valid UTF-8 still matches by its extension.
  const QByteArray raw = QFile::encodeName(box.path()) + QByteArray("bad\xff\xfe.jpg");
  const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);

  QStringList names;
  for (const ListedFile& f : listFolder(box.path(), QStringLiteral("*.jpg; *.jpeg;g?.tif")))
    names << f.name;
  ASSERT_EQ(names.size(), 5) << names.join(QLatin1Char(' ')).toStdString();
  // The order is case-insensitive by name. The name with invalid UTF-8 bytes is checked only by
  // its prefix, since its decoded form is not fixed here.
  EXPECT_EQ(names.mid(0, 3), QStringList({"a.jpg", "b.JPG"}) << names[2]);
  EXPECT_TRUE(names[2].startsWith(QLatin1String("bad")));
  EXPECT_EQ(names.mid(3), QStringList({"c.Jpeg", "g1.tif"}));
  // A missing folder gives an empty list rather than a failure.
  EXPECT_TRUE(listFolder(box.path() + QStringLiteral("missing/"), QStringLiteral("*.jpg")).empty());
}

TEST(ListFolder, ALargeFolderListedInSharesIsOneListSortedByNameWithEachFilesFacts) {
  test::Sandbox box;
  // Enough names to be looked at in several shares, in an order and letter
  // case that no share's sort alone would put right; some are not pictures,
  // one is a folder with a picture's name.
  std::vector<QString> expected;
  for (int i = 0; i < 9000; ++i) {
    // 7919 shares no factor with 9000, so n takes every value from 0 to 8999 exactly once, in
    // scrambled order. Every third n starts with a capital P, every tenth is a .txt file and drops
    // out of expected, and each file holds n % 50 bytes.
    const int n = (i * 7919) % 9000;
    const QString name = QStringLiteral("%1%2.%3")
                             .arg(n % 3 == 0 ? QStringLiteral("Pic") : QStringLiteral("pic"))
                             .arg(n, 5, 10, QLatin1Char('0'))
                             .arg(n % 10 == 0 ? QStringLiteral("txt") : QStringLiteral("jpg"));
    box.write(name, QByteArray(n % 50, 'x'));
    if (n % 10 != 0) expected.push_back(name);
  }
  // A folder with a .jpg name must not appear in the listing.
  box.mkdir(QStringLiteral("pic99999.jpg"));
  std::sort(expected.begin(), expected.end(), lessIgnoringCase);

  const std::vector<ListedFile> listed = listFolder(box.path(), QStringLiteral("*.jpg"));
  ASSERT_EQ(listed.size(), expected.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    ASSERT_EQ(listed[i].name, expected[i]) << i;
    // The five digits after the three-letter prefix give back n. For pic01234.jpg that is 1234 %
    // 50 = 34 bytes.
    ASSERT_EQ(listed[i].size, listed[i].name.mid(3, 5).toInt() % 50) << i;
  }
}

}  // namespace
}  // namespace lvx
