// The six page writers, byte for byte against golden files (tests/data/gallery/).
// Make or change the golden files only with LVX_UPDATE_GOLDEN=1.

#include "gallery/page_writers.h"

#include "platform/settings/settings_keys.h"
#include "support/golden.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

namespace keys = settings::keys;
using test::compareWithGolden;

// Returns empty bytes when the file cannot be opened, so a missing page shows up as a golden
// mismatch.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in declaration order. The sandbox must come before the folder made in it, and
// the store before the writers that take it, so reordering these members would use them before
// they exist.
class PageWritersTest : public ::testing::Test {
 protected:
  // The colours a user picked, and a background picture.
  void pickColoursAndBackground() {
    // A mix of HTML colour texts and one colour name, to show that the stored values reach the
    // pages unchanged.
    settings::write(store, keys::PageBackgroundColor, QStringLiteral("#FFFFE0"));
    settings::write(store, keys::TextColor, QStringLiteral("#202020"));
    settings::write(store, keys::LinkTextColor, QStringLiteral("#0000FF"));
    settings::write(store, keys::VisitedLinkColor, QStringLiteral("#800080"));
    settings::write(store, keys::ActiveLinkColor, QStringLiteral("Lime"));
    // The file name contains a space, which must survive into the copy name "background_paper
    // texture.png".
    background = box.write(QStringLiteral("elsewhere/paper texture.png"), QByteArray("PNG bytes of the paper"));
    settings::write(store, keys::PageBackGroundImage, background);
  }

  // Golden files live under gallery/writers/, and any difference report is printed with the
  // failure.
  void expectGolden(const QString& file, const QString& golden) {
    const QString diff = compareWithGolden(readAll(file), QStringLiteral("gallery/writers/") + golden);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
  }

  test::Sandbox box;
  settings::SettingsStore store;
  PageWriters writers{store};
  QString out = box.mkdir(QStringLiteral("out"));
  QString background;
};

// With nothing stored, the tag uses colour names. A set background adds its copy name first,
// followed by two spaces.
TEST_F(PageWritersTest, BodyTagCarriesTheColoursAndTheBackgroundOnlyWhenOneIsSet) {
  EXPECT_EQ(writers.bodyTag(),
            QByteArray("<BODY bgcolor='white' text='black' link='blue' vlink='red' alink='green'>"));
  pickColoursAndBackground();
  EXPECT_EQ(writers.bodyTag(),
            QByteArray("<BODY background='background_paper texture.png'  bgcolor='#FFFFE0' text='#202020' "
                       "link='#0000FF' vlink='#800080' alink='Lime'>"));
  // "NONE" is compared exactly: any other spelling is a file name.
  settings::write(store, keys::PageBackGroundImage, QStringLiteral("none"));
  // A lowercase "none" is treated as a file called none.
  EXPECT_TRUE(writers.bodyTag().startsWith("<BODY background='background_none'  bgcolor="));
}

TEST_F(PageWritersTest, DirectoryPageWithEntriesForTheOutputFolderAndTwoLevels) {
  const QString page = out + QStringLiteral("Index.htm");
  ASSERT_TRUE(writers.DirectoryPageOpen(page, QStringLiteral("Summer <i>2024</i> & more")));
  // An empty name and path make the entry for the output folder itself.
  ASSERT_TRUE(writers.DirectoryPageAdd(page, QString(), QString()));
  ASSERT_TRUE(writers.DirectoryPageAdd(page, QStringLiteral("Trip"), QStringLiteral("Trip/")));
  ASSERT_TRUE(writers.DirectoryPageAdd(page, QStringLiteral("TripBeach & Sun"), QStringLiteral("Trip/Beach & Sun/")));
  expectGolden(page, QStringLiteral("Index.htm"));
}

// There are 21 pictures and twenty per page. i / 20 puts pictures 0 to 19 on Trip0 and picture 20
// on Trip1. The last argument is each cell's place in a row of five.
TEST_F(PageWritersTest, IndexPagesOfTwentyOnePicturesHoldTwentyAndOneCells) {
  ASSERT_TRUE(writers.NewWebPageOpen(QStringLiteral("Trip"), out, 21));
  // Opening with 21 pictures creates exactly two pages, so no third page exists.
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("Trip2.htm")));
  for (int i = 0; i < 21; ++i) {
    const QString name = QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    const QString page = out + QStringLiteral("Trip%1.htm").arg(i / 20);
    ASSERT_TRUE(writers.WebPageAddObjects(page, QStringLiteral("Trip/") + name,
                                          QStringLiteral("Trip/thmbimage/thmb_p%1.gif").arg(i, 2, 10, QLatin1Char('0')),
                                          name, QStringLiteral("640x480"), QStringLiteral("%1 KB").arg(i * 7),
                                          i % 5));
  }
  expectGolden(out + QStringLiteral("Trip0.htm"), QStringLiteral("Trip0.htm"));
  expectGolden(out + QStringLiteral("Trip1.htm"), QStringLiteral("Trip1.htm"));
}

// The page count is the number of pictures divided by columns times rows, rounded up, with a
// minimum of one. So 0 pictures give 1 page, 21 of 20 give 2, 41 give 3, 3 of 1 give 3, and 7 of 6
// give 2.
TEST_F(PageWritersTest, PageCountFollowsThePageSize) {
  struct Row {
    int columns, rows, pictures, pages;
  };
  const Row table[] = {{4, 5, 0, 1},  {4, 5, 1, 1},  {4, 5, 20, 1}, {4, 5, 21, 2},
                       {4, 5, 40, 2}, {4, 5, 41, 3}, {1, 1, 3, 3},  {2, 3, 7, 2}};
  for (const Row& r : table) {
    SCOPED_TRACE(QStringLiteral("%1 x %2, %3 pictures").arg(r.columns).arg(r.rows).arg(r.pictures).toStdString());
    settings::write(store, keys::HtmlColumns, r.columns);
    settings::write(store, keys::HtmlRows, r.rows);
    // Each row gets its own folder, so pages left by an earlier row cannot satisfy the checks.
    const QString folder = box.mkdir(QStringLiteral("count%1_%2_%3").arg(r.columns).arg(r.rows).arg(r.pictures));
    ASSERT_TRUE(writers.NewWebPageOpen(QStringLiteral("K"), folder, r.pictures));
    for (int p = 0; p < r.pages; ++p) EXPECT_TRUE(QFile::exists(folder + QStringLiteral("K%1.htm").arg(p)));
    // The page after the last one must not exist.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("K%1.htm").arg(r.pages)));
    // Every page links to all of its sisters, itself included.
    const QByteArray last = readAll(folder + QStringLiteral("K%1.htm").arg(r.pages - 1));
    EXPECT_EQ(last.count("<A HREF=\"K"), r.pages);
  }
}

// An empty key names the pages by number alone, as in 0.htm.
TEST_F(PageWritersTest, TheOutputFoldersOwnPagesHaveAnEmptyKey) {
  ASSERT_TRUE(writers.NewWebPageOpen(QString(), out, 1));
  ASSERT_TRUE(writers.WebPageAddObjects(out + QStringLiteral("0.htm"), QStringLiteral("loose one.png"),
                                        QStringLiteral("thmbimage/thmb_loose one.gif"), QStringLiteral("loose one.png"),
                                        QStringLiteral("16x12"), QStringLiteral("0 KB"), 0));
  expectGolden(out + QStringLiteral("0.htm"), QStringLiteral("0.htm"));
}

TEST_F(PageWritersTest, ARowEndsAfterRowsCellsAsReadAtEachCall) {
  // The row length is read on every call. With 2 per row, cells 0 and 1 fill the first row, and
  // cell 2 opens a second row that stays open. That gives two row openings and one closing.
  settings::write(store, keys::HtmlRows, 2);
  const QString page = out + QStringLiteral("rows.htm");
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(writers.WebPageAddObjects(page, "a.jpg", "thmbimage/thmb_a.gif", "a.jpg", "1x1", "0 KB", i % 2));
  const QByteArray bytes = readAll(page);
  EXPECT_EQ(bytes.count("\r\n<TR>\r\n"), 2);
  EXPECT_EQ(bytes.count("</TR>"), 1);
  EXPECT_TRUE(bytes.contains("</FONT></TD>\r\n</TR>\r\n<TR>\r\n<TD"));
  EXPECT_TRUE(bytes.endsWith("</FONT></TD>\r\n"));  // a row that is not full stays open
}

// The page is named after the picture with only its last extension replaced, so "sunset.2024.jpg"
// becomes "sunset.2024.htm", and it is written beside the picture. With no background set, no copy
// is made.
TEST_F(PageWritersTest, PicturePageWithDefaults) {
  const QString picture = box.write(QStringLiteral("out/Trip/Beach/sunset.2024.jpg"), "x");
  ASSERT_TRUE(writers.CreatePictureWebPage(picture, QStringLiteral("sunset.2024.jpg"), QStringLiteral("640x480"),
                                           QStringLiteral("87 KB")));
  expectGolden(out + QStringLiteral("Trip/Beach/sunset.2024.htm"), QStringLiteral("sunset.2024.htm"));
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("Trip/Beach/background_paper texture.png")));
}

// A picked background is copied beside the page under its background_ name.
TEST_F(PageWritersTest, PicturePageWithPickedColoursCopiesTheBackgroundBesideIt) {
  pickColoursAndBackground();
  const QString picture = box.write(QStringLiteral("out/Trip/Tom & Jerry's.png"), "x");
  ASSERT_TRUE(writers.CreatePictureWebPage(picture, QStringLiteral("Tom & Jerry's.png"), QStringLiteral("480x640"),
                                           QStringLiteral("1 KB")));
  expectGolden(out + QStringLiteral("Trip/Tom & Jerry's.htm"), QStringLiteral("picture_with_background.htm"));
  EXPECT_EQ(readAll(out + QStringLiteral("Trip/background_paper texture.png")), readAll(background));
  // A later picture page copies a changed background again.
  QFile f(background);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("a new paper");
  f.close();
  ASSERT_TRUE(writers.CreatePictureWebPage(picture, QStringLiteral("Tom & Jerry's.png"), QStringLiteral("480x640"),
                                           QStringLiteral("1 KB")));
  EXPECT_EQ(readAll(out + QStringLiteral("Trip/background_paper texture.png")), QByteArray("a new paper"));
}

// When the target folder is missing, each writer returns false.
TEST_F(PageWritersTest, APageThatCannotBeWrittenIsReported) {
  EXPECT_FALSE(writers.DirectoryPageOpen(out + QStringLiteral("missing/Index.htm"), QString()));
  EXPECT_FALSE(writers.NewWebPageOpen(QStringLiteral("x"), out + QStringLiteral("missing/"), 3));
  EXPECT_FALSE(writers.CreatePictureWebPage(out + QStringLiteral("missing/a.jpg"), "a.jpg", "1x1", "0 KB"));
}

// folderKey drops the slashes, and displayPath turns each slash into a space. sizeText divides by
// 1024 and rounds down, so 1023 gives 0 and 5,000,000,000 gives 4882812, from a 64-bit input. The
// copy name keeps only the part after the last slash, so dots in folder names do not matter.
TEST(GalleryNames, KeysDisplayPathsAndSizeTexts) {
  EXPECT_EQ(folderKey(QString()), QString());
  EXPECT_EQ(folderKey(QStringLiteral("Trip/Beach/")), QStringLiteral("TripBeach"));
  EXPECT_EQ(displayPath(QStringLiteral("Trip/Beach/")), QStringLiteral("Trip Beach "));
  EXPECT_EQ(sizeText(0), QStringLiteral("0 KB"));
  EXPECT_EQ(sizeText(1023), QStringLiteral("0 KB"));
  EXPECT_EQ(sizeText(1024), QStringLiteral("1 KB"));
  EXPECT_EQ(sizeText(5'000'000'000LL), QStringLiteral("4882812 KB"));
  EXPECT_EQ(dimensionsText(640, 480), QStringLiteral("640x480"));
  EXPECT_EQ(backgroundCopyName(QStringLiteral("/a/b.c/paper.big.png")), QStringLiteral("background_paper.big.png"));
}

}  // namespace
}  // namespace lvx::gallery
