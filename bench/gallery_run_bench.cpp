// A whole gallery run over 500 photographs of 2 megapixels (1600 x 1200 JPEG)
// in a folder tree of five folders: collect, copy keeping the structure,
// collect the copies, write the directory and index pages, make a JPEG
// thumbnail of 100 x 75 of each copy (decoded at a quarter) and write the
// picture pages. The anchor, in the same run over the same tree, is what the
// same work costs with standard tools: `cp -r` of the tree, then one
// `vipsthumbnail -s 100x` (one thread) over every copy. Rounds alternate
// ours and the anchor; figures are medians. Every round writes into a fresh
// folder, removed (untimed) after it.

#include "support/bench_support.h"

#include "gallery/gallery_collector.h"
#include "gallery/gallery_run.h"
#include "platform/file_search.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

using lvx::bench::corpusDir;
using lvx::bench::median;
using lvx::bench::seconds;

using lvx::bench::run;

// The run's windows, silent: the wizard says Ok, nothing is shown.
struct SilentWindows : gallery::IGalleryWizard, IProgressDialog, IPrompts, IDesktop, IMessagePump,
                       gallery::IReplaceQuestion {
  bool execute(const QString&) override { return true; }
  void open(const QString&) override {}
  bool isOpen() const override { return true; }
  void setLabel(const QString&) override {}
  void setMaximum(int) override {}
  void setPosition(int) override {}
  void close() override {}
  void showMessage(const QString& text) override { messages << text; }
  void showError(const QString& text) override { messages << text; }
  bool openUrl(const QUrl&) override { return true; }
  void processEvents() override {}
  bool askReplace(const QString& text) override {
    messages << text;
    return false;
  }
  QStringList messages;
};

// One gallery run of `source` into `output`; wall seconds, < 0 on failure.
double oursOnce(const QString& source, const QString& output, int expectedPictures) {
  MainState state;
  ProcessLists lists;
  lists.create();
  settings::SettingsStore store;
  settings::write(store, settings::keys::HtmlOutputDir, output);
  settings::write(store, settings::keys::HtmlFormat, QStringLiteral("2"));  // the wizard's JPEG
  image::WorkImage work;
  SilentWindows windows;
  FileSearch search(windows);
  gallery::GalleryCollector collector(search, lists);
  gallery::GalleryRun galleryRun(state.gallery, lists, store, work, collector, {windows, windows, windows, windows, windows},
                                 windows);
  const auto t0 = Clock::now();
  galleryRun.JfMenuItem40Click(source);
  const double t = seconds(t0, Clock::now());
  if (!windows.messages.isEmpty() || state.gallery.OpenWhenDone != 1) return -1;
  // Every picture got its page and thumbnail.
  int thumbs = 0;
  QDirIterator it(output, {QStringLiteral("thmb_*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    ++thumbs;
  }
  return thumbs == expectedPictures ? t : -1;
}

// cp -r of the tree, then vipsthumbnail over every copy; wall seconds.
double anchorOnce(const QString& source, const QString& output, const QStringList& relativeFiles) {
  const auto t0 = Clock::now();
  if (!run({"cp", "-r", source.toStdString(), output.toStdString()})) return -1;
  const QString copied = output + QFileInfo(source.chopped(1)).fileName() + QLatin1Char('/');
  std::vector<std::string> args{"vipsthumbnail", "-s", "100x", "-o", "thmb_%s.jpg[Q=75]"};
  for (const QString& f : relativeFiles) args.push_back((copied + f).toStdString());
  if (!run(args)) return -1;
  return seconds(t0, Clock::now());
}

}  // namespace

int main(int, char**) {
  const bool quick = bench::quick();
  const int count = quick ? 20 : 500;
  const int rounds = quick ? 3 : 5;
  const QString corpus = corpusDir() + QStringLiteral("/2mp");
  QStringList pictures;
  for (const QFileInfo& fi : QDir(corpus).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
    pictures << fi.absoluteFilePath();
  if (pictures.size() < count) {
    std::printf("gallery_run: %lld of %d pictures in %s (run bench/make-corpus)\n",
                static_cast<long long>(pictures.size()), count, qPrintable(corpus));
    return 0;
  }
  pictures = pictures.mid(0, count);
  if (QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty()) {
    std::printf("gallery_run: vipsthumbnail not found\n");
    return 0;
  }
  setenv("VIPS_CONCURRENCY", "1", 1);  // one thread, as the run uses

  // The source tree: Photos/ with five folders of count/5 pictures (links to
  // the corpus files: the same bytes, no copy).
  QTemporaryDir tmp;
  const QString source = tmp.filePath(QStringLiteral("Photos")) + QLatin1Char('/');
  QStringList relative;
  for (int i = 0; i < count; ++i) {
    const QString rel = QStringLiteral("day%1/").arg(i * 5 / count) + QFileInfo(pictures[i]).fileName();
    QDir().mkpath(source + rel.section(QLatin1Char('/'), 0, 0));
    if (::link(QFile::encodeName(pictures[i]).constData(), QFile::encodeName(source + rel).constData()) != 0 &&
        !QFile::copy(pictures[i], source + rel)) {
      std::printf("gallery_run: cannot make the source tree in %s\n", qPrintable(tmp.path()));
      return 1;
    }
    relative << rel;
  }
  for (const QString& f : pictures) {  // warm the page cache
    QFile file(f);
    if (file.open(QIODevice::ReadOnly)) (void)file.readAll();
  }

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("gallery_run: %d pictures of 1600 x 1200 in 5 folders, %d rounds, load average %.2f\n", count, rounds,
              load[0]);

  int serial = 0;
  auto fresh = [&] {
    const QString dir = tmp.filePath(QStringLiteral("out%1")).arg(++serial) + QLatin1Char('/');
    QDir().mkpath(dir);
    return dir;
  };
  std::vector<double> ours, anchor;
  for (int r = 0; r < rounds; ++r) {
    for (int m = 0; m < 2; ++m) {
      const bool oursFirst = (r % 2) == 0;
      const bool doOurs = (m == 0) == oursFirst;
      const QString out = fresh();
      const double t = doOurs ? oursOnce(source, out, count) : anchorOnce(source, out, relative);
      QDir(out).removeRecursively();
      if (t < 0) {
        std::printf("gallery_run: %s failed\n", doOurs ? "our run" : "cp -r + vipsthumbnail");
        return 1;
      }
      (doOurs ? ours : anchor).push_back(t);
    }
  }
  auto show = [&](const char* name, const std::vector<double>& v) {
    std::printf("  %-28s %8.2f ms per picture (rounds:", name, median(v) * 1e3 / count);
    for (double t : v) std::printf(" %.2f", t * 1e3 / count);
    std::printf(")\n");
  };
  show("gallery run", ours);
  show("cp -r + vipsthumbnail", anchor);
  bench::printRatio("gallery_run", median(ours), median(anchor), "cp_r_plus_vipsthumbnail");
  return 0;
}
