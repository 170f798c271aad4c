// How many changes the catalog stores per commit: the default batch, and a
// walk that keeps all its deletions for one commit at flushBuffers().

#include "catalog/catalog_table.h"

#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lvx::catalog {
namespace {

// What another connection sees in the file.
int recordsOnDisk(const QString& file) {
  sqlite3* db = nullptr;
  int n = -1;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Lumivex", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return n;
}

void fill(CatalogTable& t, int count) {
  for (int i = 0; i < count; ++i) {
    t.append();
    t.edit();
    t.current().Filename = QStringLiteral("/p/%1.jpg").arg(i, 4, 10, QChar('0'));
    ASSERT_TRUE(t.post());
  }
  t.flushBuffers();
}

TEST(CatalogWriteBatch, DeletionsOfALongWalkReachTheFileAtFlushAndTheDefaultReturnsAtClose) {
  test::Sandbox box;
  CatalogTable t;
  t.setDatabase(box.path());
  ASSERT_TRUE(t.open());
  fill(t, 300);

  t.setWriteBatch(CatalogTable::kUntilFlush);
  ASSERT_TRUE(t.first());
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(t.deleteRecord());
  EXPECT_EQ(recordsOnDisk(t.filePath()), 300);  // nothing committed yet
  EXPECT_EQ(t.recordCount(), 100);              // the table sees its own changes
  t.flushBuffers();
  EXPECT_EQ(recordsOnDisk(t.filePath()), 100);
  t.close();

  // Reopened: the default batch commits along the way again.
  ASSERT_TRUE(t.open());
  ASSERT_TRUE(t.first());
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(t.deleteRecord());
  EXPECT_LT(recordsOnDisk(t.filePath()), 100);
  t.close();
  EXPECT_EQ(recordsOnDisk(t.filePath()), 1);
}

}  // namespace
}  // namespace lvx::catalog
