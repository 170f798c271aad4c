// Thumbnails ▸ Remove Orphans: records of vanished pictures go with their
// thumbnail files; Cancel leaves the rest; the catalog ends flushed and closed.

#include "browser/orphan_removal.h"
#include "support/browser_harness.h"
#include "support/progress_fakes.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace lvx {
namespace {

using test::BrowserHarness;
using test::FakeProgressDialog;

struct OrphanFixture : BrowserHarness {
  OrphanFixture() : dialog(state), removal(state.orphans, table, dialog, pump, prompts, programFolder) {}

  // Catalogues pictures named in order; returns their paths.
  QStringList catalogue(const QStringList& names) {
    QStringList paths;
    for (const QString& n : names) {
      paths << addPicture(n, 40, 30);
      builder.BuildNewThumbNail(paths.last());
    }
    return paths;
  }
  QString thumbOf(const QString& path) { return record(path)->Filestore; }

  // The records as a fresh reader of the file sees them.
  QStringList storedFilenames() const {
    catalog::CatalogTable reader;
    reader.setDatabase(programFolder);
    reader.open();
    QStringList names;
    for (bool ok = reader.first(); ok; ok = reader.next()) names << reader.current().Filename;
    return names;
  }

  FakeProgressDialog dialog;
  OrphanRemoval removal;
};

TEST(RemoveOrphans, WithNoOrphansDeletesNothingAndClosesItsDialog) {
  OrphanFixture f;
  const QStringList paths = f.catalogue({"a.png", "b.png", "c.png"});
  const auto r = f.removal.run();
  EXPECT_EQ(r.examined, 3);
  EXPECT_EQ(r.removed, 0);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(f.storedFilenames(), paths);
  EXPECT_EQ(f.dialog.opens, 1);
  EXPECT_EQ(f.dialog.maximum, 3);
  EXPECT_EQ(f.dialog.positions, QList<int>({0, 1, 2, 0}));
  EXPECT_EQ(f.dialog.label, "");  // emptied at the end
  EXPECT_FALSE(f.dialog.isOpen());
  EXPECT_EQ(f.pump.calls(), 3);
  EXPECT_FALSE(f.table.isOpen());
  EXPECT_TRUE(f.prompts.messages.isEmpty());
}

TEST(RemoveOrphans, TwoConsecutiveOrphansAreBothRemovedWithTheirThumbnails) {
  OrphanFixture f;
  const QStringList p = f.catalogue({"a.png", "b.png", "c.png", "d.png"});
  const QString tb = f.thumbOf(p[1]), tc = f.thumbOf(p[2]);
  QFile::remove(p[1]);
  QFile::remove(p[2]);
  f.table.close();

  const auto r = f.removal.run();

  EXPECT_EQ(r.removed, 2);
  EXPECT_EQ(f.storedFilenames(), QStringList({p[0], p[3]}));
  EXPECT_FALSE(QFileInfo::exists(tb));
  EXPECT_FALSE(QFileInfo::exists(tc));
  EXPECT_TRUE(QFileInfo::exists(f.thumbOf(p[0])));
  EXPECT_TRUE(QFileInfo::exists(f.thumbOf(p[3])));
  // The index stays in place after each deletion; the bar follows the count.
  EXPECT_EQ(f.dialog.positions, QList<int>({0, 0, 0, 1, 0}));
  EXPECT_EQ(f.dialog.maximum, 2);
  EXPECT_EQ(f.state.orphans.CatalogRecordCount, 2);
  EXPECT_FALSE(f.dialog.isOpen());
}

TEST(RemoveOrphans, CancelLeavesTheRestUntouchedAndTheCatalogFlushedAndClosed) {
  OrphanFixture f;
  const QStringList p = f.catalogue({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"});
  QStringList thumbs;
  for (const QString& path : p) {
    thumbs << f.thumbOf(path);
    QFile::remove(path);  // every one an orphan
  }
  f.table.close();
  f.pump.at(2, [&] { f.dialog.cancel(); });

  const auto r = f.removal.run();

  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.removed, 2);
  EXPECT_EQ(f.storedFilenames(), p.mid(2));  // what another reader of the file sees
  for (int i = 0; i < 6; ++i) EXPECT_EQ(QFileInfo::exists(thumbs[i]), i >= 2) << i;
  EXPECT_FALSE(f.table.isOpen());
  EXPECT_EQ(f.dialog.label, "Scanning For Orphans");  // not emptied after a stop
  EXPECT_EQ(f.dialog.closes, 1);                      // by Cancel only
  EXPECT_EQ(f.state.gallery.CopyCancelled, 1);
  EXPECT_EQ(f.state.gallery.BuildCancelled, 1);
  // Told that it stopped, and how far it came.
  EXPECT_TRUE(r.cutShort);
  EXPECT_EQ(f.prompts.messages,
            QStringList({"Remove Orphans stopped before the end of the catalog.\n2 orphaned records were removed."}));
}

TEST(RemoveOrphans, OnlyFilesOfTheThumbnailStoreAreDeleted) {
  OrphanFixture f;
  const QString keep = f.addPicture("keep.png", 20, 20);
  f.table.open();
  int n = 0;
  for (const QString& store : {keep, f.programFolder + "ThumbNails/../../pics/keep.png"}) {
    f.table.append();
    f.table.edit();
    f.table.current().Filename = f.pictures + QStringLiteral("gone%1.png").arg(++n);  // one record per name
    f.table.current().Filestore = store;
    f.table.post();
  }
  f.table.close();

  const auto r = f.removal.run();

  EXPECT_EQ(r.removed, 2);
  EXPECT_TRUE(QFileInfo::exists(keep));
  EXPECT_TRUE(f.storedFilenames().isEmpty());
}

TEST(RemoveOrphans, ACommandClosingTheCatalogMeanwhileEndsTheWalkSafely) {
  OrphanFixture f;
  const QStringList p = f.catalogue({"a.png", "b.png", "c.png", "d.png"});
  QFile::remove(p[3]);
  f.table.close();
  f.pump.at(1, [&] { f.table.close(); });  // as Delete or a thumbnail build would

  const auto r = f.removal.run();

  EXPECT_EQ(r.examined, 1);
  EXPECT_EQ(f.pump.calls(), 1);
  EXPECT_EQ(f.storedFilenames().size(), 4);
  EXPECT_FALSE(f.dialog.isOpen());
  // Not a finished run: the user is told it stopped and what it removed.
  EXPECT_TRUE(r.cutShort);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(f.prompts.messages,
            QStringList({"Remove Orphans stopped before the end of the catalog.\n0 orphaned records were removed."}));
}

TEST(RemoveOrphans, OnlyAPictureTheSystemSaysIsNotThereIsAnOrphan) {
  OrphanFixture f;
  const QString there = f.addPicture("there.png", 20, 20);
  const QString folder = f.pictures + "locked/";
  QDir().mkpath(folder);
  const QString loop = f.pictures + "loop";
  ASSERT_EQ(::symlink("loop", QFile::encodeName(loop).constData()), 0);  // a link to itself
  struct Case {
    QString picture;
    bool orphan;
  };
  std::vector<Case> cases = {
      {f.pictures + "gone.png", true},                   // ENOENT
      {there + "/inside.png", true},                     // ENOTDIR: a file on the way
      {f.pictures + "nofolder/x.png", true},             // ENOENT: the folder is gone too
      {loop + "/x.png", false},                          // ELOOP: nothing can be said
      {f.pictures + QString(300, 'n') + ".png", false},  // ENAMETOOLONG
      {there, false},
  };
  // A folder the user may not read (root reads it all the same).
  if (::geteuid() != 0) {
    cases.push_back({f.addPicture("locked/inside.png", 20, 20), false});
  }
  f.table.open();
  for (const Case& c : cases) {
    f.table.append();
    f.table.edit();
    f.table.current().Filename = c.picture;
    f.table.current().Filestore = f.programFolder + "ThumbNails/none.jpg";
    f.table.post();
  }
  f.table.close();
  if (::geteuid() != 0) ::chmod(QFile::encodeName(folder).constData(), 0);

  const auto r = f.removal.run();
  ::chmod(QFile::encodeName(folder).constData(), 0755);

  QStringList kept;
  for (const Case& c : cases)
    if (!c.orphan) kept << c.picture;
  QStringList stored = f.storedFilenames();
  stored.sort();
  kept.sort();
  EXPECT_EQ(stored, kept);
  EXPECT_EQ(r.removed, 3);
  const int unchecked = static_cast<int>(kept.size()) - 1;  // all but the picture that is there
  EXPECT_EQ(r.unchecked, unchecked);
  EXPECT_FALSE(r.cutShort);
  // One message at the end, with the count and the first picture.
  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_TRUE(f.prompts.messages[0].startsWith(QStringLiteral("%1 pictures could not be checked, so their records were kept:\n")
                                                   .arg(unchecked)))
      << f.prompts.messages[0].toStdString();
  int named = 0;
  for (const QString& k : kept) named += f.prompts.messages[0].contains(k + " (") ? 1 : 0;
  EXPECT_EQ(named, 1) << f.prompts.messages[0].toStdString();
}

TEST(RemoveOrphans, ACatalogThatCannotBeOpenedIsReportedAndNoDialogShown) {
  OrphanFixture f;
  f.table.close();
  QFile file(f.table.filePath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(4096, 'x'));
  file.close();

  f.removal.run();

  EXPECT_EQ(f.prompts.errors.size(), 1);
  EXPECT_EQ(f.dialog.opens, 0);
}

TEST(RemoveOrphans, StartedAgainWhileRunningDoesNothing) {
  OrphanFixture f;
  f.catalogue({"a.png", "b.png"});
  f.table.close();
  OrphanRemoval::Result inner;
  f.pump.at(1, [&] { inner = f.removal.run(); });
  const auto r = f.removal.run();
  EXPECT_EQ(r.examined, 2);
  EXPECT_EQ(inner.examined, 0);
  EXPECT_EQ(f.dialog.opens, 1);
}

}  // namespace
}  // namespace lvx
