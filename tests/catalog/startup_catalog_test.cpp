// A damaged catalog, noticed at start-up or by the first read or write that
// meets a damaged page: the file is kept aside under a name of its own (never
// over an earlier copy), the user is told once, and a new catalog serves the run.

#include "catalog/catalog_table.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace lvx::catalog {
namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A closed catalog of `count` records in `folder`.
void makeCatalog(const QString& folder, int count) {
  CatalogTable t;
  t.setDatabase(folder);
  ASSERT_TRUE(t.open());
  for (int i = 0; i < count; ++i) {
    t.append();
    t.current().Filename = QString("/r/%1.jpg").arg(i, 5, 10, QChar('0'));
    t.current().Filestore = QString("/prog/ThumbNails/r/Thmb_%1.jpg.jpg").arg(i, 5, 10, QChar('0'));
    t.current().Filesize = i;
    t.current().Userdefine = "u";
    ASSERT_TRUE(t.post());
  }
  t.close();
}

// Overwrites the first page of an index (its root) with bytes that are no
// page at all, as a bad sector or a stray write would.
void overwriteIndexRoot(const QString& catalogFile, const char* index) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(catalogFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  int page = 0, pageSize = 0;
  const std::string sql = std::string("SELECT rootpage FROM sqlite_master WHERE name = '") + index + "'";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    page = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    pageSize = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  ASSERT_GT(page, 1);
  ASSERT_GT(pageSize, 0);
  QFile f(catalogFile);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek(qint64(page - 1) * pageSize));
  ASSERT_EQ(f.write(QByteArray(pageSize, '\xFF')), pageSize);
}

TEST(StartupCatalog, ADamagedCatalogIsKeptAsideAndANewOneStarted) {
  struct Case {
    const char* label;
    std::function<void(test::Sandbox&, const QString& program)> damage;
    const char* reason;
  } cases[] = {
      {"not a database",
       [](test::Sandbox& box, const QString&) {
         box.write("prog/Lumivex.dat", "this is not a database, just bytes.............");
       },
       "file is not a database"},
      {"a damaged header",
       [](test::Sandbox& box, const QString&) {
         box.write("prog/Lumivex.dat", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x7f'));
       },
       "(" /* SQLite's own words */},
      // The one-row check at start reads neither of these pages; SQLite's
      // quick check of a small catalog reads them all.
      {"an index page overwritten",
       [](test::Sandbox&, const QString& program) {
         makeCatalog(program, 400);
         overwriteIndexRoot(program + "Lumivex.dat", "Userdefine");
       },
       "(" /* quick_check's words */},
      {"a folder in its place",
       [](test::Sandbox& box, const QString&) { box.write("prog/Lumivex.dat/some file", "x"); },
       "it is a folder, not a catalog file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::Sandbox box;
    const QString program = box.mkdir("prog");
    c.damage(box, program);
    const QFileInfo before(program + "Lumivex.dat");
    const QByteArray content = before.isFile() ? readFile(before.filePath()) : QByteArray();

    CatalogTable table;
    const QString notice = openCatalogAtStartup(table, program);
    EXPECT_TRUE(notice.contains("could not be read (")) << notice.toStdString();
    EXPECT_TRUE(notice.contains(c.reason)) << notice.toStdString();
    EXPECT_TRUE(notice.contains("It was kept as " + program + "Lumivex.dat.bad and a new catalog was started"))
        << notice.toStdString();
    if (before.isFile()) {
      EXPECT_EQ(readFile(program + "Lumivex.dat.bad"), content);
    } else {
      EXPECT_TRUE(QFileInfo(program + "Lumivex.dat.bad/some file").isFile());
    }
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 0);
    table.close();
    // The next start finds a good catalog and says nothing.
    CatalogTable again;
    EXPECT_EQ(openCatalogAtStartup(again, program), QString());
  }
}

TEST(StartupCatalog, EachDamagedCatalogIsKeptUnderANameOfItsOwn) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString file = program + "Lumivex.dat";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    box.write("prog/Lumivex.dat", "damaged catalog " + QByteArray::number(i));
    CatalogTable table;
    const QString notice = openCatalogAtStartup(table, program);
    const QString kept = i == 0 ? file + ".bad" : file + ".bad." + QString::number(i);
    EXPECT_TRUE(notice.contains("It was kept as " + kept + " and")) << notice.toStdString();
  }
  EXPECT_EQ(readFile(file + ".bad"), "damaged catalog 0");
  EXPECT_EQ(readFile(file + ".bad.1"), "damaged catalog 1");
  EXPECT_EQ(readFile(file + ".bad.2"), "damaged catalog 2");
}

// The check at start-up cannot read every page of a large catalog; the first
// lookup or post that meets a damaged page does the same as the start.
TEST(DamagedCatalog, TheFirstReadOrWriteThatMeetsADamagedPageSetsTheCatalogAside) {
  for (const bool writeFirst : {false, true}) {
    SCOPED_TRACE(writeFirst ? "a post first" : "a lookup first");
    test::Sandbox box;
    const QString program = box.mkdir("prog");
    makeCatalog(program, 400);
    // Every lookup and every insert goes through the "Filename" index.
    overwriteIndexRoot(program + "Lumivex.dat", "Filename");
    const QByteArray damaged = readFile(program + "Lumivex.dat");

    CatalogTable table;
    table.setDatabase(program);
    ASSERT_TRUE(table.open());  // opening reads the table's fields only
    if (writeFirst) {
      table.append();
      table.current().Filename = "/new.jpg";
      table.current().Filestore = "/t.jpg";
      EXPECT_TRUE(table.post());  // stored in the new catalog
    } else {
      EXPECT_FALSE(table.locate("/r/00005.jpg", LocateOptions::none()));
    }
    const QString notice = table.takeNotice();
    EXPECT_TRUE(notice.contains("The catalog " + program + "Lumivex.dat is damaged (")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("It was kept as " + program + "Lumivex.dat.bad and a new catalog was started"))
        << notice.toStdString();
    EXPECT_EQ(readFile(program + "Lumivex.dat.bad"), damaged);

    EXPECT_EQ(table.recordCount(), writeFirst ? 1 : 0);
    EXPECT_EQ(table.locate("/new.jpg", LocateOptions::none()), writeFirst);
    table.append();
    table.current().Filename = "/later.jpg";
    EXPECT_TRUE(table.post());
    EXPECT_FALSE(table.hasNotice());  // told once
    table.close();
    CatalogTable reopened;
    reopened.setDatabase(program);
    ASSERT_TRUE(reopened.open());
    EXPECT_TRUE(reopened.locate("/later.jpg", LocateOptions::none()));
  }
}

}  // namespace
}  // namespace lvx::catalog
