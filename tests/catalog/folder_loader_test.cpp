// Folder loading: the file list, catalogued and new pictures, stale and lost
// thumbnails, the stop protocol with nested loads and the close request, and
// the thumbnail size buttons.

#include "platform/settings/settings_keys.h"
#include "support/browser_harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <utime.h>

namespace lvx {
namespace {

using test::BrowserHarness;
using test::pictureSize;
namespace keys = settings::keys;

qint64 sizeOf(const QString& path) { return QFileInfo(path).size(); }

QStringList thumbnailFiles(const QString& programFolder) {
  QStringList out;
  QDir root(programFolder + "ThumbNails");
  std::function<void(const QDir&)> walk = [&](const QDir& d) {
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (fi.isDir())
        walk(QDir(fi.filePath()));
      else
        out << fi.filePath();
    }
  };
  walk(root);
  return out;
}

TEST(FolderLoad, ListsMatchingFilesIgnoringCaseInNameOrder) {
  BrowserHarness h;
  h.addPicture("IMG_0002.JPG", 120, 90);
  h.addPicture("img_0001.jpg", 120, 90);
  h.addPicture("b.Png", 120, 90);
  h.addPicture("c.tga", 120, 90);  // another name the image layer reads
  h.sandbox.write("pics/notes.txt", "text");
  h.sandbox.write("pics/stencil.vst", "x");  // a rare Targa name, not looked for
  h.sandbox.write("pics/.hidden.jpg", "x");
  h.sandbox.mkdir("pics/sub.jpg");  // a folder, not a file
  h.select(h.pictures);
  EXPECT_EQ(h.folderFiles(),
            QStringList({h.pictures + "b.Png", h.pictures + "c.tga", h.pictures + "img_0001.jpg",
                         h.pictures + "IMG_0002.JPG"}));
  EXPECT_EQ(h.grid.imageCount(), 4);
  EXPECT_EQ(h.fileList.count(), 4);
  EXPECT_EQ(h.status.panelText(1), "4 Files");
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), h.pictures);
}

TEST(FolderLoad, CataloguedPicturesShowTheirThumbnailsAndNewOnesAreBuilt) {
  BrowserHarness h;
  const QString a = h.addPicture("a.jpg", 640, 480);
  const QString c = h.addPicture("c.png", 300, 200);
  h.select(h.pictures);
  ASSERT_EQ(h.recordCount(), 2);
  ASSERT_EQ(thumbnailFiles(h.programFolder).size(), 2);

  const QString b = h.addPicture("b.gif", 150, 100);
  h.progress.positionWrites = 0;
  h.status.writes.clear();
  h.select(h.pictures);

  EXPECT_EQ(h.recordCount(), 3);
  EXPECT_EQ(thumbnailFiles(h.programFolder).size(), 3);
  EXPECT_EQ(h.grid.imageCount(), 3);
  EXPECT_EQ(h.folderFiles(), QStringList({a, b, c}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.grid.cells[i], h.record(h.folderFiles()[i])->Filestore);
  EXPECT_EQ(h.status.panelText(1), "3 Files");
  EXPECT_EQ(h.status.panelText(2), megabytesText(sizeOf(a) + sizeOf(b) + sizeOf(c)));
  // The status bar is written once at the start (emptied) and once at the end.
  EXPECT_EQ(h.status.writes, QStringList({"1:", "2:", "3:", "1:3 Files", "2:" + megabytesText(sizeOf(a) + sizeOf(b) + sizeOf(c))}));
  // Progress: reset, once per picture, reset at the end.
  EXPECT_EQ(h.progress.positionWrites, 1 + 3 + 1);
  EXPECT_EQ(h.progress.maximum(), 3);
  EXPECT_EQ(h.state.load.StopLoading, 1);  // a load that ran to its end leaves the flag set
  EXPECT_TRUE(h.table.isOpen());
}

TEST(FolderLoad, RebuildsALostThumbnailAndAStaleOne) {
  BrowserHarness h;
  const QString lost = h.addPicture("lost.png", 200, 100);
  const QString edited = h.addPicture("edited.png", 200, 100);
  const QString same = h.addPicture("same.png", 200, 100);
  h.select(h.pictures);
  ASSERT_EQ(h.recordCount(), 3);
  const QString sameThumb = h.record(same)->Filestore;
  const QDateTime sameThumbTime = QFileInfo(sameThumb).lastModified();

  ASSERT_TRUE(QFile::remove(h.record(lost)->Filestore));
  h.addPicture("edited.png", 400, 100, QColor(0, 0, 255));  // replaced by another picture
  const QString editedThumb = h.record(edited)->Filestore;
  h.select(h.pictures);

  EXPECT_EQ(h.grid.imageCount(), 3);
  EXPECT_EQ(h.recordCount(), 3);
  EXPECT_TRUE(QFile::exists(h.record(lost)->Filestore));
  EXPECT_EQ(pictureSize(editedThumb), QSize(100, 25));
  EXPECT_EQ(h.record(edited)->Filesize, sizeOf(edited));
  EXPECT_EQ(QFileInfo(sameThumb).lastModified(), sameThumbTime);  // untouched
  EXPECT_EQ(h.status.panelText(2), megabytesText(sizeOf(lost) + sizeOf(edited) + sizeOf(same)));
}

TEST(FolderLoad, EmptyFolderShowsZero) {
  BrowserHarness h;
  h.addPicture("a.png", 50, 50);
  h.select(h.pictures);
  const QString empty = h.sandbox.mkdir("empty");
  h.select(empty);
  EXPECT_EQ(h.grid.imageCount(), 0);
  EXPECT_TRUE(h.folderFiles().isEmpty());
  EXPECT_EQ(h.status.panelText(1), "0 Files");
  EXPECT_EQ(h.status.panelText(2), "0.00 MB");
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), empty);
}

TEST(FolderLoad, ANodeWithoutAPathChangesNothing) {
  BrowserHarness h;
  h.addPicture("a.png", 50, 50);
  h.select(h.pictures);
  const QStringList writes = h.status.writes;
  h.select(QString());
  EXPECT_EQ(h.grid.imageCount(), 1);
  EXPECT_EQ(h.folderFiles().size(), 1);
  EXPECT_EQ(h.status.writes, writes);
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), h.pictures);
}

TEST(FolderLoad, UnknownFormatIsCataloguedWithAPlaceholderAndOneMessage) {
  BrowserHarness h;
  h.addPicture("a.png", 300, 300, QColor(255, 0, 0));
  h.sandbox.write("pics/b.jpg", "this is not a picture");
  h.select(h.pictures);
  EXPECT_EQ(h.prompts.messages, QStringList({"File Format Not Supported \n Please Contact Tarnwick\n\n" +
                                             h.pictures + "b.jpg"}));
  const auto rec = h.record(h.pictures + "b.jpg");
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Width, 0);
  EXPECT_EQ(h.grid.imageCount(), 2);
  // Not the previous picture's pixels: a neutral placeholder of the thumbnail width.
  image::WorkImage w;
  ASSERT_TRUE(w.loadFromFile(rec->Filestore).ok);
  EXPECT_EQ(w.width(), 100);
  const QRgb centre = w.image().pixel(w.width() / 2, w.height() / 2);
  EXPECT_LT(std::abs(qRed(centre) - qGreen(centre)), 24);
}

// A second selection made while a load serves messages runs a complete load of
// its own; the first one stops at its next test and touches nothing again.
TEST(FolderLoad, ANewSelectionDuringALoadReplacesIt) {
  BrowserHarness h;
  for (int i = 0; i < 6; ++i) h.addPicture(QString("p%1.png").arg(i), 120, 90);
  const QString second = h.sandbox.mkdir("second");
  image::WorkImage w;
  w.setImage(test::makePicture(120, 90));
  ASSERT_TRUE(w.saveToFile(second + "x.png").ok);
  ASSERT_TRUE(w.saveToFile(second + "y.png").ok);

  // Call 1 and 2 are the load's start; call 3 serves messages before the
  // first picture, 4 before the second.
  h.pump.at(4, [&] { h.select(second); });
  h.select(h.pictures);

  EXPECT_EQ(h.folderFiles(), QStringList({second + "x.png", second + "y.png"}));
  EXPECT_EQ(h.grid.imageCount(), 2);
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), second);
  EXPECT_EQ(h.status.panelText(1), "2 Files");
  EXPECT_EQ(h.fileList.count(), 2);
  // Only the first picture of the first folder was catalogued.
  EXPECT_EQ(h.recordCount(), 3);
  EXPECT_EQ(h.state.load.StopLoading, 1);
}

// A new selection made while the unknown-format message is open: the first load
// abandons its appended record instead of storing it half filled.
TEST(FolderLoad, AStoppedPictureLeavesNoHalfFilledRecord) {
  BrowserHarness h;
  h.sandbox.write("pics/a.jpg", "garbage");
  h.addPicture("b.png", 120, 90);
  const QString other = h.sandbox.mkdir("other");
  h.prompts.onMessage = [&] { h.select(other); };
  h.select(h.pictures);
  EXPECT_FALSE(h.record(h.pictures + "a.jpg"));
  EXPECT_FALSE(h.record(h.pictures + "b.png"));
  EXPECT_EQ(h.recordCount(), 0);
  EXPECT_EQ(h.grid.imageCount(), 0);
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), other);
}

// The close request and the close event run inside the load's message serving:
// they stop the load, release the lists and close the catalog first.
TEST(FolderLoad, ClosingDuringALoadStopsItWithoutTouchingTheLists) {
  BrowserHarness h;
  for (int i = 0; i < 5; ++i) h.addPicture(QString("p%1.png").arg(i), 120, 90);
  h.pump.at(5, [&] {
    h.state.scan.ScanRunning = 0;  // the close request
    h.state.load.StopLoading = 1;
    h.pump.processEvents();
    h.state.show.SlideShowRunning = 0;
    h.pump.processEvents();
    h.state.scan.ScanRunning = 0;  // the close event
    h.lists.release();
    h.table.close();
  });
  h.select(h.pictures);
  EXPECT_FALSE(h.lists.alive());
  EXPECT_FALSE(h.table.isOpen());
  EXPECT_EQ(h.progress.position(), 0);
  // Every record that reached the catalog is complete.
  h.table.open();
  EXPECT_EQ(h.table.recordCount(), 2);
  for (bool ok = h.table.first(); ok && !h.table.eof(); ok = h.table.next()) {
    EXPECT_FALSE(h.table.current().Filestore.isEmpty());
    EXPECT_TRUE(h.table.current().Filesize.has_value());
  }
}

TEST(ThumbnailSizeButtons, MoveInStepsOfFiveWithinTheirRanges) {
  struct Case {
    bool larger;
    int width;
    int expected;
  } cases[] = {
      {true, 148, 153}, {true, 149, 149}, {true, 50, 55},  {true, 49, 49},
      {false, 52, 47},  {false, 51, 51},  {false, 150, 145}, {false, 151, 151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.larger ? "larger " : "smaller ") << c.width);
    BrowserHarness h;
    h.grid.setThumbSize(c.width, c.width + 7);
    if (c.larger)
      makeThumbnailsLarger(h.grid, h.settings);
    else
      makeThumbnailsSmaller(h.grid, h.settings);
    EXPECT_EQ(h.grid.thumbWidth(), c.expected);
    EXPECT_EQ(h.grid.thumbHeight(), c.expected + 7);
    const bool changed = c.expected != c.width;
    EXPECT_EQ(h.settings.readInteger("ThumbNailWidth", -1), changed ? c.expected : -1);
    EXPECT_EQ(h.settings.readInteger("ThumbNailHeight", -1), changed ? c.expected + 7 : -1);
  }
}

}  // namespace
}  // namespace lvx
