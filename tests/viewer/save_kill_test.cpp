// Save killed (SIGKILL) at random moments while it writes a large JPEG with
// its metadata: the file is always the old or the new picture, whole, and
// after the next start no temporary file of the save is left beside it.

#include "viewer/save_commands.h"

#include "catalog/catalog_files.h"
#include "platform/image/atomic_file.h"
#include "platform/image/jpeg.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"
#include "support/viewer_fakes.h"
#include "viewer/picture_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx::viewer {
namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A photograph-like picture that does not compress to nothing.
QImage largePicture(int seed) {
  QImage img(2400, 1600, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      row[x] = qRgb((x * 7 + y * 3 + seed * 50) & 0xFF, ((x ^ y) + seed * 90) & 0xFF, (x * y / 97 + seed) & 0xFF);
  }
  return img;
}

// What a save of `picture` writes: deterministic, so a whole file is one of two.
QByteArray savedBytes(const QImage& picture, const JpegMetadata& metadata) {
  return withMetadata(*image::jpeg::encode(picture, 80), metadata, picture);
}

QStringList temporariesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
}

// The run's log, which also tells the test (a byte down a pipe) each time a
// temporary file is about to be made, so that some kills can be aimed at the
// short time the file exists.
class TellingLog : public image::TemporaryLog {
 public:
  TellingLog(const QString& programFolder, int pipe) : log_(programFolder), pipe_(pipe) {}
  void begin(const std::string& path) override {
    log_.begin(path);
    const char made = 'm';
    [[maybe_unused]] const auto n = ::write(pipe_, &made, 1);
  }
  void end(const std::string& path) override { log_.end(path); }

 private:
  catalog::files::RunTemporaryLog log_;
  int pipe_;
};

// The saving program: saves the two pictures in turn, forever, as a user
// pressing Ctrl+S after each edit would; the program folder marks this run.
// It says 'r' down the pipe once it is ready to save.
[[noreturn]] void saveUntilKilled(const QString& programFolder, const QString& path, int pipe) {
  const JpegMetadata metadata = readJpegMetadata(test::fixturesDir() + "/viewer/metadata_64x48_o6.jpg");
  const QImage a = largePicture(1), b = largePicture(2);
  catalog::files::beginSession(programFolder);
  TellingLog log(programFolder, pipe);
  ViewerDocument doc;
  doc.ViewFileName = path;
  doc.metadata = metadata;
  settings::SettingsStore store;
  test::ScriptedSaveAsDialog dialog;
  test::RecordingPrompts prompts;
  SaveCommands save(doc, store, dialog, prompts, {});
  save.setTemporaryLog(&log);
  const char ready = 'r';
  [[maybe_unused]] const auto n = ::write(pipe, &ready, 1);
  for (int i = 0;; ++i) {
    doc.change(i % 2 ? a : b);
    save.save();
  }
}

// The test program runs itself as the saving program (a fresh process: one
// forked from the test, whose pools of threads do not come along, could
// wait for them forever).
constexpr char kChildRole[] = "LVX_SAVE_UNTIL_KILLED";  // "<pipe fd>|<program folder>|<picture>"

[[maybe_unused]] const bool kIsSavingProgram = [] {
  const char* role = std::getenv(kChildRole);
  if (!role) return false;
  const QStringList parts = QString::fromLocal8Bit(role).split(QLatin1Char('|'));
  if (parts.size() != 3) std::_Exit(2);
  saveUntilKilled(parts[1], parts[2], parts[0].toInt());
}();

pid_t startSavingProgram(const QString& programFolder, const QString& path, int pipe) {
  const QByteArray role = QStringLiteral("%1|%2|%3").arg(pipe).arg(programFolder, path).toLocal8Bit();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv(kChildRole, role.constData(), 1);
    ::execl("/proc/self/exe", "lvx_tests_viewer", "--gtest_filter=-*", static_cast<char*>(nullptr));
    std::_Exit(3);
  }
  return child;
}

TEST(KilledSave, FiftyKillsLeaveTheWholeOldOrNewPictureAndTheNextStartLeavesNoTemporaryFile) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  const JpegMetadata metadata = readJpegMetadata(test::fixturesDir() + "/viewer/metadata_64x48_o6.jpg");
  ASSERT_EQ(metadata.segments.size(), 5u);
  const QImage a = largePicture(1), b = largePicture(2);
  const QByteArray bytesA = savedBytes(a, metadata), bytesB = savedBytes(b, metadata);
  ASSERT_NE(bytesA, bytesB);
  const QString path = pictures + "large.jpg";
  ASSERT_TRUE(writePicture(a, path, image::Format::Jpeg, 80, metadata));
  ASSERT_EQ(readAll(path), bytesA);

  // How long one save takes here, and the part of it a temporary file exists.
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(writePicture(b, path, image::Format::Jpeg, 80, metadata));
  const qint64 saveUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
  clock.restart();
  ASSERT_TRUE(image::replaceFile(path, bytesA, /*durable=*/true));
  const qint64 writeUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 100);
  std::mt19937 rng(20270127);
  // Every other kill anywhere within two saves; the others aimed at the
  // write, from the moment the temporary file is about to be made.
  std::uniform_int_distribution<qint64> anywhereUs(0, 2 * saveUs);
  std::uniform_int_distribution<qint64> inWriteUs(0, 2 * writeUs);

  int kills = 0, rounds = 0, leftBeforeStart = 0;
  for (; kills < 50 && rounds < 150; ++rounds) {
    SCOPED_TRACE(rounds);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = startSavingProgram(program, path, pipe[1]);
    ASSERT_GE(child, 0);
    ::close(pipe[1]);
    char said = 0;
    const bool ready = ::read(pipe[0], &said, 1) == 1 && said == 'r';
    EXPECT_TRUE(ready);
    if (ready && rounds % 2 == 0) {
      ::usleep(static_cast<useconds_t>(anywhereUs(rng)));
    } else if (ready && ::read(pipe[0], &said, 1) == 1) {
      ::usleep(static_cast<useconds_t>(inWriteUs(rng)));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    if (WIFSIGNALED(status)) ++kills;

    const QByteArray now = readAll(path);
    EXPECT_TRUE(now == bytesA || now == bytesB) << "a torn picture of " << now.size() << " bytes";
    leftBeforeStart += temporariesIn(pictures).isEmpty() ? 0 : 1;
    // The next start clears what the killed save left.
    catalog::files::beginSession(program);
    EXPECT_EQ(temporariesIn(pictures), QStringList());
  }
  EXPECT_GE(kills, 50);
  // The kills did come while temporary files existed.
  EXPECT_GT(leftBeforeStart, 0);
  RecordProperty("kills", kills);
  RecordProperty("save_ms", static_cast<int>(saveUs / 1000));
  RecordProperty("write_us", static_cast<int>(writeUs));
  RecordProperty("rounds_with_a_temporary_left", leftBeforeStart);
}

}  // namespace
}  // namespace lvx::viewer
