// The gallery run step by step, with its windows answered by fakes.

#include "gallery_run_fixture.h"

#include "gallery/html_text.h"
#include "platform/fs.h"
#include "support/golden.h"
#include "support/link_checker.h"

namespace lvx::gallery {
namespace {

using testing::GalleryRunTest;
using testing::jpegBytes;
using testing::pngBytes;
using testing::readAll;
namespace keys = settings::keys;

// Every page of a gallery, then the list of every file, as one text: the
// whole output tree in one golden file.
QByteArray galleryBundle(const QString& folder, const QStringList& files) {
  // Only .htm files are dumped, each after an "=== name" header. Pictures and thumbnails appear
  // only by name in the closing file list, so binary encoder output never enters the golden file.
  QByteArray out;
  for (const QString& f : files)
    if (f.endsWith(QLatin1String(".htm"))) out += "=== " + f.toUtf8() + "\n" + readAll(folder + f) + "\n";
  out += "=== files\n" + files.join(QLatin1Char('\n')).toUtf8() + "\n";
  return out;
}

class WholeGallery : public GalleryRunTest {
 protected:
  // A source folder with 21 pictures and a subfolder with 20 (the default
  // page holds 20), and a picture already lying in the output folder.
  void SetUp() override {
    GalleryRunTest::SetUp();
    // Names run from p00 to p20. The two-digit zero padding makes sorted order match numeric
    // order, and 21 pictures at 20 per page need two index pages.
    for (int i = 0; i < 21; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i, 2, 10, QLatin1Char('0')), pngBytes(16, 12));
    for (int i = 0; i < 20; ++i)
      box.write(QStringLiteral("Trip/Beach/b%1.jpg").arg(i, 2, 10, QLatin1Char('0')), jpegBytes(12, 16));
    // A picture already lying in the output folder. It is not in the source, so the golden listing
    // shows how the run treats it.
    box.write(QStringLiteral("gallery/loose.png"), pngBytes(8, 8));
    outputTo(output);
  }

  void expectBundle(const QString& golden) {
    // Besides matching the golden text, every link must resolve and be pure ASCII.
    const QString diff = test::compareWithGolden(galleryBundle(output, filesBelow(output)), golden);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    const test::LinkReport links = test::checkLinks(output);
    EXPECT_TRUE(links.broken.isEmpty()) << links.broken.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(links.nonAscii.isEmpty()) << links.nonAscii.join(QLatin1Char('\n')).toStdString();
  }
};

TEST_F(WholeGallery, WithTheDefaultSettings) {
  runGallery();
  expectBundle(QStringLiteral("gallery/whole_defaults.txt"));
  ASSERT_EQ(desktop.urls.size(), 1u);
  EXPECT_EQ(desktop.urls[0], QUrl::fromLocalFile(output + QStringLiteral("Index.htm")));
  EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(WholeGallery, WithPickedColoursABackgroundAndJpegThumbnails) {
  settings::write(store, keys::PageBackgroundColor, QStringLiteral("#FFF8DC"));
  settings::write(store, keys::TextColor, QStringLiteral("#000080"));
  settings::write(store, keys::LinkTextColor, QStringLiteral("#8B0000"));
  settings::write(store, keys::VisitedLinkColor, QStringLiteral("#808080"));
  settings::write(store, keys::ActiveLinkColor, QStringLiteral("#FF00FF"));
  settings::write(store, keys::PageBackGroundImage, box.write(QStringLiteral("paper.gif"), pngBytes(4, 4)));
  settings::write(store, keys::HtmlFormat, QStringLiteral("2"));
  // The title holds & and tags, so the golden page shows how it is escaped.
  settings::write(store, keys::HtmlPageTitle, QStringLiteral("Summer & <i>Sea</i>"));
  // The output folder does not exist yet: the run makes it, and its pages
  // still find their background.
  QDir(output).removeRecursively();
  runGallery();
  expectBundle(QStringLiteral("gallery/whole_colours.txt"));
}

TEST_F(GalleryRunTest, StepsShowProgressAndOpenTheDirectoryPage) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/sub/b.png"), pngBytes(4, 3));
  outputTo(output);
  // Both flags are left at 1. The full progress sequence below shows these leftovers do not end
  // the run early.
  state.gallery.CopyCancelled = state.gallery.BuildCancelled = 1;  // left from the last run
  runGallery();
  EXPECT_EQ(wizard.calls, 1);
  EXPECT_EQ(wizard.offered, source);
  // One dialog serves both steps: it is opened once, relabelled, and its maximum reset for each
  // step. Two pictures give positions 0 to 2 in each step.
  EXPECT_EQ(progress.events, QStringList({"open:Copying Files", "max:2", "pos:0", "pos:1", "pos:2",
                                          "label:Creating HTML", "max:2", "pos:0", "pos:1", "pos:2", "close"}));
  EXPECT_EQ(filesBelow(output),
            QStringList({"Index.htm", "Trip/a.htm", "Trip/a.png", "Trip/sub/b.htm", "Trip/sub/b.png",
                         "Trip/sub/thmbimage/thmb_b.gif", "Trip/thmbimage/thmb_a.gif", "Trip0.htm", "Tripsub0.htm"}));
  EXPECT_EQ(state.gallery.OpenWhenDone, 1);
  ASSERT_EQ(desktop.urls.size(), 1u);
  EXPECT_EQ(readAll(source + "a.png"), readAll(output + "Trip/a.png"));
}

TEST_F(GalleryRunTest, CancelledWizardWritesNothing) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  outputTo(output);
  // A refused wizard stops the run before the progress dialog opens and before the output folder
  // is even created.
  wizard.answer = false;
  runGallery();
  EXPECT_EQ(progress.opens, 0);
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_TRUE(desktop.urls.empty());
}

TEST_F(GalleryRunTest, NoFolderSelectedOrNoPictureIsTold) {
  // An empty source is rejected before the wizard is shown.
  run.JfMenuItem40Click(QString());
  EXPECT_EQ(prompts.messages, QStringList({kNoFolderSelected}));
  EXPECT_EQ(wizard.calls, 0);

  box.write(QStringLiteral("Trip/notes.txt"), "x");
  outputTo(output);
  runGallery();
  // A folder without pictures gets the progress dialog opened and closed, then the kNoPictures
  // message, and no pages.
  EXPECT_EQ(prompts.messages, QStringList({kNoFolderSelected, kNoPictures}));
  EXPECT_EQ(progress.events.last(), "close");
  EXPECT_FALSE(progress.isOpen());
  EXPECT_FALSE(QFile::exists(output + "Index.htm"));
  EXPECT_TRUE(desktop.urls.empty());
}

TEST_F(GalleryRunTest, AFolderTooDeepForTheSearchIsTold) {
  // box.path() ends in a slash. Taking 252 - L 'd' characters after a path of length L, plus the
  // trailing slash mkdir returns, gives 253.
  const QString deep = box.mkdir(QString(252 - box.path().size(), QLatin1Char('d')));  // 253 characters
  ASSERT_EQ(deep.size(), 253);
  box.write(deep.mid(box.path().size()) + "a.png", pngBytes(4, 3));
  run.JfMenuItem40Click(deep);
  EXPECT_EQ(prompts.messages, QStringList({kPathTooLong.arg(deep)}));
  EXPECT_EQ(progress.opens, 0);
  outputTo(deep);
  runGallery();
  // With the deep folder as output, the run adds one more message and writes no Index.htm there.
  EXPECT_EQ(prompts.messages.size(), 2);
  EXPECT_FALSE(QFile::exists(deep + "Index.htm"));
}

TEST_F(GalleryRunTest, ThumbnailSizesWithAndWithoutTheAspectRatio) {
  box.write(QStringLiteral("Trip/landscape.jpg"), jpegBytes(640, 480));
  box.write(QStringLiteral("Trip/portrait.jpg"), jpegBytes(480, 640));
  box.write(QStringLiteral("Trip/small.jpg"), jpegBytes(100, 80));
  box.write(QStringLiteral("Trip/square.png"), pngBytes(50, 50));
  box.write(QStringLiteral("Trip/odd.jpg"), jpegBytes(300, 201));
  outputTo(output);
  settings::write(store, keys::HtmlFormat, QStringLiteral("2"));
  struct Row {
    const char* file;
    QSize kept, stretched;
  };
  // NOTE: a small JPEG is decoded at full size rather than at a quarter and
  // enlarged: the same size, and sharp.
  const Row table[] = {{"landscape", {100, 75}, {100, 100}},
                       {"portrait", {75, 100}, {100, 100}},
                       {"small", {100, 80}, {100, 100}},
                       {"square", {100, 100}, {100, 100}},
                       // The height follows the quarter-size picture, 75 x 51.
                       {"odd", {100, 68}, {100, 100}}};
  for (const bool keep : {true, false}) {
    // The setting takes the strings "T" and "F". Each pass rewrites the same thumbnails, which are
    // then re-read.
    settings::write(store, keys::HtmlMainTainAspectRatio, QString::fromLatin1(keep ? "T" : "F"));
    runGallery();
    for (const Row& r : table) {
      SCOPED_TRACE(std::string(r.file) + (keep ? " kept" : " stretched"));
      // With format "2", thumbnails are .jpg files named thmb_<name> inside a thmbimage folder
      // next to the picture.
      const QImage thumb(output + QStringLiteral("Trip/thmbimage/thmb_%1.jpg").arg(QLatin1String(r.file)));
      EXPECT_EQ(thumb.size(), keep ? r.kept : r.stretched);
    }
  }
  // The dimensions texts are the pictures' own.
  const QByteArray index = readAll(output + "Trip0.htm");
  EXPECT_TRUE(index.contains("<BR>landscape.jpg<BR>640x480<BR>"));
  EXPECT_TRUE(index.contains("<BR>portrait.jpg<BR>480x640<BR>"));
}

TEST_F(GalleryRunTest, GifThumbnailsByDefaultAndOtherLimits) {
  box.write(QStringLiteral("Trip/wide.png"), pngBytes(300, 100));
  outputTo(output);
  settings::write(store, keys::HtmlThumbnailSizeWidth, 60);
  settings::write(store, keys::HtmlThumbnailSizeHeight, 0);  // 0 can be entered; it counts as 1
  runGallery();
  // The width is the longer side, so it takes the limit: 300x100 scaled to width 60 gives 60x20.
  // Unscaled, the height limit 0 counts as 1, giving 60x1.
  EXPECT_EQ(QImage(output + "Trip/thmbimage/thmb_wide.gif").size(), QSize(60, 20));
  settings::write(store, keys::HtmlMainTainAspectRatio, QStringLiteral("F"));
  runGallery();
  EXPECT_EQ(QImage(output + "Trip/thmbimage/thmb_wide.gif").size(), QSize(60, 1));
}

TEST_F(GalleryRunTest, TransparentPicturesGetThumbnailsOnWhiteAndEveryPictureTypeIsTaken) {
  QImage logo(200, 100, QImage::Format_ARGB32);
  logo.fill(Qt::transparent);  // transparent black around a blue square
  for (int y = 40; y < 60; ++y)
    for (int x = 90; x < 110; ++x) logo.setPixel(x, y, qRgb(0, 0, 255));
  box.write(QStringLiteral("Trip/logo.png"), test::encodeWithQt(logo, "png"));
  box.write(QStringLiteral("Trip/scan.tiff"), test::encodeWithQt(test::makePicture(80, 60), "tiff"));
  box.write(QStringLiteral("Trip/phone.webp"), test::encodeWithQt(test::makePicture(80, 60), "webp", 100));
  outputTo(output);
  // A JPEG thumbnail lays the picture on white; a GIF one keeps it
  // transparent, over the page's own background.
  for (const char* format : {"2", "1"}) {
    SCOPED_TRACE(format);
    settings::write(store, keys::HtmlFormat, QString::fromLatin1(format));
    runGallery();
    const QString extension = QLatin1String(format) == QLatin1String("2") ? ".jpg" : ".gif";
    const QImage thumb(output + "Trip/thmbimage/thmb_logo" + extension);
    // 200x100 fits the 100x100 limit at half size, giving 100x50.
    ASSERT_EQ(thumb.size(), QSize(100, 50));
    const QRgb corner = thumb.pixel(0, 0);
    // The corner is transparent in a GIF thumbnail or near white in a JPEG one.
    EXPECT_TRUE(qAlpha(corner) == 0 || qGray(corner) >= 250) << std::hex << corner;
    // The blue square spans 90 to 110 by 40 to 60. At half size that is 45 to 55 by 20 to 30, so
    // (50, 25) is inside it.
    EXPECT_GT(qBlue(thumb.pixel(50, 25)), 200);
    // TIFF and WebP sources get a thumbnail and a page too.
    for (const char* name : {"scan", "phone"}) {
      EXPECT_FALSE(QImage(output + "Trip/thmbimage/thmb_" + name + extension).isNull()) << name;
      EXPECT_TRUE(QFile::exists(output + "Trip/" + name + ".htm")) << name;
    }
  }
}

TEST_F(GalleryRunTest, SizeTextsRoundDownToKilobytes) {
  QByteArray small = jpegBytes(16, 12);
  ASSERT_LT(small.size(), 1023);
  // Zero bytes after the JPEG pad it to exactly 1023 and 1024 bytes while the dimensions stay
  // 16x12. Rounding down, 1023 gives 0 KB and 1024 gives 1 KB.
  box.write(QStringLiteral("Trip/a1023.jpg"), small + QByteArray(1023 - small.size(), '\0'));
  box.write(QStringLiteral("Trip/b1024.jpg"), small + QByteArray(1024 - small.size(), '\0'));
  outputTo(output);
  runGallery();
  const QByteArray index = readAll(output + "Trip0.htm");
  EXPECT_TRUE(index.contains("<BR>a1023.jpg<BR>16x12<BR>0 KB</FONT></TD>"));
  EXPECT_TRUE(index.contains("<BR>b1024.jpg<BR>16x12<BR>1 KB</FONT></TD>"));
  EXPECT_TRUE(readAll(output + "Trip/b1024.htm").contains("b1024.jpg&nbsp;&nbsp;16x12&nbsp;&nbsp;1 KB"));
}

TEST_F(GalleryRunTest, ThumbnailsAndBackgroundCopiesStayOutAndUnreadablePicturesGetAPlaceholder) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  // A name containing thmb_ is copied but gets no cell. A background_ file is not copied at all.
  // That leaves two cells: a.png and broken.jpg.
  box.write(QStringLiteral("Trip/my thmb_b.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/background_blue.gif"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/broken.jpg"), "this is not a picture");
  outputTo(output);
  runGallery();
  EXPECT_TRUE(QFile::exists(output + "Trip/my thmb_b.png"));        // copied,
  EXPECT_FALSE(QFile::exists(output + "Trip/my thmb_b.htm"));       // not shown
  EXPECT_FALSE(QFile::exists(output + "Trip/background_blue.gif"));  // neither
  EXPECT_EQ(readAll(output + "Trip0.htm").count("<TD "), 2);
  // The picture that cannot be read has its page and a placeholder thumbnail.
  EXPECT_TRUE(readAll(output + "Trip0.htm").contains("<BR>broken.jpg<BR>0x0<BR>0 KB"));
  // The unreadable picture gets a 100x75 placeholder GIF as its thumbnail.
  EXPECT_EQ(QImage(output + "Trip/thmbimage/thmb_broken.gif").size(), QSize(100, 75));
  EXPECT_EQ(desktop.urls.size(), 1u);
}

TEST_F(GalleryRunTest, CopyingOntoItselfLeavesThePicturesIntact) {
  const QByteArray bytes = pngBytes(4, 3);
  box.write(QStringLiteral("Trip/a.png"), bytes);
  box.write(QStringLiteral("Trip/sub/b.png"), bytes);
  // Trip's copy would land in box/Trip, the source itself. The pictures must keep their bytes
  // rather than be truncated.
  outputTo(box.path());  // the source folder's parent: each copy is the picture itself
  runGallery();
  EXPECT_EQ(readAll(source + "a.png"), bytes);
  EXPECT_EQ(readAll(source + "sub/b.png"), bytes);
  EXPECT_TRUE(QFile::exists(box.path() + "Trip0.htm"));
  EXPECT_EQ(desktop.urls.size(), 1u);
}

TEST_F(GalleryRunTest, CancelDuringTheCopyStopsEveryStep) {
  for (int i = 0; i < 5; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i), pngBytes(4, 3));
  outputTo(output);
  progress.onPosition = [&](const QString& label, int pos) {
    if (label == QLatin1String(kCopyingFiles) && pos == 2) pump.next([&] { progress.cancel(); });
  };
  runGallery();
  // Two pictures were copied; the output is still collected, the directory
  // page lists the first folder, whose single index page has no cell.
  EXPECT_EQ(filesBelow(output), QStringList({"Index.htm", "Trip/p0.png", "Trip/p1.png", "Trip0.htm"}));
  EXPECT_FALSE(readAll(output + "Trip0.htm").contains("<TD"));
  EXPECT_EQ(readAll(output + "Index.htm").count("<A HREF="), 1);
  EXPECT_EQ(state.gallery.OpenWhenDone, 0);
  EXPECT_TRUE(desktop.urls.empty());
  // A cancelled run leaves the dialog in its cancelled state. Its last event is "cancel", not
  // "close".
  EXPECT_EQ(progress.events.last(), "cancel");  // the run does not close it
}

TEST_F(GalleryRunTest, CancelBeforeTheGroupingLeavesOneEmptyIndexPage) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/b.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/sub/c.png"), pngBytes(4, 3));
  outputTo(output);
  // Pressed while the last copy serves messages: the copy step is over, the
  // output is collected, and the grouping stops at its first picture.
  progress.onPosition = [&](const QString& label, int pos) {
    if (label == QLatin1String(kCopyingFiles) && pos == 3) pump.next([&] { progress.cancel(); });
  };
  runGallery();
  // All three copies exist but the index page has no cells, and no Tripsub0.htm is written.
  EXPECT_EQ(filesBelow(output),
            QStringList({"Index.htm", "Trip/a.png", "Trip/b.png", "Trip/sub/c.png", "Trip0.htm"}));
  EXPECT_FALSE(readAll(output + "Trip0.htm").contains("<TD"));
  EXPECT_EQ(state.gallery.OpenWhenDone, 0);
  EXPECT_TRUE(desktop.urls.empty());
}

TEST_F(GalleryRunTest, CancelDuringThePageStepKeepsTheGalleryAsFarAsItGot) {
  for (int i = 0; i < 6; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i), pngBytes(4, 3));
  outputTo(output);
  progress.onPosition = [&](const QString& label, int pos) {
    // Cancel is queued at position 3 of the page step. Pictures p0 to p2 get pages and thumbnails,
    // and the later ones do not.
    if (label == QLatin1String(kCreatingHtml) && pos == 3) pump.next([&] { progress.cancel(); });
  };
  runGallery();
  // The picture whose turn it was when Cancel was pressed is finished.
  EXPECT_EQ(readAll(output + "Trip0.htm").count("<TD "), 3);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(QFile::exists(output + QStringLiteral("Trip/p%1.htm").arg(i)), i < 3);
    EXPECT_EQ(QFile::exists(output + QStringLiteral("Trip/thmbimage/thmb_p%1.gif").arg(i)), i < 3);
  }
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_EQ(progress.events.last(), "cancel");
}

TEST_F(GalleryRunTest, ASecondRunCannotStartWhileOneServesMessages) {
  for (int i = 0; i < 3; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i), pngBytes(4, 3));
  outputTo(output);
  progress.onPosition = [&](const QString& label, int pos) {
    // Starts a second run from inside the first run's message pump. The expectations below show it
    // opens no wizard or dialog and the first run finishes normally.
    if (label == QLatin1String(kCopyingFiles) && pos == 1) pump.next([&] { runGallery(); });
  };
  runGallery();
  EXPECT_EQ(wizard.calls, 1);
  EXPECT_EQ(progress.opens, 1);
  EXPECT_EQ(readAll(output + "Trip0.htm").count("<TD "), 3);
  EXPECT_EQ(desktop.urls.size(), 1u);
  EXPECT_FALSE(run.running());
}

TEST_F(GalleryRunTest, MainWindowClosingDuringTheRunEndsItWithoutTouchingTheLists) {
  for (int i = 0; i < 4; ++i) box.write(QStringLiteral("Trip/p%1.png").arg(i), pngBytes(4, 3));
  outputTo(output);
  progress.onPosition = [&](const QString& label, int pos) {
    // Releasing the lists mimics the main window closing while the copy step pumps messages. The
    // run ends, closes the dialog and writes no Index.htm.
    if (label == QLatin1String(kCopyingFiles) && pos == 2) pump.next([&] { lists.release(); });
  };
  runGallery();
  EXPECT_FALSE(progress.isOpen());
  EXPECT_FALSE(QFile::exists(output + "Index.htm"));
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_FALSE(run.running());
}

TEST_F(GalleryRunTest, NamesWithAnyCharacterShowExactlyAndEveryLinkWorks) {
  // Folder and file names carry characters special to HTML and URLs: &, %, #, quotes, angle
  // brackets and ?.
  const QStringList folders = {QStringLiteral("Beach #2 & 50%"), QString::fromUtf8("Été <new> 'it'")};
  const QStringList names = {QStringLiteral("why?.png"), QStringLiteral("a%41 #1.png"),
                             QStringLiteral("Tom & \"Jerry's\".png"), QString::fromUtf8("Café 日本 😀.png"),
                             QStringLiteral("<i>tag<>.png")};
  QStringList expected;
  for (const QString& folder : folders)
    for (const QString& name : names) {
      box.write(QStringLiteral("Trip/") + folder + QLatin1Char('/') + name, pngBytes(4, 3));
      expected << name;
    }
  settings::write(store, keys::PageBackGroundImage, box.write(QString::fromUtf8("bg #1 & ü.png"), pngBytes(2, 2)));
  outputTo(output);
  runGallery();

  const test::LinkReport links = test::checkLinks(output);
  // Ten pictures plus their pages and index entries give more than 40 links.
  EXPECT_GT(links.links, 40);
  EXPECT_TRUE(links.broken.isEmpty()) << links.broken.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(links.nonAscii.isEmpty()) << links.nonAscii.join(QLatin1Char('\n')).toStdString();
  // The names the cells show are the files' names.
  QStringList shown;
  for (const QString& folder : folders) {
    // A subfolder's index page is named from its path with no separator, as with Tripsub0.htm:
    // "Trip" + folder + "0.htm".
    const QByteArray index = readAll(output + QStringLiteral("Trip") + folder + "0.htm");
    for (const QByteArray& alt : test::attributeValues(index, "ALT")) shown << test::decodeHtml(alt);
  }
  std::sort(shown.begin(), shown.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
  // The directory page shows the folders' display paths.
  const QString directory = test::decodeHtml(readAll(output + "Index.htm"));
  // The directory page shows each folder as "Trip <folder>" followed by a space before the closing
  // tag.
  for (const QString& folder : folders) EXPECT_TRUE(directory.contains("Trip " + folder + " </A>")) << folder.toStdString();
}

TEST(ThumbnailSize, LongerSideGetsItsLimitAndTheOtherFollowsThePictureAsLoaded) {
  using image::Format;
  struct Case {
    Format format;
    int width, height, limitWidth, limitHeight;
    bool keep;
    QSize size;
  } cases[] = {
      {Format::Png, 640, 480, 100, 100, true, {100, 75}},
      {Format::Png, 480, 640, 100, 100, true, {75, 100}},
      {Format::Png, 50, 50, 120, 90, true, {90, 90}},  // a square counts as tall
      {Format::Png, 640, 480, 120, 90, false, {120, 90}},
      {Format::Png, 640, 480, 0, -5, false, {1, 1}},
      {Format::Png, 300, 201, 100, 100, true, {100, 67}},
      // A JPEG is loaded at a quarter, 75 x 51 (sides rounded up): 100 x 68.
      {Format::Jpeg, 300, 201, 100, 100, true, {100, 68}},
      {Format::Jpeg, 201, 300, 100, 100, true, {68, 100}},
      {Format::Jpeg, 4000, 1, 100, 100, true, {100, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.format == Format::Jpeg ? " JPEG" : ""));
    EXPECT_EQ(thumbnailSize(c.format, c.width, c.height, c.limitWidth, c.limitHeight, c.keep), c.size);
  }
}

TEST(SourceFolderName, LastPartOrRoot) {
  // A trailing slash still yields the last component. The bare root yields the literal "root".
  EXPECT_EQ(sourceFolderName(QStringLiteral("/home/me/Trip/")), QStringLiteral("Trip"));
  EXPECT_EQ(sourceFolderName(QStringLiteral("/")), QStringLiteral("root"));
}

}  // namespace
}  // namespace lvx::gallery
