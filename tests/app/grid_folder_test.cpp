// The grid keeps up with its folder, through the real main window: pictures
// copied in, rewritten, renamed and removed by another program show within a
// second; a burst of a thousand; the folder itself removed; F5; a folder left
// and shown again; every picture type read; transparent pictures on white;
// long names shortened in their cells; each order of View ▸ Sort by.

#include "main_window_fixture.h"

#include "browser/ui/Unit12.h"
#include "catalog/picture_order.h"
#include "platform/image/work_image.h"
#include "support/exif_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <sys/stat.h>
#include <utime.h>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

// Within a second, as the user sees it.
constexpr int kSecond = 1000;

// Encodes a picture through the shared test helper; the format is the Qt writer name, such as
// "png" or "jpg".
QByteArray pictureBytes(const QImage& img, const char* format) { return test::encodeWithQt(img, format); }

// Truncates, so writing over an existing picture replaces all of its bytes. If the open fails, the
// test fails and only this helper returns; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class GridFolderTest : public MainWindowTest {
 protected:
  // Each test writes its pictures into this sandbox folder. Paths are built as pictures + name,
  // with nothing added between the two.
  void SetUp() override {
    MainWindowTest::SetUp();
    pictures = sandbox.mkdir(QStringLiteral("pics"));
  }
  // Call this only after the pictures are written, because tests check the cell count straight
  // after. The grid takes focus last, so that key clicks reach it.
  void start(const QString& folder) {
    form = makeForm();
    ASSERT_TRUE(showActive(*form));
    form->JamShellTree1->selectFolder(folder);
    grid()->setFocus();
  }
  // Writes a w×h PNG of colour c into the pictures folder and returns its full path.
  QString add(const QString& name, int w, int h, QColor c = QColor(200, 80, 40)) {
    const QString path = pictures + name;
    writeFile(path, pictureBytes(test::makePicture(w, h, c), "png"));
    return path;
  }
  widgets::ThumbGridView* grid() const { return form->ImageEnMView1; }
  // The folder's paths in grid order. While the lists are not alive it returns an empty list
  // instead of reading FolderFiles, so polling lambdas can call it at any time.
  QStringList shown() const { return form->Lists.alive() ? *form->Lists.FolderFiles : QStringList(); }
  // The path the browser holds as selected, which is the framed cell.
  QString framed() const { return form->Browser->Shown.selectedPath(); }
  // Clicks the centre of the cell, in viewport coordinates.
  void click(int cell) {
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->cellRect(cell).center());
  }
  // Returns nullopt when the catalog has no row for the path. Tests use this to prove that a
  // renamed or removed picture's record is gone.
  std::optional<catalog::Record> record(const QString& path) {
    form->EasyTable1.open();
    if (!form->EasyTable1.locate(path, catalog::LocateOptions::none())) return std::nullopt;
    return form->EasyTable1.current();
  }
  // The record of a picture as a load writes it, and its thumbnail file.
  void expectCatalogued(const QString& path) {
    SCOPED_TRACE(path.toStdString());
    const auto rec = record(path);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Filesize, QFileInfo(path).size());
    // The stored thumbnail must be the path thumbnailPathFor gives for this picture. The grid's
    // cell must draw from that same file.
    EXPECT_EQ(rec->Filestore, catalog::thumbnailPathFor(programFolder, path, false));
    EXPECT_TRUE(QFile::exists(rec->Filestore));
    EXPECT_EQ(grid()->imageFile(shown().indexOf(path)), rec->Filestore);
  }

  QString pictures;
  std::unique_ptr<TForm1> form;
};

TEST_F(GridFolderTest, PicturesCopiedInRewrittenRenamedAndRemovedShowWithinASecond) {
  // b, d and f leave gaps, so a c copied in later has to land between b and d.
  for (const char* n : {"b.png", "d.png", "f.png"}) add(QString::fromLatin1(n), 60, 40);
  const QString source = sandbox.mkdir("source");
  // c.png is written in another folder first, so copying it in appears to the grid as a new
  // arrival.
  writeFile(source + "c.png", pictureBytes(test::makePicture(50, 30, Qt::blue), "png"));
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 3);
  // Cell 2 is f, the last of the three.
  click(2);
  ASSERT_EQ(framed(), pictures + "f.png");

  // Copied in: its cell comes at its place, the frame stays on f.
  ASSERT_TRUE(QFile::copy(source + "c.png", pictures + "c.png"));
  // Polls for up to one second before giving up.
  EXPECT_TRUE(waitFor([&] { return shown().contains(pictures + "c.png"); }, kSecond));
  EXPECT_EQ(shown(), QStringList({pictures + "b.png", pictures + "c.png", pictures + "d.png", pictures + "f.png"}));
  EXPECT_EQ(framed(), pictures + "f.png");
  expectCatalogued(pictures + "c.png");
  // Status panel 1 holds the file count.
  EXPECT_EQ(form->JfStatusBar1->panelText(1), "4 Files");

  // Rewritten in place: a new thumbnail; the framed picture is previewed anew.
  const QString thumbnail = record(pictures + "f.png")->Filestore;
  // The new picture is 300×60 instead of 60×40, so both its size and its bytes change.
  writeFile(pictures + "f.png", pictureBytes(test::makePicture(300, 60, Qt::green), "png"));
  // Waits until the catalog's stored size matches the rewritten file, which shows the record was
  // written again.
  EXPECT_TRUE(waitFor([&] { return record(pictures + "f.png")->Filesize == QFileInfo(pictures + "f.png").size(); },
                      kSecond));
  EXPECT_TRUE(waitFor([&] { return form->ImageEnView1->image().size() == QSize(300, 60); }, kSecond));
  // Same thumbnail path, new content. 300×60 brought to width 100 gives 100×20, while the old
  // 60×40 thumbnail stayed 60×40 (non-JPEG pictures keep their size, as the type test shows).
  EXPECT_EQ(QImage(thumbnail).size(), QSize(100, 20));
  EXPECT_EQ(framed(), pictures + "f.png");
  expectCatalogued(pictures + "f.png");

  // Renamed: it moves, and the frame goes with it.
  const QString oldThumbnail = record(pictures + "f.png")->Filestore;
  // Renamed to a.png, it now sorts first, so the wait below watches index 0.
  ASSERT_TRUE(QFile::rename(pictures + "f.png", pictures + "a.png"));
  EXPECT_TRUE(waitFor([&] { return shown().value(0) == pictures + "a.png"; }, kSecond));
  EXPECT_EQ(shown().size(), 4);
  EXPECT_EQ(framed(), pictures + "a.png");
  EXPECT_FALSE(record(pictures + "f.png"));
  EXPECT_FALSE(QFile::exists(oldThumbnail));
  expectCatalogued(pictures + "a.png");

  // Removed: the cell, the record and the thumbnail go; the frame moves on.
  const QString removedThumbnail = record(pictures + "a.png")->Filestore;
  // a.png sits at index 0, so after removal b.png takes its place and the frame must move there.
  ASSERT_TRUE(QFile::remove(pictures + "a.png"));
  EXPECT_TRUE(waitFor([&] { return !shown().contains(pictures + "a.png"); }, kSecond));
  EXPECT_EQ(shown(), QStringList({pictures + "b.png", pictures + "c.png", pictures + "d.png"}));
  EXPECT_FALSE(record(pictures + "a.png"));
  EXPECT_FALSE(QFile::exists(removedThumbnail));
  EXPECT_EQ(framed(), pictures + "b.png");
  // Status panel 3 shows the framed path.
  EXPECT_EQ(form->JfStatusBar1->panelText(3), pictures + "b.png");
  EXPECT_EQ(form->JfStatusBar1->panelText(1), "3 Files");
}

TEST_F(GridFolderTest, AThousandFilesCopiedInOneBurstAllShowInOrder) {
  add("zz-first.png", 30, 20);
  const QString source = sandbox.mkdir("burst");
  // One JPEG encoding is reused for all 1000 files.
  const QByteArray bytes = pictureBytes(test::makePicture(24, 16), "jpg");
  // Four-digit zero padding (IMG_0000 to IMG_0999) makes name order match number order. Compared
  // ignoring case, "zz-first" sorts after every "IMG_" name.
  for (int i = 0; i < 1000; ++i) writeFile(source + QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')), bytes);
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 1);
  // zz-first is framed at index 0; after the burst it is at index 1000 and must still be framed.
  click(0);
  for (int i = 0; i < 1000; ++i) {
    const QString name = QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0'));
    ASSERT_TRUE(QFile::copy(source + name, pictures + name));
  }
  // A long budget: this counts until all 1001 cells exist.
  EXPECT_TRUE(waitFor([&] { return grid()->imageCount() == 1001; }, 120 * kSecond));
  const QStringList files = shown();
  ASSERT_EQ(files.size(), 1001);
  EXPECT_TRUE(std::is_sorted(files.begin(), files.end(), lessIgnoringCase));
  EXPECT_EQ(framed(), pictures + "zz-first.png");
  EXPECT_EQ(form->JfStatusBar1->panelText(1), "1001 Files");
  form->EasyTable1.open();
  // One catalog record per file: 1000 copied plus zz-first.
  EXPECT_EQ(form->EasyTable1.recordCount(), 1001);
  // Step 97 samples indexes 0, 97, …, 970, which is 11 pictures.
  for (int i = 0; i < 1000; i += 97) expectCatalogued(pictures + QString("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
}

TEST_F(GridFolderTest, AShownFolderThatIsRemovedLeavesTheTreeOnItsParent) {
  add("p.png", 30, 20);
  // sub lies inside pics, so its parent in the tree is the pictures folder.
  const QString sub = sandbox.mkdir("pics/sub");
  writeFile(sub + "s.png", pictureBytes(test::makePicture(20, 20), "png"));
  start(sub);
  ASSERT_EQ(shown(), QStringList({sub + "s.png"}));
  ASSERT_TRUE(QDir(sub).removeRecursively());
  // Up to three seconds for the tree to notice the removal and fall back to the parent.
  EXPECT_TRUE(waitFor([&] { return form->JamShellTree1->selectedFolder() == pictures; }, 3 * kSecond));
  EXPECT_TRUE(waitFor([&] { return shown() == QStringList({pictures + "p.png"}); }, kSecond));
  EXPECT_EQ(form->Browser->Shown.folder(), pictures);
}

TEST_F(GridFolderTest, F5ReloadsTheFolderAndAFolderShownAgainKeepsItsFrameAndScroll) {
  // p00 to p79; the padding keeps name order equal to number order.
  for (int i = 0; i < 80; ++i) add(QString("p%1.png").arg(i, 2, 10, QChar('0')), 40, 30);
  const QString other = sandbox.mkdir("other");
  // Written before start, so the window opens at 640×480, too small for 80 cells without
  // scrolling.
  prepareSettings([](settings::SettingsStore& s) {  // a small window: the grid scrolls
    s.writeInteger("TForm1/Left", 0);
    s.writeInteger("TForm1/Top", 0);
    s.writeInteger("TForm1/Width", 640);
    s.writeInteger("TForm1/Height", 480);
  });
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 80);
  grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum() / 2);
  // Lets the scroll take effect before its value is read back.
  QCoreApplication::processEvents();
  const int scroll = grid()->verticalScrollBar()->value();
  ASSERT_GT(scroll, 0);
  // topImage is the first visible cell. Adding columnCount moves down one row and adding 1 moves
  // right one cell; for example, top 20 with 4 columns gives 25.
  const int cell = grid()->topImage(nullptr) + grid()->columnCount() + 1;  // in the second row shown
  ASSERT_LT(cell, 80);
  click(cell);
  const QString picture = framed();

  // F5: a thumbnail lost behind the program's back is built again by the reload.
  const QString lost = record(pictures + "p03.png")->Filestore;
  ASSERT_TRUE(QFile::remove(lost));
  QTest::keyClick(form.get(), Qt::Key_F5);
  // Checked without waiting: the reload must have rebuilt the thumbnail by the time the key event
  // returns.
  EXPECT_TRUE(QFile::exists(lost));
  EXPECT_EQ(grid()->imageCount(), 80);
  EXPECT_TRUE(waitFor([&] { return framed() == picture && grid()->verticalScrollBar()->value() == scroll; }));
  EXPECT_EQ(form->JfStatusBar1->panelText(3), picture);

  // Another folder, then back.
  form->JamShellTree1->selectFolder(other);
  // The other folder is empty.
  ASSERT_EQ(grid()->imageCount(), 0);
  form->JamShellTree1->selectFolder(pictures);
  // Coming back, the same picture must be framed and the scroll position restored.
  EXPECT_TRUE(waitFor([&] { return framed() == picture && grid()->verticalScrollBar()->value() == scroll; }));
  EXPECT_EQ(form->JfStatusBar1->panelText(3), picture);
}

TEST_F(GridFolderTest, EveryPictureTypeReadIsThumbnailed) {
  const QImage pic = test::makePicture(64, 48, QColor(30, 160, 60));
  const struct {
    const char* name;
    QByteArray bytes;
  } files[] = {
      {"a.tiff", pictureBytes(pic, "tiff")}, {"b.jpe", pictureBytes(pic, "jpg")},
      {"c.webp", test::encodeWithQt(pic, "webp", 100)}, {"d.ppm", pictureBytes(pic, "ppm")},
      {"e.pgm", pictureBytes(pic, "pgm")}, {"f.pbm", pictureBytes(pic, "pbm")},
  };
  for (const auto& f : files) writeFile(pictures + f.name, f.bytes);
  // TGA is written through WorkImage and not through Qt.
  image::WorkImage tga;
  tga.setImage(pic);
  ASSERT_TRUE(tga.saveToFile(pictures + "g.tga").ok);
  start(pictures);
  // Six Qt-encoded files plus the TGA.
  ASSERT_EQ(grid()->imageCount(), 7);
  for (const QString& path : shown()) {
    SCOPED_TRACE(path.toStdString());
    expectCatalogued(path);
    // The picture, not a placeholder (JPEG thumbnails are always brought to the thumbnail width).
    EXPECT_EQ(QImage(record(path)->Filestore).size(), path.endsWith(".jpe") ? QSize(100, 75) : QSize(64, 48));
  }
  EXPECT_TRUE(modals.boxes().empty());  // no "File Format Not Supported"
}

TEST_F(GridFolderTest, TransparentPicturesLieOnWhiteInTheirThumbnailAndPreview) {
  QImage pic(200, 100, QImage::Format_ARGB32);
  pic.fill(Qt::transparent);  // transparent black
  // A 20×20 opaque blue square centred in an otherwise transparent 200×100 picture.
  for (int y = 40; y < 60; ++y)
    for (int x = 90; x < 110; ++x) pic.setPixel(x, y, qRgb(0, 0, 255));
  writeFile(pictures + "logo.png", pictureBytes(pic, "png"));
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 1);
  const QImage thumbnail(record(pictures + "logo.png")->Filestore);
  // Halved to 100×50, so the corners come from transparent pixels and (50,25) from the blue
  // square.
  ASSERT_EQ(thumbnail.size(), QSize(100, 50));
  // Light and not black: transparent pixels were laid on white.
  EXPECT_GE(qGray(thumbnail.pixel(0, 0)), 250);
  EXPECT_GE(qGray(thumbnail.pixel(99, 49)), 250);
  EXPECT_GT(qBlue(thumbnail.pixel(50, 25)), 200);
  // The grid paints it so; and the preview lays the picture on white too.
  const QImage painted = grid()->viewport()->grab().toImage();
  const QRect cell = grid()->cellRect(0);
  // A point near the left edge of the first cell must also paint light.
  EXPECT_GE(qGray(painted.pixel(cell.left() + 2, cell.top() + 30)), 250);
  click(0);
  const QImage preview = form->ImageEnView1->grab().toImage();
  const QPoint middle = form->ImageEnView1->contentsRect().center();
  // The left of the preview's contents is transparent in the picture and must show white.
  EXPECT_GE(qGray(preview.pixel(form->ImageEnView1->contentsRect().left() + 3, middle.y())), 250);
  EXPECT_GT(qBlue(preview.pixel(middle)), 200);
}

TEST_F(GridFolderTest, LongNamesAreShortenedInTheMiddleWithinTheirCellsAndShownWholeAsTooltips) {
  QStringList names;
  for (int i = 0; i < 6; ++i) {
    const QString n = QString::number(i);
    // The digit appears twice, so all six names differ while each stays 60 characters long.
    names << "PXL_20230514_18" + n + "233_holiday_at_the_beach_with_family" + n + "960.jpg";
    ASSERT_EQ(names.back().size(), 60);
    writeFile(pictures + names.back(), pictureBytes(test::makePicture(80, 60), "jpg"));
  }
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 6);
  // At least two columns, so neighbouring cells share a row.
  ASSERT_GE(grid()->columnCount(), 2);

  // Uses the same label font and device as the grid, so the computed elision matches what is
  // painted.
  const QFontMetrics metrics(cellLabelFont(), grid()->viewport());
  for (int i = 0; i < 6; ++i) {
    const QRect cell = grid()->cellRect(i);
    const CellLabel label = cellLabel(names[i], metrics, cell, grid()->bottomGap());
    // U+2026 is the horizontal ellipsis. It sits in the middle, since both the start and the end
    // of the name are kept.
    EXPECT_TRUE(label.text.contains(QChar(0x2026))) << label.text.toStdString();
    EXPECT_TRUE(label.text.startsWith("PXL_2023"));
    EXPECT_TRUE(label.text.endsWith("960.jpg"));
    EXPECT_TRUE(cell.contains(label.rect)) << i;
    // Labels of two cells side by side on the same row must not overlap.
    if (i + 1 < 6 && grid()->cellRect(i + 1).top() == cell.top())
      EXPECT_FALSE(label.rect.intersects(cellLabel(names[i + 1], metrics, grid()->cellRect(i + 1), 15).rect));
  }
  // Painted: nothing is written between the cells of a row.
  const QImage painted = grid()->viewport()->grab().toImage();
  const QRect first = grid()->cellRect(0), second = grid()->cellRect(1);
  ASSERT_EQ(first.top(), second.top());
  bool written = false;
  // The bottom 15 pixel rows, between the first and second cells of a row, must be pure white.
  for (int y = first.bottom() - 14; y <= first.bottom(); ++y)
    for (int x = first.right() + 1; x < second.left(); ++x) written = written || painted.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_FALSE(written);
  bool label = false;  // but under the picture there is
  // The same band inside the first cell must have some dark pixel, which is the label text.
  for (int y = first.bottom() - 14; y <= first.bottom(); ++y)
    for (int x = first.left(); x <= first.right(); ++x) label = label || qGray(painted.pixel(x, y)) < 128;
  EXPECT_TRUE(label);

  // The whole name as the cell's tooltip.
  QHelpEvent help(QEvent::ToolTip, grid()->cellRect(1).center(), grid()->viewport()->mapToGlobal(grid()->cellRect(1).center()));
  QCoreApplication::sendEvent(grid()->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), names[1]);
  // Hidden, so the tooltip does not linger over later tests.
  QToolTip::hideText();
}

// Sets both the access and modification times through POSIX utime; a nonzero return fails the
// test.
void setModified(const QString& path, std::time_t when) {
  utimbuf times{when, when};
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

TEST_F(GridFolderTest, EachSortOrderReordersWithoutReloadingAndDeleteTakesTheFramedPicture) {
  // name, bytes (by picture size), last write, EXIF date taken.
  const QImage small = test::makePicture(20, 20), large = test::makePicture(300, 200);
  writeFile(pictures + "IMG_10.jpg", test::jpegWithDateTaken(small, "2020:01:01 10:00:00"));
  writeFile(pictures + "img_2.jpg", test::jpegWithDateTaken(large, "2022:01:01 10:00:00"));
  writeFile(pictures + "IMG_9.jpg", test::jpegWithDateTaken(test::makePicture(120, 90), "2021:01:01 10:00:00"));
  writeFile(pictures + "a.png", pictureBytes(test::makePicture(60, 60), "png"));  // no date taken
  // Modification order is a (base), img_2 (+100), IMG_9 (+200), IMG_10 (+300).
  const std::time_t base = 1'600'000'000;
  setModified(pictures + "IMG_10.jpg", base + 300);
  setModified(pictures + "img_2.jpg", base + 100);
  setModified(pictures + "IMG_9.jpg", base + 200);
  setModified(pictures + "a.png", base);  // 2020-09-13: between the 2020 and 2021 dates taken
  start(pictures);
  ASSERT_EQ(grid()->imageCount(), 4);
  const auto names = [&] {
    QStringList out;
    for (const QString& p : shown()) out << QFileInfo(p).fileName();
    return out;
  };
  // Invoked at once: the four names sorted by their file size on disk.
  const auto bySize = [&] {
    QStringList n = {"IMG_10.jpg", "img_2.jpg", "IMG_9.jpg", "a.png"};
    std::sort(n.begin(), n.end(), [&](const QString& a, const QString& b) {
      return QFileInfo(pictures + a).size() < QFileInfo(pictures + b).size();
    });
    return n;
  }();
  const struct {
    QAction* action;
    bool reversed;
    const char* stored;
    QStringList expected;
  } cases[] = {
      {form->JfMenuItem52, false, "NameNumeric", {"a.png", "img_2.jpg", "IMG_9.jpg", "IMG_10.jpg"}},
      {form->JfMenuItem53, false, "DateTaken", {"IMG_10.jpg", "a.png", "IMG_9.jpg", "img_2.jpg"}},
      {form->JfMenuItem54, false, "Modified", {"a.png", "img_2.jpg", "IMG_9.jpg", "IMG_10.jpg"}},
      {form->JfMenuItem55, false, "Size", bySize},
      {form->JfMenuItem55, true, "Size", {bySize[3], bySize[2], bySize[1], bySize[0]}},
      {form->JfMenuItem51, true, "Name", {"IMG_9.jpg", "img_2.jpg", "IMG_10.jpg", "a.png"}},
      {form->JfMenuItem51, false, "Name", {"a.png", "IMG_10.jpg", "img_2.jpg", "IMG_9.jpg"}},
  };
  // Frames whatever picture the second cell holds; every case below checks that the frame follows
  // it.
  click(1);
  const QString picture = framed();
  // Each case sets the reverse item only when its check differs, then triggers the sort item. The
  // two Size rows differ only in the reverse flag.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    if (form->JfMenuItem56->isChecked() != c.reversed) form->JfMenuItem56->trigger();
    c.action->trigger();
    EXPECT_EQ(names(), c.expected);
    EXPECT_TRUE(c.action->isChecked());
    // The order and its direction are stored in settings as "T" or "F".
    EXPECT_EQ(form->Settings.readString("SortBy", ""), c.stored);
    EXPECT_EQ(form->Settings.readString("SortReversed", ""), c.reversed ? "T" : "F");
    EXPECT_EQ(framed(), picture);  // the frame follows its picture
    // The moved cell still draws the catalogued thumbnail.
    EXPECT_EQ(grid()->imageFile(shown().indexOf(picture)), record(picture)->Filestore);
  }

  // Sorted by date taken, the arrow keys and Delete act on what is framed.
  form->JfMenuItem53->trigger();
  ASSERT_TRUE(form->Browser->Shown.select(pictures + "a.png"));
  // From a, at index 1, Right frames IMG_9.
  QTest::keyClick(grid(), Qt::Key_Right);
  EXPECT_EQ(framed(), pictures + "IMG_9.jpg");
  // Accepts the delete warning with Return.
  modals.answer = [](QWidget* modal) {
    if (auto* warning = qobject_cast<TForm12*>(modal)) {
      QTest::keyClick(warning, Qt::Key_Return);
      return true;
    }
    return false;
  };
  QTest::keyClick(grid(), Qt::Key_Delete);
  EXPECT_FALSE(QFile::exists(pictures + "IMG_9.jpg"));
  EXPECT_TRUE(QFile::exists(pictures + "a.png"));
  EXPECT_EQ(names(), QStringList({"IMG_10.jpg", "a.png", "img_2.jpg"}));
  // img_2 takes IMG_9's old index and the frame.
  EXPECT_EQ(framed(), pictures + "img_2.jpg");

  // The order is kept: the next start shows the folder sorted by date taken.
  form->close();
  form.reset();
  // Rebuilds the process lists, so the next start reads the stored sort order.
  processLists().create();  // a new run
  start(pictures);
  EXPECT_EQ(names(), QStringList({"IMG_10.jpg", "a.png", "img_2.jpg"}));
  EXPECT_TRUE(form->JfMenuItem53->isChecked());
}

}  // namespace
}  // namespace lvx::app
