// A gallery run and the user's own files: nothing replaced that no gallery
// wrote, the output folder never copied into itself, no freeze on a named
// pipe or a long copy, and every failure said at the end.

#include "gallery_run_fixture.h"

#include "gallery/file_copy.h"
#include "gallery/gallery_manifest.h"
#include "platform/fs.h"
#include "support/fifo_rescue.h"
#include "support/link_checker.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::gallery {
namespace {

using testing::GalleryRunTest;
using testing::jpegBytes;
using testing::pngBytes;
using testing::readAll;

// readAll gives empty bytes when the manifest file is absent, so a folder the run never wrote is
// decoded from empty input.
QSet<QString> manifestOf(const QString& folder) {
  return GalleryManifest::decode(readAll(folder + QLatin1String(kManifestName)));
}

// Hidden temporary files left in `folder` and below.
QStringList leftovers(const QString& folder) {
  QStringList found;
  // The pattern catches dot-named .tmp files at any depth. QDir::Hidden is needed because names
  // starting with a dot are hidden on Unix.
  QDirIterator it(folder, {QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

TEST_F(GalleryRunTest, TheDefaultOutputFolderGetsTheGalleryInPlaceAndTheUsersFilesAreReplacedOnlyWhenAllowed) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/notes.jpg"), jpegBytes(8, 6));
  box.write(QStringLiteral("Trip/sub/b.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/notes.htm"), "the user's notes");
  box.write(QStringLiteral("Trip/Index.htm"), "the user's index");
  // This snapshot is compared after the cancelled run, to prove that answering no leaves the
  // source exactly as it was.
  const QStringList before = filesBelow(source);

  // No output folder stored: the source folder itself. Cancel replaces nothing.
  question.answer = false;
  runGallery();
  // Only the two .htm files are listed, sorted. notes.htm collides with the page for notes.jpg,
  // and Index.htm collides with the directory page. The pictures are not listed because the
  // gallery uses them where they are.
  ASSERT_EQ(question.questions.size(), 1);
  EXPECT_EQ(question.questions[0],
            "2 files in the output folder are not from an earlier gallery and would be replaced.\nIndex.htm\nnotes.htm");
  EXPECT_EQ(filesBelow(source), before);
  // A cancelled run writes no manifest, so the next run still treats the user's files as foreign.
  EXPECT_FALSE(QFile::exists(source + kManifestName));
  EXPECT_EQ(readAll(source + "notes.htm"), "the user's notes");
  EXPECT_EQ(readAll(source + "Index.htm"), "the user's index");
  EXPECT_FALSE(progress.isOpen());
  EXPECT_TRUE(desktop.urls.empty());
  EXPECT_TRUE(prompts.messages.isEmpty());

  // Replace: the gallery is made of the pictures where they are, no copy.
  question.answer = true;
  runGallery();
  EXPECT_EQ(question.questions.size(), 2);
  EXPECT_TRUE(readAll(source + "notes.htm").contains("<IMG SRC=\"notes.jpg\""));
  EXPECT_EQ(readAll(source + "Index.htm").count("<A HREF="), 2);  // the folder's own pictures and sub
  // With the output in the source folder itself, no nested Trip copy appears.
  EXPECT_FALSE(QFile::exists(source + "Trip"));
  EXPECT_EQ(desktop.urls.size(), 1u);

  // A second run asks nothing and nests nothing: every file is the gallery's.
  runGallery();
  // The question count stays at 2: the manifest written by the previous run now claims every
  // existing file.
  EXPECT_EQ(question.questions.size(), 2);
  EXPECT_FALSE(QFile::exists(source + "Trip"));
  EXPECT_EQ(readAll(source + "Index.htm").count("<A HREF="), 2);
  // In place, the source folder's index page is 0.htm rather than Trip0.htm. Its two cells are
  // a.png and notes.jpg.
  EXPECT_EQ(readAll(source + "0.htm").count("<TD "), 2);
  EXPECT_EQ(desktop.urls.size(), 2u);
}

TEST_F(GalleryRunTest, AnOutputFolderInsideTheSourceIsNeverCopiedIntoItself) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/sub/b.png"), pngBytes(4, 3));
  const QString web = source + QStringLiteral("web/");
  outputTo(web);
  runGallery();
  // The second run sees web/ already full of the first run's output. The exact listing below
  // proves web/ was not picked up as source pictures.
  runGallery();
  EXPECT_TRUE(question.questions.isEmpty());
  EXPECT_EQ(filesBelow(web), QStringList({"Index.htm", "Trip/a.htm", "Trip/a.png", "Trip/sub/b.htm", "Trip/sub/b.png",
                                          "Trip/sub/thmbimage/thmb_b.gif", "Trip/thmbimage/thmb_a.gif", "Trip0.htm",
                                          "Tripsub0.htm"}));
}

TEST_F(GalleryRunTest, TheManifestNamesEveryFileTheRunWroteAndALaterForeignFileIsAskedFor) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  settings::write(store, settings::keys::PageBackGroundImage, box.write(QStringLiteral("paper.png"), pngBytes(2, 2)));
  outputTo(output);
  runGallery();
  const QStringList written = filesBelow(output);
  // The set of files written equals the manifest's contents. filesBelow excludes the manifest
  // itself, so it does not name itself.
  EXPECT_EQ(manifestOf(output), QSet<QString>(written.begin(), written.end()));
  EXPECT_TRUE(question.questions.isEmpty());

  // The user puts a page of their own where the next picture's page goes.
  box.write(QStringLiteral("Trip/new.png"), pngBytes(4, 3));
  box.write(QStringLiteral("gallery/Trip/new.htm"), "mine");
  // The user's new.htm is not in the manifest, so only it is asked about. With the fake's default
  // answer the run stops: the user's page stays, new.png is not copied, and the browser is not
  // opened a second time.
  runGallery();
  EXPECT_EQ(question.questions, QStringList({replaceQuestionText({"Trip/new.htm"})}));
  EXPECT_EQ(readAll(output + "Trip/new.htm"), "mine");
  EXPECT_FALSE(QFile::exists(output + "Trip/new.png"));
  EXPECT_EQ(desktop.urls.size(), 1u);
}

TEST_F(GalleryRunTest, ANamedPipeNeitherFreezesTheRunNorPassesUnsaid) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  ASSERT_TRUE(test::makeFifo(source + QStringLiteral("z.jpg")));
  // The rescuer watches the fifo. rescued() turning true is what the assertion below reports as
  // the copy waiting for a writer of the pipe.
  test::FifoRescuer rescuer({source + QStringLiteral("z.jpg")});
  outputTo(output);
  std::size_t browserAtMessage = 99;
  // Captures how many browser opens had happened when the failure message arrived, to check their
  // order.
  prompts.onMessage = [&] { browserAtMessage = desktop.urls.size(); };
  runGallery();
  EXPECT_FALSE(rescuer.rescued()) << "the copy waited for a writer of the pipe";
  EXPECT_EQ(prompts.messages, QStringList({failuresText({"Trip/z.jpg: not a regular file"})}));
  EXPECT_EQ(browserAtMessage, 0u);  // said before the browser opens
  EXPECT_EQ(desktop.urls.size(), 1u);
  EXPECT_TRUE(QFile::exists(output + "Trip/a.htm"));
  EXPECT_FALSE(QFile::exists(output + "Trip/z.jpg"));
}

TEST_F(GalleryRunTest, CancelEndsALongCopyBetweenItsChunks) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  {
    QFile big(source + QStringLiteral("big.jpg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize makes a zero-filled file of three full chunks plus 5 bytes. Its copy therefore takes
    // four chunks, leaving room for a cancel between them.
    ASSERT_TRUE(big.resize(3 * kCopyChunkBytes + 5));
  }
  box.write(QStringLiteral("Trip/c.png"), pngBytes(4, 3));
  outputTo(output);
  int callsAtCancel = 0;
  // pump.next queues the cancel for the run's next message pump. Per the expectations below, that
  // pump falls inside big.jpg's chunked copy. callsAtCancel > 0 proves the cancel actually fired.
  progress.onPosition = [&](const QString& label, int pos) {
    if (label == QLatin1String(kCopyingFiles) && pos == 2)
      pump.next([&] {
        callsAtCancel = pump.calls();
        progress.cancel();
      });
  };
  runGallery();
  // Pressed during the copy of big.jpg: that copy is dropped, nothing follows.
  EXPECT_GT(callsAtCancel, 0);
  // big.jpg is dropped and c.png is never copied. The directory page and index page are still
  // written for what was copied.
  EXPECT_EQ(filesBelow(output), QStringList({"Index.htm", "Trip/a.png", "Trip0.htm"}));
  EXPECT_TRUE(leftovers(output).isEmpty()) << leftovers(output).join(' ').toStdString();
  EXPECT_EQ(state.gallery.OpenWhenDone, 0);
  EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(GalleryRunTest, FailedCopiesAndThumbnailsAreCountedInOneMessage) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  box.write(QStringLiteral("Trip/sub/b.png"), pngBytes(4, 3));
  ASSERT_TRUE(test::makeFifo(source + QStringLiteral("z.jpg")));
  test::FifoRescuer rescuer({source + QStringLiteral("z.jpg")});
  // A file where the thumbnails of sub would go: no thumbnail can be saved there.
  box.write(QStringLiteral("gallery/Trip/sub/thmbimage"), "in the way");
  outputTo(output);
  runGallery();
  ASSERT_EQ(prompts.messages.size(), 1);
  const QStringList lines = prompts.messages[0].split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 3);
  // The count of 2 is one copy failure (the fifo) plus one thumbnail failure. The thumbnail line's
  // reason text comes from the OS, so only its prefix is checked.
  EXPECT_EQ(lines[0], kNotComplete.arg(2));
  EXPECT_EQ(lines[1], "Trip/z.jpg: not a regular file");
  EXPECT_TRUE(lines[2].startsWith("Trip/sub/thmbimage/thmb_b.gif: ")) << lines[2].toStdString();
  EXPECT_EQ(desktop.urls.size(), 1u);
}

TEST_F(GalleryRunTest, LongNamesReachTheGallery) {
  // The name is ASCII, so characters equal bytes: 251 + 4 = 255, the common per-name byte limit.
  // The page name swaps .jpg for .htm and keeps the same length.
  const QString longest = QString(251, QLatin1Char('n')) + QStringLiteral(".jpg");  // 255 bytes
  const QString shorter = QString(241, QLatin1Char('m')) + QStringLiteral(".png");  // 245 bytes
  box.write(QStringLiteral("Trip/") + longest, jpegBytes(80, 60));
  box.write(QStringLiteral("Trip/") + shorter, pngBytes(4, 3));
  outputTo(output);
  runGallery();
  EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
  for (const QString& name : {longest, shorter}) {
    SCOPED_TRACE(name.left(3).toStdString());
    EXPECT_TRUE(QFile::exists(output + "Trip/" + name));
    EXPECT_TRUE(QFile::exists(output + "Trip/" + splitPath(name).name + ".htm"));
    EXPECT_TRUE(readAll(output + "Trip0.htm").contains("<BR>" + name.toUtf8() + "<BR>"));
  }
  const test::LinkReport links = test::checkLinks(output);
  // 3 + 2 * 2 + 2 = 9 links in all, broken down as the trailing comment says.
  EXPECT_EQ(links.links, 3 + 2 * 2 + 2);  // HOME, page 0, Index's entry; two cells; two picture pages
  EXPECT_TRUE(links.broken.isEmpty()) << links.broken.join('\n').toStdString();
  EXPECT_TRUE(leftovers(output).isEmpty());
}

TEST_F(GalleryRunTest, PicturesWhoseNamesAreNotUtf8AreLeftOutAndNamedOnce) {
  box.write(QStringLiteral("Trip/a.png"), pngBytes(4, 3));
  const QByteArray folder = QFile::encodeName(source);
  // The file and folder names are raw bytes that are not valid UTF-8. They are built on the
  // encoded folder path so that those exact bytes reach the file system.
  const QByteArray latin1 = folder + "caf\xE9.png";
  const QByteArray oddFolder = folder + "\xFF\xFE dir/";
  // POSIX calls take the byte paths directly, with no round trip through QString.
  ASSERT_EQ(::mkdir(oddFolder.constData(), 0755), 0);
  for (const QByteArray& path : {latin1, oddFolder + "inside.png"}) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray png = pngBytes(4, 3);
    ASSERT_EQ(::write(fd, png.constData(), static_cast<std::size_t>(png.size())), png.size());
    ::close(fd);
  }
  // decodeName gives the text form of each name, which the expected message is built from.
  const QStringList named = {QFile::decodeName(latin1), QFile::decodeName(oddFolder + "inside.png")};
  const QString text = unreadableNamesText(named);

  // The same source is run twice, once into a separate output and once in place. Each time the
  // message names both pictures exactly once, and only a.png gets a cell.
  for (const QString& out : {output, source}) {
    SCOPED_TRACE(out.toStdString());
    outputTo(out);
    prompts.messages.clear();
    runGallery();
    EXPECT_EQ(prompts.messages, QStringList({text}));
    EXPECT_EQ(readAll(out + (out == source ? "0.htm" : "Trip0.htm")).count("<TD "), 1);
  }
  // Two browser opens: the unreadable names are reported, but neither run is stopped by them.
  EXPECT_EQ(desktop.urls.size(), 2u);
}

TEST_F(GalleryRunTest, CopiesHaveTheirOwnBytesAndNoTemporaryFileRemains) {
  const QByteArray bytes = jpegBytes(40, 30);
  box.write(QStringLiteral("Trip/a.jpg"), bytes);
  const QString copy = box.path() + QStringLiteral("copy.jpg");
  // Called between the chunks of a copy larger than one chunk.
  int calls = 0;
  // A chunk size of 100 forces several chunks. The callback returns true to continue and counts
  // how many times it is called between chunks.
  const CopyResult r = copyReplacing(source + "a.jpg", copy, [&] { return ++calls > 0; }, 100);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(readAll(copy), bytes);
  EXPECT_GE(calls, 1);
  EXPECT_TRUE(leftovers(box.path()).isEmpty());
  // Abandoned half-way: the old file stays.
  box.write(QStringLiteral("copy.jpg"), "old");
  // A callback returning false abandons the copy. The existing target keeps its old bytes and no
  // temporary file is left behind.
  const CopyResult stopped = copyReplacing(source + "a.jpg", copy, [] { return false; }, 100);
  EXPECT_TRUE(stopped.abandoned);
  EXPECT_EQ(readAll(copy), "old");
  EXPECT_TRUE(leftovers(box.path()).isEmpty());
}

}  // namespace
}  // namespace lvx::gallery
