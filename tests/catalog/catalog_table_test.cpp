#include "catalog/catalog_table.h"

#include "support/catalog_access.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace lvx::catalog {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs a query on any connection and returns its rows as text.
Rows query(sqlite3* db, const std::string& sql) {
  Rows rows;
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      row.emplace_back(t ? t : "NULL");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

// Counts rows through a second connection: what has reached the file.
int rowsOnDisk(const QString& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  const Rows r = query(db, "SELECT count(*) FROM \"Lumivex\"");
  sqlite3_close(db);
  return r.empty() ? -1 : std::stoi(r[0][0]);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CatalogTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.setDatabase(box.path());
    QString error;
    ASSERT_TRUE(table.createTable(&error)) << error.toStdString();
    ASSERT_TRUE(table.open(&error)) << error.toStdString();
  }

  // Appends and posts one record; returns its identity.
  std::int64_t add(const QString& filename, std::int64_t size = 1000) {
    table.append();
    table.edit();
    table.current().Filename = filename;
    table.current().Filestore = "/prog/ThumbNails" + filename + ".jpg";
    table.current().Filesize = size;
    EXPECT_TRUE(table.post());
    return table.current().id;
  }

  // The table's walk: (Filename, id) in order.
  std::vector<std::pair<QString, std::int64_t>> walk() {
    std::vector<std::pair<QString, std::int64_t>> out;
    for (bool ok = table.first(); ok; ok = table.next()) out.emplace_back(table.current().Filename, table.current().id);
    EXPECT_TRUE(table.eof());
    return out;
  }

  test::Sandbox box;
  CatalogTable table;
};

TEST_F(CatalogTableTest, CreateMakesTheTwelveFieldsAndTheirIndexesAndAnEmptyTable) {
  const Rows columns = query(table.handle(), "PRAGMA table_info(\"Lumivex\")");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Filename", "TEXT"}, {"Filestore", "TEXT"}, {"Keywords", "TEXT"},    {"Spare", "TEXT"},
      {"Filesize", "INTEGER"}, {"Width", "INTEGER"}, {"Height", "INTEGER"}, {"Time", "INTEGER"},
      {"Date", "INTEGER"},   {"Userdescrip", "TEXT"}, {"Userdefine", "TEXT"}, {"id", "INTEGER"},
  };
  ASSERT_EQ(columns.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(columns[i][1], expected[i].first);
    EXPECT_EQ(columns[i][2], expected[i].second);
    EXPECT_EQ(columns[i][5], i + 1 == expected.size() ? "1" : "0");  // "id" alone is the primary key
  }

  // Every other field has an index of its own name; three ignore case. The
  // "id" index is the primary key itself.
  const std::map<std::string, std::string> collations = {
      {"Filename", "NOCASE"}, {"Filestore", "BINARY"}, {"Keywords", "NOCASE"},   {"Spare", "BINARY"},
      {"Filesize", "BINARY"}, {"Width", "BINARY"},     {"Height", "BINARY"},     {"Time", "BINARY"},
      {"Date", "BINARY"},     {"Userdescrip", "BINARY"}, {"Userdefine", "NOCASE"},
  };
  std::map<std::string, std::string> found;
  for (const auto& index : query(table.handle(), "PRAGMA index_list(\"Lumivex\")")) {
    const std::string& name = index[1];
    SCOPED_TRACE(name);
    EXPECT_EQ(index[2], "0");  // nothing is unique
    const Rows keys = query(table.handle(), "PRAGMA index_xinfo(\"" + name + "\")");
    ASSERT_GE(keys.size(), 1u);
    EXPECT_EQ(keys[0][2], name);  // the key column is the field of the same name
    found[name] = keys[0][4];
  }
  EXPECT_EQ(found, collations);
  EXPECT_EQ(query(table.handle(), "SELECT sql FROM sqlite_master WHERE name = 'Lumivex'")[0][0].find(
                "\"id\" INTEGER PRIMARY KEY AUTOINCREMENT") != std::string::npos,
            true);

  EXPECT_EQ(table.recordCount(), 0);
  EXPECT_FALSE(table.first());
  EXPECT_TRUE(table.eof());
}

TEST_F(CatalogTableTest, LocateMatchesExactlyOrIgnoringCase) {
  add("/x/a.jpg");
  add("/x/b.jpg");
  struct Case {
    const char* path;
    bool ignoringCase;
    const char* found;  // null: not found
  } cases[] = {
      {"/x/a.jpg", false, "/x/a.jpg"},
      {"/x/a.jpg", true, "/x/a.jpg"},
      {"/X/A.JPG", false, nullptr},
      {"/X/A.JPG", true, "/x/a.jpg"},
      {"/x/a", true, nullptr},  // never a partial key
      {"/x/a.jpg ", true, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.ignoringCase ? " ignoring case" : " exact"));
    const bool found =
        table.locate(c.path, c.ignoringCase ? LocateOptions::ignoringCase() : LocateOptions::none());
    EXPECT_EQ(found, c.found != nullptr);
    if (found) {
      EXPECT_EQ(table.current().Filename, c.found);
    }
  }
}

TEST_F(CatalogTableTest, DuplicatePathsFindTheFirstInIndexOrder) {
  // Only an imported catalog can hold a path twice: posting never adds a twin.
  std::vector<Record> rows(3);
  rows[0].Filename = "/d/P.jpg";
  rows[1].Filename = "/d/p.jpg";
  rows[2].Filename = "/d/p.jpg";
  QString error;
  ASSERT_TRUE(table.importRows(rows, &error)) << error.toStdString();
  ASSERT_TRUE(table.locate("/d/p.jpg", LocateOptions::none()));
  EXPECT_EQ(table.current().id, 2);
  ASSERT_TRUE(table.locate("/D/P.JPG", LocateOptions::ignoringCase()));
  EXPECT_EQ(table.current().id, 1);
}

// Two copies of the program can both miss a picture and both build it: the
// second post finds the first one's record under the write lock.
TEST_F(CatalogTableTest, AppendingAStoredPathUpdatesItsRecordAndKeepsWhatTheAppendLeavesEmpty) {
  const auto id = add("/x/a.jpg", 10);
  ASSERT_TRUE(table.locate("/x/a.jpg", LocateOptions::none()));
  table.edit();
  table.current().Keywords = "beach";
  table.current().Userdescrip = "Dad's";
  table.current().Width = 640;
  ASSERT_TRUE(table.post());

  table.append();
  table.edit();
  Record& rec = table.current();
  rec.Filename = "/x/a.jpg";
  rec.Filestore = "/prog/ThumbNails/x/Thmb_a.jpg.jpg";
  rec.Filesize = 20;
  rec.Height = 480;
  ASSERT_TRUE(table.post());
  EXPECT_EQ(table.current().id, id);
  EXPECT_EQ(table.recordCount(), 1);
  ASSERT_TRUE(table.locate("/x/a.jpg", LocateOptions::none()));
  const Record stored = table.current();
  EXPECT_EQ(stored.Filestore, "/prog/ThumbNails/x/Thmb_a.jpg.jpg");
  EXPECT_EQ(stored.Filesize, 20);
  EXPECT_EQ(stored.Width, 640);  // kept
  EXPECT_EQ(stored.Height, 480);
  EXPECT_EQ(stored.Keywords, "beach");
  EXPECT_EQ(stored.Userdescrip, "Dad's");

  // A name that differs in letter case is another file with its own record.
  const auto upper = add("/x/A.jpg");
  EXPECT_NE(upper, id);
  EXPECT_EQ(table.recordCount(), 2);

  // A record another copy deleted while it was being edited is stored anew.
  table.flushBuffers();
  ASSERT_TRUE(table.locate("/x/A.jpg", LocateOptions::none()));
  table.edit();
  table.current().Filesize = 77;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(table.filePath()).constData(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 2000);
  table.flushBuffers();  // lets the other connection write
  ASSERT_EQ(sqlite3_exec(other, "DELETE FROM Lumivex WHERE Filename = '/x/A.jpg'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  ASSERT_TRUE(table.post());
  ASSERT_TRUE(table.locate("/x/A.jpg", LocateOptions::none()));
  EXPECT_EQ(table.current().Filesize, 77);
  EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(CatalogTableTest, AppendEditDeleteWalkAndCount) {
  const auto c = add("/c.jpg");
  const auto b = add("/B.jpg");
  const auto a = add("/a.jpg");
  const auto b2 = add("/b.jpg");
  using Walk = std::vector<std::pair<QString, std::int64_t>>;
  EXPECT_EQ(walk(), (Walk{{"/a.jpg", a}, {"/B.jpg", b}, {"/b.jpg", b2}, {"/c.jpg", c}}));
  EXPECT_EQ(table.recordCount(), 4);

  // Every field comes back as written; unwritten integers stay empty.
  ASSERT_TRUE(table.locate("/c.jpg", LocateOptions::none()));
  table.edit();
  Record& rec = table.current();
  rec.Filename = "/0.jpg";  // moves to the front of the order
  rec.Keywords = "k";
  rec.Spare = "s";
  rec.Width = 640;
  rec.Height = 480;
  rec.Time = 0x7BFF;
  rec.Date = 0x5A21;
  rec.Userdescrip = QString::fromUtf8("Brücke");
  rec.Userdefine = "u";
  ASSERT_TRUE(table.post());
  EXPECT_EQ(table.state(), CatalogTable::State::Browse);
  ASSERT_TRUE(table.locate("/0.jpg", LocateOptions::none()));
  const Record back = table.current();
  EXPECT_EQ(back.id, c);
  EXPECT_EQ(back.Filestore, "/prog/ThumbNails/c.jpg.jpg");
  EXPECT_EQ(back.Keywords, "k");
  EXPECT_EQ(back.Spare, "s");
  EXPECT_EQ(back.Filesize, 1000);
  EXPECT_EQ(back.Width, 640);
  EXPECT_EQ(back.Height, 480);
  EXPECT_EQ(back.Time, 0x7BFF);
  EXPECT_EQ(back.Date, 0x5A21);
  EXPECT_EQ(back.Userdescrip, QString::fromUtf8("Brücke"));
  EXPECT_EQ(back.Userdefine, "u");
  ASSERT_TRUE(table.locate("/a.jpg", LocateOptions::none()));
  EXPECT_FALSE(table.current().Width.has_value());
  EXPECT_EQ(walk().front().first, "/0.jpg");

  // Deleting moves to the following record; deleting the last reaches the end.
  ASSERT_TRUE(table.locate("/B.jpg", LocateOptions::none()));
  table.edit();  // the delete command puts the table into edit state first
  ASSERT_TRUE(table.deleteRecord());
  EXPECT_EQ(table.current().id, b2);
  ASSERT_TRUE(table.deleteRecord());
  EXPECT_TRUE(table.eof());
  EXPECT_EQ(table.recordCount(), 2);
  EXPECT_EQ(walk(), (Walk{{"/0.jpg", c}, {"/a.jpg", a}}));

  // Walking while deleting (as orphan removal does) visits every record once.
  add("/e.jpg");
  add("/f.jpg");
  std::vector<QString> seen;
  bool more = table.first();
  while (more) {
    seen.push_back(table.current().Filename);
    if (table.current().Filename != "/a.jpg") {
      ASSERT_TRUE(table.deleteRecord());
      more = !table.eof();
    } else {
      more = table.next();
    }
  }
  EXPECT_EQ(seen, (std::vector<QString>{"/0.jpg", "/a.jpg", "/e.jpg", "/f.jpg"}));
  EXPECT_EQ(walk(), (Walk{{"/a.jpg", a}}));
}

TEST_F(CatalogTableTest, ARecordNeverPostedIsDroppedByTheNextMove) {
  add("/kept.jpg", 5);
  struct Case {
    const char* label;
    bool editExisting;  // else a pending append
    std::function<void(CatalogTable&)> interrupt;
  } cases[] = {
      {"append, locate", false, [](CatalogTable& t) { t.locate("/kept.jpg", LocateOptions::none()); }},
      {"append, first", false, [](CatalogTable& t) { t.first(); }},
      {"append, cancel", false, [](CatalogTable& t) { t.cancel(); }},
      {"append, delete", false, [](CatalogTable& t) { t.deleteRecord(); }},
      {"append, close", false, [](CatalogTable& t) { t.close(); }},
      {"edit, locate", true, [](CatalogTable& t) { t.locate("/other", LocateOptions::none()); }},
      {"edit, first", true, [](CatalogTable& t) { t.first(); }},
      {"edit, close", true, [](CatalogTable& t) { t.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(table.open());
    if (c.editExisting) {
      ASSERT_TRUE(table.locate("/kept.jpg", LocateOptions::none()));
      table.edit();
      EXPECT_EQ(table.state(), CatalogTable::State::Edit);
      table.current().Filesize = 99;
    } else {
      table.append();
      EXPECT_EQ(table.state(), CatalogTable::State::Append);
      table.current().Filename = "/half.jpg";
    }
    c.interrupt(table);
    EXPECT_NE(table.state(), CatalogTable::State::Append);
    EXPECT_NE(table.state(), CatalogTable::State::Edit);
    EXPECT_FALSE(table.post());  // nothing left to store
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_FALSE(table.locate("/half.jpg", LocateOptions::ignoringCase()));
    ASSERT_TRUE(table.locate("/kept.jpg", LocateOptions::none()));
    EXPECT_EQ(table.current().Filesize, 5);
  }

  // A second append drops the first one's record and starts its own.
  table.append();
  table.current().Filename = "/half.jpg";
  table.append();
  table.current().Filename = "/whole.jpg";
  ASSERT_TRUE(table.post());
  EXPECT_FALSE(table.locate("/half.jpg", LocateOptions::ignoringCase()));
  EXPECT_TRUE(table.locate("/whole.jpg", LocateOptions::none()));
  EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(CatalogTableTest, CancelReturnsToTheRecordBeforeTheAppend) {
  add("/a.jpg");
  const auto b = add("/b.jpg");
  add("/c.jpg");
  ASSERT_TRUE(table.locate("/b.jpg", LocateOptions::none()));
  table.append();
  table.current().Filename = "/zzz.jpg";
  table.cancel();
  EXPECT_EQ(table.current().id, b);
  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.current().Filename, "/c.jpg");
}

// Every statement the table runs moves through the "Filename" index: lookups
// and moves seek in it, nothing scans or sorts the table.
TEST_F(CatalogTableTest, EveryLookupAndMoveGoesThroughTheFilenameIndex) {
  for (int i = 0; i < 50; ++i) add(QString("/pics/%1.jpg").arg(i));
  sqlite3* db = table.handle();
  int selects = 0;
  bool sawExact = false;
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
    const std::string sql = sqlite3_sql(st);
    if (sql.rfind("SELECT", 0) != 0 || sql.find("count(*)") != std::string::npos) continue;
    ++selects;
    SCOPED_TRACE(sql);
    std::string plan;
    for (const auto& row : query(db, "EXPLAIN QUERY PLAN " + sql)) plan += row.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX Filename"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    if (sql.find("WHERE") != std::string::npos) {
      EXPECT_NE(plan.find("SEARCH Lumivex USING INDEX Filename"), std::string::npos) << plan;
    }
    if (sql.find("COLLATE BINARY") != std::string::npos) {
      sawExact = true;
      EXPECT_NE(plan.find("SEARCH Lumivex USING INDEX Filename (Filename=?)"), std::string::npos) << plan;
    }
  }
  EXPECT_GE(selects, 4);  // exact, ignoring case, first, next
  EXPECT_TRUE(sawExact);
}

TEST_F(CatalogTableTest, PostsReachTheFileInBatchesAndWhenFlushedOrClosed) {
  const QString file = table.filePath();
  for (int i = 0; i < 63; ++i) add(QString("/b/%1.jpg").arg(i));
  EXPECT_EQ(rowsOnDisk(file), 0);
  EXPECT_EQ(table.recordCount(), 63);  // the table itself sees its pending posts
  add("/b/63.jpg");
  EXPECT_EQ(rowsOnDisk(file), 64);
  add("/b/64.jpg");
  EXPECT_EQ(rowsOnDisk(file), 64);
  table.flushBuffers();
  EXPECT_EQ(rowsOnDisk(file), 65);
  ASSERT_TRUE(table.locate("/b/10.jpg", LocateOptions::none()));
  table.edit();
  table.current().Filesize = 7;
  ASSERT_TRUE(table.post());
  table.close();
  EXPECT_FALSE(table.isOpen());
  EXPECT_EQ(table.state(), CatalogTable::State::Closed);

  CatalogTable reopened;
  reopened.setDatabase(box.path());
  ASSERT_TRUE(reopened.open());
  EXPECT_EQ(reopened.recordCount(), 65);
  ASSERT_TRUE(reopened.locate("/b/10.jpg", LocateOptions::none()));
  EXPECT_EQ(reopened.current().Filesize, 7);
}

TEST_F(CatalogTableTest, AKilledWriterLeavesOnlyWholeCommittedRecords) {
  table.close();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CatalogTable t;
    t.setDatabase(box.path());
    CatalogTableAccess::useManualClock(t);  // only the count commits here
    if (!t.open()) _exit(1);
    for (int i = 0; i < 100; ++i) {
      t.append();
      t.current().Filename = QString("/k/%1.jpg").arg(i);
      t.current().Filestore = "/thumb";
      t.current().Filesize = i;
      t.post();
    }
    t.append();
    t.current().Filename = "/k/half.jpg";
    _exit(0);  // killed: no close, no flush
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ASSERT_TRUE(table.open());
  EXPECT_EQ(query(table.handle(), "PRAGMA integrity_check")[0][0], "ok");
  EXPECT_EQ(table.recordCount(), 64);  // the first batch; the rest was never committed
  EXPECT_EQ(query(table.handle(), "SELECT count(*) FROM Lumivex WHERE Filestore IS NOT '/thumb' OR Filesize IS NULL")
                [0][0],
            "0");
}

TEST_F(CatalogTableTest, PostedRecordsAreCommittedWithinHalfASecond) {
  const auto clock = CatalogTableAccess::useManualClock(table);
  const QString file = table.filePath();
  using namespace std::chrono_literals;

  // By time in post itself: the batch's first record is half a second old.
  add("/t/1.jpg");
  clock->advance(300ms);
  add("/t/2.jpg");
  EXPECT_EQ(rowsOnDisk(file), 0);
  clock->advance(200ms);
  add("/t/3.jpg");
  EXPECT_EQ(rowsOnDisk(file), 3);

  // Between pictures: nothing due yet, unless a long decode comes next.
  add("/t/4.jpg");
  clock->advance(100ms);
  EXPECT_TRUE(table.commitIfDue());
  EXPECT_EQ(rowsOnDisk(file), 3);
  EXPECT_TRUE(table.commitIfDue(/*longWorkAhead=*/true));
  EXPECT_EQ(rowsOnDisk(file), 4);

  // Pictures 100 ms apart: batched as long as the first record allows.
  add("/t/5.jpg");
  for (int i = 0; i < 3; ++i) {
    clock->advance(100ms);
    EXPECT_TRUE(table.commitIfDue());
  }
  EXPECT_EQ(rowsOnDisk(file), 4);
  clock->advance(100ms);
  EXPECT_TRUE(table.commitIfDue());
  EXPECT_EQ(rowsOnDisk(file), 5);
  // Pictures 300 ms apart: a record posted now would wait 600 ms for the
  // call after next, so the next call commits it.
  add("/t/6.jpg");
  clock->advance(300ms);
  EXPECT_TRUE(table.commitIfDue());
  EXPECT_EQ(rowsOnDisk(file), 6);
}

TEST_F(CatalogTableTest, WaitingInTheMessageLoopCommitsTheBatch) {
  // A message box or a dialog run inside a load serves messages: the records
  // posted before it are committed there, whatever the user takes.
  test::ensureQApplication();
  table.close();
  ASSERT_TRUE(table.open());
  add("/m/1.jpg");
  EXPECT_EQ(rowsOnDisk(table.filePath()), 0);
  QEventLoop loop;
  QTimer::singleShot(800, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_EQ(rowsOnDisk(table.filePath()), 1);
}

TEST_F(CatalogTableTest, RecordsAnotherCopyStoresBecomeVisibleWithinHalfASecond) {
  const auto clock = CatalogTableAccess::useManualClock(table);
  add("/s/mine.jpg");
  ASSERT_TRUE(table.flushBuffers());
  EXPECT_FALSE(table.locate("/s/theirs.jpg", LocateOptions::none()));  // a read snapshot starts

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(table.filePath()).constData(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 2000);
  ASSERT_EQ(sqlite3_exec(other, "INSERT INTO Lumivex (Filename, Filestore) VALUES ('/s/theirs.jpg', '/t')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);

  EXPECT_FALSE(table.locate("/s/theirs.jpg", LocateOptions::none()));  // the same snapshot
  clock->advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(table.locate("/s/theirs.jpg", LocateOptions::none()));
}

// next() steps one open select while it can; a move, a write or a renewed
// snapshot makes it seek its place again.
TEST_F(CatalogTableTest, AWalkGoesOnFromTheCursorAfterMovesWritesAndNewSnapshots) {
  const auto clock = CatalogTableAccess::useManualClock(table);
  for (const char* name : {"/w/a.jpg", "/w/c.jpg", "/w/e.jpg", "/w/h.jpg"}) add(name);
  ASSERT_TRUE(table.flushBuffers());
  const auto at = [&] { return table.current().Filename; };

  ASSERT_TRUE(table.first());
  ASSERT_TRUE(table.next());
  EXPECT_EQ(at(), "/w/c.jpg");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(table.filePath()).constData(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 2000);
  ASSERT_EQ(sqlite3_exec(other, "INSERT INTO Lumivex (Filename, Filestore) VALUES ('/w/f.jpg', '/t')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  ASSERT_TRUE(table.next());
  EXPECT_EQ(at(), "/w/e.jpg");  // the snapshot the walk began in
  clock->advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(table.next());
  EXPECT_EQ(at(), "/w/f.jpg");  // a new snapshot: the record another copy stored

  ASSERT_TRUE(table.locate("/w/a.jpg", LocateOptions::none()));
  ASSERT_TRUE(table.next());
  EXPECT_EQ(at(), "/w/c.jpg");  // on from where the cursor was moved to

  ASSERT_TRUE(table.deleteRecord());
  EXPECT_EQ(at(), "/w/e.jpg");
  table.edit();
  table.current().Filename = "/w/g.jpg";  // moves the record past the next one
  ASSERT_TRUE(table.post());
  ASSERT_TRUE(table.next());
  EXPECT_EQ(at(), "/w/h.jpg");
  EXPECT_FALSE(table.next());
  EXPECT_EQ(walk(), (std::vector<std::pair<QString, std::int64_t>>{
                        {"/w/a.jpg", 1}, {"/w/f.jpg", 5}, {"/w/g.jpg", 3}, {"/w/h.jpg", 4}}));
}

TEST_F(CatalogTableTest, AFailedWriteIsReportedAndToldOnce) {
  // Another connection holds the write lock past our wait: busy.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(table.filePath()).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(table.handle(), 50);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    table.append();
    table.current().Filename = "/f/1.jpg";
    EXPECT_FALSE(table.post());
    EXPECT_EQ(table.lastFailure(), CatalogTable::Failure::Busy);
    EXPECT_EQ(table.state(), CatalogTable::State::Append);  // the caller may try again or cancel
    EXPECT_EQ(table.hasNotice(), attempt == 0);
    const QString notice = table.takeNotice();
    if (attempt == 0) {
      EXPECT_TRUE(notice.contains("busy")) << notice.toStdString();
    }
  }
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(table.post());
  EXPECT_EQ(table.lastFailure(), CatalogTable::Failure::None);

  // A write that rolls the transaction back takes the batch with it, and
  // the user hears how many records were lost.
  ASSERT_TRUE(table.flushBuffers());
  ASSERT_EQ(sqlite3_exec(table.handle(),
                         "CREATE TRIGGER refuse BEFORE INSERT ON Lumivex WHEN NEW.Filename = '/f/bad.jpg' "
                         "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  add("/f/2.jpg");
  add("/f/3.jpg");
  table.append();
  table.current().Filename = "/f/bad.jpg";
  EXPECT_FALSE(table.post());
  EXPECT_EQ(table.lastFailure(), CatalogTable::Failure::Storage);
  EXPECT_TRUE(table.lastError().contains("refused")) << table.lastError().toStdString();
  const QString notice = table.takeNotice();
  EXPECT_TRUE(notice.contains("3 records could not be stored")) << notice.toStdString();
  table.cancel();
  EXPECT_EQ(table.recordCount(), 1);
  EXPECT_EQ(rowsOnDisk(table.filePath()), 1);
}

TEST_F(CatalogTableTest, SmallCacheModeIsSetAtOpen) {
  table.close();
  table.setSmallCacheMode(true);
  ASSERT_TRUE(table.open());
  const int small = std::stoi(query(table.handle(), "PRAGMA cache_size")[0][0]);
  table.close();
  table.setSmallCacheMode(false);
  ASSERT_TRUE(table.open());
  const int large = std::stoi(query(table.handle(), "PRAGMA cache_size")[0][0]);
  EXPECT_LT(small, 0);  // in KiB
  EXPECT_LT(large, small);
  EXPECT_EQ(query(table.handle(), "PRAGMA journal_mode")[0][0], "wal");
}

TEST(CatalogTableFile, AFileThatIsNotACatalogIsRefusedAndKept) {
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"garbage", QByteArray(5000, '\x5A')},
      {"a text file", "Filename;Filestore\n/a.jpg;/t.jpg\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::Sandbox box;
    const QString file = box.write("Lumivex.dat", c.bytes);
    CatalogTable t;
    t.setDatabase(box.path());
    EXPECT_TRUE(t.fileExists());
    QString error;
    EXPECT_FALSE(t.open(&error));
    EXPECT_FALSE(t.isOpen());
    EXPECT_TRUE(error.contains("Lumivex.dat")) << error.toStdString();
    EXPECT_EQ(readFile(file), c.bytes);
  }

  // A database of another kind is refused too.
  test::Sandbox box;
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(box.file("Lumivex.dat")).constData(), &db);
  sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  CatalogTable t;
  t.setDatabase(box.path());
  QString error;
  EXPECT_FALSE(t.open(&error));
  EXPECT_TRUE(error.contains("Lumivex")) << error.toStdString();
}

TEST(CatalogTableFile, OpeningWithoutAFileCreatesAnEmptyCatalog) {
  test::Sandbox box;
  CatalogTable t;
  t.setDatabase(box.path());
  EXPECT_FALSE(t.fileExists());
  ASSERT_TRUE(t.open());
  EXPECT_TRUE(t.fileExists());
  EXPECT_EQ(t.recordCount(), 0);
  EXPECT_TRUE(t.open());  // opening an open table does nothing
}

TEST_F(CatalogTableTest, ImportRebuildsTheCatalogWithAllRowsOrNone) {
  add("/old.jpg");
  std::vector<Record> rows(3);
  rows[0].Filename = "/n/1.jpg";
  rows[1].Filename = "/n/2.jpg";
  rows[1].Width = 10;
  rows[2].Filename = "/n/3.jpg";
  QString error;
  ASSERT_TRUE(table.importRows(rows, &error)) << error.toStdString();
  EXPECT_EQ(table.recordCount(), 3);
  EXPECT_FALSE(table.locate("/old.jpg", LocateOptions::none()));
  ASSERT_TRUE(table.locate("/n/2.jpg", LocateOptions::none()));
  EXPECT_EQ(table.current().Width, 10);
  EXPECT_EQ(table.current().id, 2);  // numbered afresh

  // A row the engine refuses undoes the whole import.
  ASSERT_EQ(sqlite3_exec(table.handle(),
                         "CREATE TRIGGER refuse BEFORE INSERT ON Lumivex WHEN NEW.Filename = '/bad' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  rows[1].Filename = "/bad";
  EXPECT_FALSE(table.importRows(rows, &error));
  EXPECT_TRUE(error.contains("refused")) << error.toStdString();
  EXPECT_EQ(table.recordCount(), 3);
  EXPECT_TRUE(table.locate("/n/2.jpg", LocateOptions::none()));
}

}  // namespace
}  // namespace lvx::catalog
