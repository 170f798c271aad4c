// File > Save and Save As: the writer by extension, the JPEG quality, the
// refresh of the thumbnail, the metadata kept and the failures.

#include "viewer/save_commands.h"

#include "jpeg_fixtures.h"
#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_keys.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"
#include "support/viewer_fakes.h"
#include "viewer/viewer_opening.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace lvx::viewer {
namespace {

using settings::keys::SaveJpegQuality;

// An unreadable or missing file reads as empty bytes, so a check cannot tell a missing file from
// an empty one.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sniffs the first 64 KB of the file, passing the format the name implies along, to learn what was
// actually written.
image::Format formatOnDisk(const QString& path, image::Format byName) {
  const QByteArray head = readAll(path).left(64 * 1024);
  return image::sniff({reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size())}, byName);
}

// Wires SaveCommands to a sandbox, a document, settings, a scripted Save As dialog and recording
// prompts; the refresh callback collects each path whose thumbnail would be refreshed.
struct SaveFixture {
  test::Sandbox sandbox;
  ViewerDocument doc;
  settings::SettingsStore store;
  test::ScriptedSaveAsDialog dialog;
  test::RecordingPrompts prompts;
  QStringList refreshed;
  SaveCommands commands{doc, store, dialog, prompts, [this](const QString& p) { refreshed << p; }};

  // Opens a picture written under `name` (PNG bytes unless the name asks for JPEG).
  QString open(const QString& name, QSize size = {64, 48}) {
    const QImage picture = test::makePicture(size.width(), size.height());
    // Only ".jpg" gets JPEG bytes at quality 95; every other name, ".jpeg" included, gets PNG
    // bytes, so a save to another format changes the sniffed format.
    const bool jpeg = name.endsWith(".jpg", Qt::CaseInsensitive);
    const QString path = sandbox.write(name, jpeg ? *image::jpeg::encode(picture, 95) : test::encodeWithQt(picture, "png"));
    image::WorkImage reader;
    openPicture(doc, reader, path);
    if (doc.picture.isNull()) {  // names without a decoder
      // Sets the file name and picture by hand so Save still has a document to act on.
      doc.ViewFileName = path;
      doc.startWith(picture);
    }
    return path;
  }
};

// Extensions gif, jpg, jpeg, pcx, png, tif, tiff, bmp and tga are written in any case; jpe, dib,
// ico, targa, ppm and a bare name are refused.
TEST(SaveCommand, WritesByTheExtensionIgnoringCaseAndRefreshesTheThumbnail) {
  struct Case {
    const char* name;
    image::Format written;  // Unknown: nothing written
  } cases[] = {
      {"a.gif", image::Format::Gif},   {"b.JPG", image::Format::Jpeg}, {"c.jpeg", image::Format::Jpeg},
      {"d.pcx", image::Format::Pcx},   {"e.PNG", image::Format::Png},  {"f.tif", image::Format::Tiff},
      {"g.tiff", image::Format::Tiff}, {"h.bmp", image::Format::Bmp},  {"i.tga", image::Format::Tga},
      {"j.jpe", image::Format::Unknown}, {"k.dib", image::Format::Unknown}, {"l.ico", image::Format::Unknown},
      {"m.targa", image::Format::Unknown}, {"n.ppm", image::Format::Unknown}, {"noextension", image::Format::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveFixture f;
    const QString path = f.open(c.name);
    // Every source is PNG bytes (or JPEG for .jpg): a write shows as a new format.
    const QByteArray before = readAll(path);
    // change marks the document modified, which Save needs before it writes anything.
    f.doc.change(test::makePicture(64, 48, Qt::blue));
    const bool saved = f.commands.save();
    if (c.written == image::Format::Unknown) {
      // Told, and nothing changes: the picture stays changed for Save As.
      EXPECT_FALSE(saved);
      EXPECT_EQ(readAll(path), before);
      EXPECT_TRUE(f.refreshed.isEmpty());
      // The message names only the file, not its folder.
      EXPECT_EQ(f.prompts.messages, QStringList({cannotSaveMessage(QFileInfo(path).fileName())}));
      EXPECT_TRUE(f.doc.modified);
    } else {
      EXPECT_TRUE(saved);
      EXPECT_FALSE(f.doc.modified);
      EXPECT_TRUE(f.prompts.messages.isEmpty());
      EXPECT_NE(readAll(path), before);
      EXPECT_EQ(formatOnDisk(path, c.written), c.written);
      EXPECT_EQ(f.refreshed, QStringList({path}));
      image::WorkImage check;
      // The file must load back in the format it was written in and keep its 64 x 48 size.
      ASSERT_TRUE(check.loadFromFile(path, c.written));
      EXPECT_EQ(check.image().size(), QSize(64, 48));
    }
    EXPECT_TRUE(f.prompts.errors.isEmpty());
  }
}

// The stored quality 30 is not used by Save; the result matches a quality-80 encode byte for byte.
TEST(SaveCommand, JpegIsAlwaysWrittenAtEighty) {
  SaveFixture f;
  settings::write(f.store, SaveJpegQuality, 30);
  const QString path = f.open("Photo.JPG");
  f.doc.change(test::makePicture(64, 48, Qt::red));
  f.commands.save();
  EXPECT_EQ(readAll(path), *image::jpeg::encode(f.doc.picture, 80));  // no metadata in this file
}

// The document is given the metafile's name by hand and a changed picture; Save refuses the
// extension in either case, and the file keeps its bytes.
TEST(SaveCommand, MetafilesAreNotWrittenAndNotRefreshed) {
  for (const char* name : {"drawing.wmf", "drawing.EMF"}) {
    SaveFixture f;
    const QString path = f.sandbox.write(name, "metafile bytes");
    f.doc.ViewFileName = path;
    f.doc.change(test::makePicture(20, 20));
    EXPECT_FALSE(f.commands.save());
    EXPECT_EQ(readAll(path), "metafile bytes");
    EXPECT_TRUE(f.refreshed.isEmpty());
    EXPECT_EQ(f.prompts.messages,
              QStringList({QStringLiteral("Lumivex cannot save %1 in this format. Use Save As.").arg(name)}));
  }
}

// Even "icon.jpe", which Save cannot write, gives true and no message when nothing changed, since
// no write is tried.
TEST(SaveCommand, AnUnchangedPictureWritesNothing) {
  // Opened and saved without an edit: a JPEG would lose quality for nothing.
  for (const char* name : {"photo.jpg", "drawing.png", "icon.jpe"}) {
    SCOPED_TRACE(name);
    SaveFixture f;
    const QString path = f.open(name);
    const QByteArray before = readAll(path);
    const QDateTime written = QFileInfo(path).lastModified();
    EXPECT_TRUE(f.commands.save());
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
    EXPECT_TRUE(f.refreshed.isEmpty());
    EXPECT_TRUE(f.prompts.messages.isEmpty());
  }
  // Saved once, the picture is what the file holds: a second Save writes nothing.
  SaveFixture f;
  const QString path = f.open("twice.png");
  // saveUndo keeps the first picture so restoreUndo can bring it back after the save.
  f.doc.saveUndo();
  f.doc.change(test::makePicture(64, 48, Qt::green));
  f.commands.save();
  // The first save clears modified, so the second writes and refreshes nothing: one refreshed
  // path.
  f.commands.save();
  EXPECT_EQ(f.refreshed, QStringList({path}));
  // Undo brings back a picture the file no longer holds: Save writes again.
  f.doc.restoreUndo();
  EXPECT_TRUE(f.doc.modified);
}

// Each case sets whether the picture changed and how the save question is answered, then checks
// whether closing may go on, whether the file was written and what was said.
TEST(SaveCommand, ClosingAChangedPictureAsksToSaveIt) {
  struct Case {
    const char* name;
    bool changed;
    IPrompts::Answer answer;
    bool mayClose;
    bool written;
    QStringList messages;
  };
  const Case cases[] = {
      {"unchanged.png", false, IPrompts::Answer::Cancel, true, false, {}},
      {"yes.png", true, IPrompts::Answer::Yes, true, true, {}},
      {"no.png", true, IPrompts::Answer::No, true, false, {}},
      {"cancel.png", true, IPrompts::Answer::Cancel, false, false, {}},
      // Yes on a name Save cannot write: told why, and the picture stays.
      {"yes.ico", true, IPrompts::Answer::Yes, false, false,
       {"Lumivex cannot save yes.ico in this format. Use Save As."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveFixture f;
    const QString path = f.open(c.name);
    const QByteArray before = readAll(path);
    if (c.changed) f.doc.change(test::makePicture(64, 48, Qt::blue));
    f.prompts.answer = c.answer;
    // An unchanged picture closes without a question; Yes saves, No closes without saving, and
    // Cancel or a failed save refuses the close.
    EXPECT_EQ(f.commands.confirmClose(), c.mayClose);
    EXPECT_EQ(f.prompts.questions,
              c.changed ? QStringList({QStringLiteral("Save changes to %1?").arg(c.name)}) : QStringList());
    EXPECT_EQ(readAll(path) != before, c.written);
    EXPECT_EQ(f.refreshed.size(), c.written ? 1 : 0);
    EXPECT_EQ(f.prompts.messages, c.messages);
  }
}

TEST(SaveCommand, AFailedWriteIsReportedAndNothingIsRefreshed) {
  // Three ways a write can fail: the folder gone, the folder read-only, or the file read-only.
  enum class Fault { MissingFolder, ReadOnlyFolder, ReadOnlyFile };
  for (Fault fault : {Fault::MissingFolder, Fault::ReadOnlyFolder, Fault::ReadOnlyFile}) {
    SCOPED_TRACE(static_cast<int>(fault));
    if (fault == Fault::ReadOnlyFolder && ::geteuid() == 0) continue;  // root writes into read-only folders
    SaveFixture f;
    const QString path = f.open("pics/pic.png");
    const QByteArray before = readAll(path);
    f.doc.change(test::makePicture(64, 48, Qt::blue));
    const QString folder = QFileInfo(path).absolutePath();
    if (fault == Fault::ReadOnlyFolder)
      QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    else if (fault == Fault::ReadOnlyFile)
      QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    else
      QDir(folder).removeRecursively();
    f.commands.save();
    // Write permission comes back before the asserts, since a failing ASSERT returns at once and
    // would leave a locked folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(f.prompts.errors.size(), 1);
    // The error text must name the full path that failed.
    EXPECT_TRUE(f.prompts.errors[0].contains(path)) << f.prompts.errors[0].toStdString();
    // Only the removed folder loses the file; the read-only cases keep the old bytes.
    const bool kept = fault != Fault::MissingFolder;
    EXPECT_EQ(readAll(path), kept ? before : QByteArray());
    EXPECT_EQ(QFile::exists(path), kept);
    EXPECT_TRUE(f.refreshed.isEmpty());
    // Hidden files are counted too, so a leftover temporary from the failed write would raise the
    // count.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), kept ? 1 : 0);  // no temporary left
  }
}

TEST(SaveCommand, AWriteThatFailsHalfWayLeavesTheOldFileIntact) {
  SaveFixture f;
  const QString path = f.open("big.png", {600, 400});
  const QByteArray before = readAll(path);
  // Noise does not compress: the new file is far larger than the limit below.
  QImage noise(600, 400, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 7919 + y * 104729) % 251, (x * y) % 241, (x ^ y) % 239));
  f.doc.change(noise);

  // Files may not grow past 64 KB for the moment: the write stops half-way,
  // as on a full disk.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 64 * 1024;
  // With SIGXFSZ ignored, a write past 64 KB fails with an error instead of ending the test
  // process; only the soft limit is lowered.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The old limit and signal handler come back right after the save, before any assert can return
  // early.
  f.commands.save();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(f.prompts.errors.size(), 1);
  // The original bytes survive a write that stopped half-way, and exactly one error is reported.
  EXPECT_EQ(readAll(path), before);
  EXPECT_TRUE(f.refreshed.isEmpty());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList({"big.png"}));
}

// Save As opens in the opened file's folder with its name, offers quality 80 while the setting is
// absent, and stores the quality chosen.
TEST(SaveAsCommand, StartsAtTheOpenedFileAndStoresTheQualityInEffect) {
  SaveFixture f;
  const QString path = f.open("pics/Photo.jpg");
  f.dialog.answer = SaveAsAnswer{f.sandbox.file("pics/copy.jpg"), 55};
  f.commands.saveAs();
  EXPECT_EQ(f.dialog.askedFolder, f.sandbox.file("pics/"));
  EXPECT_EQ(f.dialog.askedName, "Photo.jpg");
  EXPECT_EQ(f.dialog.askedQuality, 80);  // "SaveJpegQuality" absent
  EXPECT_EQ(settings::read(f.store, SaveJpegQuality, -1), 55);
  // The copy holds a quality-55 encode, and the document keeps pointing at the opened file.
  EXPECT_EQ(readAll(f.sandbox.file("pics/copy.jpg")), *image::jpeg::encode(f.doc.picture, 55));
  EXPECT_EQ(f.refreshed, QStringList({f.sandbox.file("pics/copy.jpg")}));
  EXPECT_EQ(f.doc.ViewFileName, path);

  f.dialog.answer.reset();  // cancelled: nothing written, nothing stored
  settings::write(f.store, SaveJpegQuality, 40);
  f.commands.saveAs();
  // The dialog is offered the stored 40, and cancelling leaves it at 40 with no new refresh.
  EXPECT_EQ(f.dialog.askedQuality, 40);
  EXPECT_EQ(settings::read(f.store, SaveJpegQuality), 40);
  EXPECT_EQ(f.refreshed.size(), 1);
}

// Save As writes a BMP copy but does not move the document to it: the next Save writes the opened
// PNG, and the copy's bytes stay as they were.
TEST(SaveAsCommand, ThenSaveWritesToTheOpenedFileNotTheSaveAsTarget) {
  SaveFixture f;
  const QString path = f.open("first.png");
  const QString target = f.sandbox.file("second.bmp");
  f.dialog.answer = SaveAsAnswer{target, 80};
  f.commands.saveAs();
  EXPECT_EQ(formatOnDisk(target, image::Format::Bmp), image::Format::Bmp);
  const QByteArray targetBytes = readAll(target);
  f.doc.change(test::makePicture(64, 48, Qt::green));
  f.commands.save();
  EXPECT_EQ(readAll(target), targetBytes);
  // Refreshes come in order: the Save As target, then the opened file.
  EXPECT_EQ(f.refreshed, QStringList({target, path}));
  image::WorkImage check;
  ASSERT_TRUE(check.loadFromFile(path));
  // Loading without a named format must give back exactly the saved picture.
  EXPECT_EQ(check.image(), f.doc.picture);
}

// The writer follows the chosen name, case ignored: "out.PGM" starts with the binary PGM magic
// "P5".
TEST(SaveAsCommand, FormatFollowsTheChosenNameAndANameWithoutWriterIsExplained) {
  SaveFixture f;
  f.open("a.png");
  f.dialog.answer = SaveAsAnswer{f.sandbox.file("out.PGM"), 80};
  f.commands.saveAs();
  EXPECT_TRUE(readAll(f.sandbox.file("out.PGM")).startsWith("P5"));

  // jpe, an unknown extension and none have no writer: no file appears, the message names the full
  // path, and the chosen quality 70 is still stored.
  for (const char* name : {"out.jpe", "out.xyz", "out"}) {
    SCOPED_TRACE(name);
    f.prompts.messages.clear();
    f.refreshed.clear();
    f.dialog.answer = SaveAsAnswer{f.sandbox.file(name), 70};
    f.commands.saveAs();
    EXPECT_FALSE(QFile::exists(f.sandbox.file(name)));
    EXPECT_EQ(f.prompts.messages, QStringList({noWriterMessage(f.sandbox.file(name))}));
    EXPECT_TRUE(f.refreshed.isEmpty());
    EXPECT_EQ(settings::read(f.store, SaveJpegQuality), 70);
  }
}

// The stored 64 x 48 picture with orientation 6 shows as 48 x 64; the save must write orientation
// 1, pixel sizes 48 x 64, the camera make and the ICC segment unchanged.
TEST(SaveCommand, KeepsExifAndIccWithOrientationSetToNormal) {
  // A camera file turned a quarter: EXIF orientation 6, stored 64 x 48.
  SaveFixture f;
  const QByteArray icc = testing::iccSegment(1, 1, testing::profileBytes(2000, 'c'));
  const QString path = f.sandbox.write(
      "cam.jpg", testing::jpegWith(test::makePicture(64, 48), testing::exifSegment(6, 64, 48) + icc));
  image::WorkImage reader;
  ASSERT_TRUE(openPicture(f.doc, reader, path));
  ASSERT_EQ(f.doc.picture.size(), QSize(48, 64));  // shown upright
  f.doc.modified = true;  // as after an edit
  f.commands.save();

  const QByteArray saved = readAll(path);
  const JpegMetadata kept = jpegMetadataFromBytes(saved);
  ASSERT_EQ(kept.segments.size(), 3u);  // JFIF, EXIF, ICC
  const testing::ReadExif exif(kept.exif());
  EXPECT_EQ(exif.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 48);
  EXPECT_EQ(exif.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 64);
  EXPECT_EQ(exif.text(EXIF_IFD_0, EXIF_TAG_MAKE), "TestCam");
  // The ICC segment must come back byte for byte, third after JFIF and EXIF.
  EXPECT_EQ(kept.segments[2], icc);
  // Opened again it is upright once, not turned a second time.
  ViewerDocument again;
  // Reading the saved file back gives 48 x 64 again, so the pixels were stored upright and
  // orientation 1 adds no turn.
  ASSERT_TRUE(openPicture(again, reader, path));
  EXPECT_EQ(again.picture.size(), QSize(48, 64));
}

// A real orientation-6 file keeps as many segments and the same make after the save, with
// orientation 1 and a header size equal to the upright picture.
TEST(SaveCommand, KeepsTheExifOfARealCameraStyleFile) {
  SaveFixture f;
  const QString source = test::testdataDir() + "jpeg-orientation/hopper_orientation_6.jpg";
  const QString path = f.sandbox.write("hopper.jpg", readAll(source));
  image::WorkImage reader;
  ASSERT_TRUE(openPicture(f.doc, reader, path));
  const QSize upright = f.doc.picture.size();
  const JpegMetadata original = readJpegMetadata(source);
  ASSERT_FALSE(original.exif().isEmpty());
  f.doc.modified = true;  // as after an edit
  f.commands.save();
  const JpegMetadata kept = readJpegMetadata(path);
  ASSERT_EQ(kept.segments.size(), original.segments.size());
  const testing::ReadExif before(original.exif()), after(kept.exif());
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(before.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 6);
  EXPECT_EQ(after.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(after.text(EXIF_IFD_0, EXIF_TAG_MAKE), before.text(EXIF_IFD_0, EXIF_TAG_MAKE));
  const QByteArray saved = readAll(path);
  // readHeader reads the JPEG's own size and orientation from the saved bytes, apart from the EXIF
  // reader.
  const auto header =
      image::jpeg::readHeader({reinterpret_cast<const std::uint8_t*>(saved.constData()), std::size_t(saved.size())});
  ASSERT_TRUE(header);
  EXPECT_EQ(header->orientation, 1);
  EXPECT_EQ(QSize(header->width, header->height), upright);
}

}  // namespace
}  // namespace lvx::viewer
