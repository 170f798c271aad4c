// What a gallery's files are called and how its links reach them: names that
// look like schemes or hold separators, and names that two folders or two
// pictures would share.

#include "gallery/gallery_names.h"
#include "gallery_run_fixture.h"

#include "support/link_checker.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace lvx::gallery {
namespace {

using testing::GalleryRunTest;
using testing::pngBytes;
using testing::readAll;
namespace keys = settings::keys;

// Every link of a page (HREF, SRC, background) resolved against the page's
// own URL as a browser resolves it: the local file it names, or a note of
// what it names instead. The picture pages' own BACK link is left out.
QStringList resolvedLinks(const QString& page) {
  const QByteArray bytes = readAll(page);
  const QUrl base = QUrl::fromLocalFile(page);
  QStringList out;
  for (const QByteArray& attribute : {QByteArray("HREF"), QByteArray("SRC"), QByteArray("background")}) {
    for (const QByteArray& value : test::attributeValues(bytes, attribute)) {
      const QString written = test::decodeHtml(value);
      if (written == QLatin1String("javascript:history.back();")) continue;
      const QUrl url = base.resolved(QUrl(written));
      if (url.isLocalFile() && url.query().isEmpty() && url.fragment().isEmpty())
        out << url.toLocalFile();
      else
        out << QStringLiteral("<not a file: ") + written + QLatin1Char('>');
    }
  }
  return out;
}

// All links of all pages below `folder`, resolved.
QSet<QString> allLinks(const QString& folder) {
  QSet<QString> links;
  QDirIterator it(folder, {QStringLiteral("*.htm")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    for (const QString& l : resolvedLinks(it.next())) links.insert(l);
  return links;
}

TEST_F(GalleryRunTest, EveryLinkReachesTheFileWrittenWhateverTheNames) {
  const QStringList names = {QStringLiteral("javascript:document.title='x'<!--"),
                             QStringLiteral("12:30"),
                             QStringLiteral("cam:01"),
                             QStringLiteral("back\\slash"),
                             QStringLiteral("a?b#c%d"),
                             QStringLiteral("new\nline"),
                             QString::fromUtf8("Été 日本"),
                             QStringLiteral(" . . "),
                             QStringLiteral("...")};
  // Each name as a folder directly in the output folder (which is the source
  // folder) holding a picture of that name, and as a picture there too.
  QStringList pictures;
  for (const QString& name : names) {
    pictures << box.write(QStringLiteral("Trip/") + name + QLatin1Char('/') + name + QStringLiteral(".png"), pngBytes(4, 3));
    pictures << box.write(QStringLiteral("Trip/") + name + QStringLiteral(".png"), pngBytes(4, 3));
  }
  settings::write(store, keys::PageBackGroundImage, box.write(QStringLiteral("12:30 back\\.png"), pngBytes(2, 2)));
  outputTo(source);
  runGallery();
  ASSERT_EQ(desktop.urls.size(), 1u);

  const QSet<QString> links = allLinks(source);
  for (const QString& link : links) {
    SCOPED_TRACE(link.toStdString());
    EXPECT_TRUE(QFileInfo(link).isFile());
  }
  // Each folder's index page, each picture, its page and its thumbnail.
  QStringList expected;
  for (const QString& name : names) expected << source + name + QStringLiteral("0.htm");
  for (const QString& picture : pictures) {
    const QString folder = picture.left(picture.lastIndexOf(QLatin1Char('/')) + 1);
    const QString base = splitPath(picture).name;
    expected << picture << folder + base + QStringLiteral(".htm")
             << folder + QStringLiteral("thmbimage/thmb_") + base + QStringLiteral(".gif")
             << folder + QStringLiteral("background_12:30 back\\.png");
  }
  expected << source + QStringLiteral("Index.htm") << source + QStringLiteral("0.htm");
  for (const QString& file : expected) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_TRUE(links.contains(file));
  }
  // No link holds a scheme: the script folder's link is a relative path.
  const QByteArray directory = readAll(source + "Index.htm");
  EXPECT_TRUE(directory.contains("<A HREF=\"javascript%3Adocument.title=&#39;x&#39;&lt;!--0.htm\">"));
  EXPECT_TRUE(directory.contains("<A HREF=\"%20. . 0.htm\">"));
  EXPECT_TRUE(test::checkLinks(source).nonAscii.isEmpty());
}

TEST_F(GalleryRunTest, FoldersAndPicturesThatWouldShareANameGetDistinctOnes) {
  // One picture to an index page: "Trip" has eleven, up to "Trip10.htm".
  settings::write(store, keys::HtmlColumns, 1);
  settings::write(store, keys::HtmlRows, 1);
  for (int i = 0; i < 9; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/twin.jpg"), testing::jpegBytes(80, 60));
  box.write(QStringLiteral("Trip/twin.png"), pngBytes(6, 8));
  box.write(QStringLiteral("Trip/1/one.png"), pngBytes(4, 3));     // key "Trip1": its page 0 is "Trip10.htm"
  box.write(QStringLiteral("Trip/a/bc/x.png"), pngBytes(4, 3));    // key "Tripabc"
  box.write(QStringLiteral("Trip/ab/c/y.png"), pngBytes(4, 3));    // key "Tripabc" as well
  outputTo(output);
  runGallery();
  ASSERT_EQ(desktop.urls.size(), 1u);

  // Every folder has its own entry and pages; the later one got "~2".
  const QByteArray directory = readAll(output + "Index.htm");
  EXPECT_EQ(directory.count("<A HREF="), 4);
  for (const char* link : {"\"Trip0.htm\">Trip </A>", "\"Trip1~20.htm\">Trip 1 </A>", "\"Tripabc0.htm\">Trip a bc </A>",
                           "\"Tripabc~20.htm\">Trip ab c </A>"})
    EXPECT_TRUE(directory.contains(link)) << link;
  EXPECT_TRUE(readAll(output + "Trip10.htm").contains("<TITLE>Trip 10</TITLE>"));
  EXPECT_TRUE(readAll(output + "Trip1~20.htm").contains("<BR>one.png<BR>"));
  EXPECT_TRUE(readAll(output + "Tripabc0.htm").contains("<BR>x.png<BR>"));
  EXPECT_TRUE(readAll(output + "Tripabc~20.htm").contains("<BR>y.png<BR>"));
  // The twins: one page and one thumbnail each, each cell linking its own.
  EXPECT_TRUE(readAll(output + "Trip/twin.htm").contains("<IMG SRC=\"twin.jpg\""));
  EXPECT_TRUE(readAll(output + "Trip/twin~2.htm").contains("<IMG SRC=\"twin.png\""));
  EXPECT_EQ(QImage(output + "Trip/thmbimage/thmb_twin.gif").size(), QSize(100, 75));
  EXPECT_EQ(QImage(output + "Trip/thmbimage/thmb_twin~2.gif").size(), QSize(75, 100));
  const QByteArray twinJpg = readAll(output + "Trip9.htm"), twinPng = readAll(output + "Trip10.htm");
  EXPECT_TRUE(twinJpg.contains("<A HREF=\"Trip/twin.htm\"><IMG SRC=\"Trip/thmbimage/thmb_twin.gif\""));
  EXPECT_TRUE(twinPng.contains("<A HREF=\"Trip/twin~2.htm\"><IMG SRC=\"Trip/thmbimage/thmb_twin~2.gif\""));
  const test::LinkReport report = test::checkLinks(output);
  EXPECT_TRUE(report.broken.isEmpty()) << report.broken.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GalleryRunTest, APictureInTheOutputFolderYieldsTheIndexPagesTheirNames) {
  // Pictures lying directly in the output folder have the key "": their index
  // pages are "0.htm", "1.htm", ..., and "Index.htm" is the directory page.
  box.write(QStringLiteral("Trip/0.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/Index.png"), pngBytes(4, 3));
  outputTo(source);
  runGallery();
  EXPECT_TRUE(readAll(source + "0.htm").contains("<TITLE> 0</TITLE>"));
  EXPECT_TRUE(readAll(source + "0~2.htm").contains("<IMG SRC=\"0.png\""));
  EXPECT_TRUE(readAll(source + "Index.htm").contains("<A HREF=\"0.htm\">"));
  EXPECT_TRUE(readAll(source + "Index~2.htm").contains("<IMG SRC=\"Index.png\""));
  EXPECT_TRUE(test::checkLinks(source).broken.isEmpty());
}

TEST(GalleryNames, WithoutAClashEveryNameIsThePlainOne) {
  const QString out = QStringLiteral("/o/");
  const GalleryNames names(out, {"/o/Trip/a.png", "/o/Trip/b.jpg", "/o/Trip/Beach/c.png"}, 20, ".gif");
  ASSERT_EQ(names.folders().size(), 2u);
  EXPECT_EQ(names.folders()[0].key, "Trip");
  EXPECT_EQ(names.folders()[1].key, "TripBeach");
  EXPECT_EQ(names.picture(1).page, "/o/Trip/b.htm");
  EXPECT_EQ(names.picture(1).thumbnail, "/o/Trip/thmbimage/thmb_b.gif");
  EXPECT_EQ(names.indexPage(names.folders()[1], 0), "/o/TripBeach0.htm");
  QStringList files = names.files();
  files.sort();
  EXPECT_EQ(files, QStringList({"/o/Index.htm", "/o/Trip/Beach/c.htm", "/o/Trip/Beach/thmbimage/thmb_c.gif",
                                "/o/Trip/a.htm", "/o/Trip/b.htm", "/o/Trip/thmbimage/thmb_a.gif",
                                "/o/Trip/thmbimage/thmb_b.gif", "/o/Trip0.htm", "/o/TripBeach0.htm"}));
}

TEST(GalleryNames, NamesTooLongForTheFileSystemAreCutToFit) {
  const QString out = QStringLiteral("/o/");
  // 248 bytes of base name: the page fits, "thmb_" + base + ".gif" does not.
  const QString longBase = QString(124, QChar(0xE9));  // two bytes each
  const GalleryNames names(out, {out + longBase + ".jpg", out + longBase + "x.jpg"}, 20, ".gif");
  for (qsizetype i = 0; i < 2; ++i) {
    for (const QString& path : {names.picture(i).page, names.picture(i).thumbnail}) {
      SCOPED_TRACE(path.toStdString());
      EXPECT_LE(path.mid(path.lastIndexOf('/') + 1).toUtf8().size(), kNameMax);
    }
  }
  EXPECT_EQ(names.picture(0).page, out + longBase + ".htm");
  EXPECT_EQ(names.picture(0).thumbnail, out + "thmbimage/thmb_" + QString(123, QChar(0xE9)) + ".gif");
  // The second one, cut, would read the same: it gets "~2".
  EXPECT_EQ(names.picture(1).thumbnail, out + "thmbimage/thmb_" + QString(122, QChar(0xE9)) + "~2.gif");
  // A folder whose key would make page names too long.
  const QString deep = out + QString(200, 'd') + "/" + QString(100, 'e') + "/p.png";
  const GalleryNames folders(out, {deep}, 20, ".gif");
  EXPECT_EQ(folders.folders()[0].key, QString(200, 'd') + QString(50, 'e'));
}

TEST(SearchOrder, FilesOfAFolderComeBeforeItsSubfoldersInNameOrder) {
  QStringList paths = {"/o/b/z.png", "/o/z.png", "/o/B.png", "/o/a/y.png", "/o/a.png", "/o/a/b/c.png", "/o/A/x.png"};
  std::sort(paths.begin(), paths.end(), searchOrderLess);
  EXPECT_EQ(paths, QStringList({"/o/a.png", "/o/B.png", "/o/z.png", "/o/A/x.png", "/o/a/y.png", "/o/a/b/c.png",
                                "/o/b/z.png"}));
}

}  // namespace
}  // namespace lvx::gallery
