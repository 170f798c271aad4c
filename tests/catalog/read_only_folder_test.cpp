// A program folder that cannot be written: the folder load shows what the
// catalog and its thumbnails hold, makes nothing new, and says so once.

#include "support/browser_harness.h"
#include "support/unprivileged.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx {
namespace {

using test::chmodTree;
using test::runUnprivileged;

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReadOnlyProgramFolder, BrowsesFromTheCatalogThereMakesNothingNewAndTellsOnce) {
  enum class Catalog { Closed, WithItsLog, None };
  for (const Catalog kind : {Catalog::Closed, Catalog::WithItsLog, Catalog::None}) {
    SCOPED_TRACE(static_cast<int>(kind));
    test::Sandbox box;
    const QString program = box.mkdir("prog");
    const QString pictures = box.mkdir("pics");
    image::WorkImage w;
    for (int i = 0; i < 3; ++i) {
      w.setImage(test::makePicture(200, 150, QColor(40 * i, 90, 160)));
      ASSERT_TRUE(w.saveToFile(pictures + QString("p%1.jpg").arg(i)).ok);
    }
    if (kind == Catalog::Closed) {
      test::BrowserHarness h(program);
      h.select(pictures);
      ASSERT_EQ(h.grid.imageCount(), 3);
    } else if (kind == Catalog::WithItsLog) {
      // A run that ended without closing leaves its records in the log.
      const pid_t child = fork();
      if (child == 0) {
        test::BrowserHarness h(program);
        h.select(pictures);
        _exit(h.grid.imageCount() == 3 ? 0 : 1);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ASSERT_TRUE(QFile::exists(program + "Lumivex.dat-wal"));
    }
    // A picture the catalog does not know yet.
    w.setImage(test::makePicture(200, 150));
    ASSERT_TRUE(w.saveToFile(pictures + "p3.jpg").ok);
    const QByteArray catalogBefore = readFile(program + "Lumivex.dat");

    chmodTree(box.path(), 0755, 0644);
    chmodTree(program, 0555, 0444);
    const int shown = kind == Catalog::None ? 0 : 3;
    EXPECT_TRUE(runUnprivileged([&] {
      test::BrowserHarness h(program);
      h.select(pictures);
      EXPECT_EQ(h.grid.imageCount(), shown);
      EXPECT_EQ(h.folderFiles().size(), shown);
      EXPECT_EQ(h.status.panelText(1), "4 Files");
      ASSERT_EQ(h.prompts.errors.size(), 1) << h.prompts.errors.join("\n").toStdString();
      EXPECT_TRUE(h.prompts.errors[0].contains("cannot be written")) << h.prompts.errors[0].toStdString();
      EXPECT_EQ(h.recordCount(), shown);
      // Showing the folder again says nothing more.
      h.select(pictures);
      EXPECT_EQ(h.grid.imageCount(), shown);
      EXPECT_EQ(h.prompts.errors.size(), 1);
      h.table.close();
    }));
    chmodTree(program, 0755, 0644);
    EXPECT_EQ(readFile(program + "Lumivex.dat"), catalogBefore);
    EXPECT_FALSE(QFile::exists(program + "ThumbNails" + pictures + "Thmb_p3.jpg.jpg"));
  }
}

}  // namespace
}  // namespace lvx
