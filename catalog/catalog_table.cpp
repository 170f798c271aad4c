#include "catalog/catalog_table.h"

#include "platform/fs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace lvx::catalog {

namespace {

// Columns in table order; every statement reads and binds them in this order.
constexpr const char* kColumns =
    "\"Filename\", \"Filestore\", \"Keywords\", \"Spare\", \"Filesize\", \"Width\", \"Height\", "
    "\"Time\", \"Date\", \"Userdescrip\", \"Userdefine\", \"id\"";

// NOTE: "id" is the rowid alias, so the table itself is the "id" index; a
// separate index named "id" would only duplicate it.
constexpr const char* kSchema = R"sql(
CREATE TABLE "Lumivex" (
  "Filename" TEXT,
  "Filestore" TEXT,
  "Keywords" TEXT,
  "Spare" TEXT,
  "Filesize" INTEGER,
  "Width" INTEGER,
  "Height" INTEGER,
  "Time" INTEGER,
  "Date" INTEGER,
  "Userdescrip" TEXT,
  "Userdefine" TEXT,
  "id" INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE INDEX "Filename" ON "Lumivex" ("Filename" COLLATE NOCASE);
CREATE INDEX "Filestore" ON "Lumivex" ("Filestore");
CREATE INDEX "Keywords" ON "Lumivex" ("Keywords" COLLATE NOCASE);
CREATE INDEX "Spare" ON "Lumivex" ("Spare");
CREATE INDEX "Filesize" ON "Lumivex" ("Filesize");
CREATE INDEX "Width" ON "Lumivex" ("Width");
CREATE INDEX "Height" ON "Lumivex" ("Height");
CREATE INDEX "Time" ON "Lumivex" ("Time");
CREATE INDEX "Date" ON "Lumivex" ("Date");
CREATE INDEX "Userdescrip" ON "Lumivex" ("Userdescrip");
CREATE INDEX "Userdefine" ON "Lumivex" ("Userdefine" COLLATE NOCASE);
)sql";

// The table's order: "Filename" ignoring case, ties by identity. Every cursor
// move runs through the "Filename" index in this order.
constexpr const char* kOrder = " ORDER BY \"Filename\" COLLATE NOCASE, \"id\" LIMIT 1";

// NOTE: the connection keeps one transaction open between calls: a read
// transaction, renewed as a write transaction by the first post or deletion,
// and committed after kBatchSize of them, on flushBuffers and on close. Reads
// then take no locks of their own (a lookup costs about half as much), a
// folder load of new pictures is not one commit per record, and the table's
// own reads see its pending writes. WAL keeps every commit whole.
constexpr int kBatchSize = 64;
// Page cache: -KiB as PRAGMA cache_size takes it.
constexpr int kSmallCacheKiB = 2048;
constexpr int kLargeCacheKiB = 16384;
constexpr int kBusyTimeoutMs = 3000;

QString sqliteError(sqlite3* db) {
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool exec(sqlite3* db, const char* sql, QString* error = nullptr) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK && error) *error = msg ? QString::fromUtf8(msg) : sqliteError(db);
  sqlite3_free(msg);
  return rc == SQLITE_OK;
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Binds text as UTF-8; the bytes are copied, so the caller's buffer may go.
void bindText(sqlite3_stmt* st, int index, const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  sqlite3_bind_text(st, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

template <typename T>
void bindOptional(sqlite3_stmt* st, int index, const std::optional<T>& value) {
  if (value)
    sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(*value));
  else
    sqlite3_bind_null(st, index);
}

QString columnText(sqlite3_stmt* st, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  if (!text) return QString();
  return QString::fromUtf8(text, sqlite3_column_bytes(st, col));
}

std::optional<std::int64_t> columnInt64(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(st, col);
}

std::optional<int> columnInt(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
  const sqlite3_int64 v = sqlite3_column_int64(st, col);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;  // not a value we wrote
  return static_cast<int>(v);
}

void readRecord(sqlite3_stmt* st, Record* r) {
  r->Filename = columnText(st, 0);
  r->Filestore = columnText(st, 1);
  r->Keywords = columnText(st, 2);
  r->Spare = columnText(st, 3);
  r->Filesize = columnInt64(st, 4);
  r->Width = columnInt(st, 5);
  r->Height = columnInt(st, 6);
  r->Time = columnInt(st, 7);
  r->Date = columnInt(st, 8);
  r->Userdescrip = columnText(st, 9);
  r->Userdefine = columnText(st, 10);
  r->id = sqlite3_column_int64(st, 11);
}

// Binds the eleven stored fields as parameters 1..11 (id is assigned by the
// engine on insert and is parameter 12 of the update).
void bindRecord(sqlite3_stmt* st, const Record& r) {
  bindText(st, 1, r.Filename);
  bindText(st, 2, r.Filestore);
  bindText(st, 3, r.Keywords);
  bindText(st, 4, r.Spare);
  bindOptional(st, 5, r.Filesize);
  bindOptional(st, 6, r.Width);
  bindOptional(st, 7, r.Height);
  bindOptional(st, 8, r.Time);
  bindOptional(st, 9, r.Date);
  bindText(st, 10, r.Userdescrip);
  bindText(st, 11, r.Userdefine);
}

// Resets a statement when it goes out of scope, so no read stays open.
struct StepGuard {
  sqlite3_stmt* st;
  ~StepGuard() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

}  // namespace

// The prepared statements (kept for the table's life) and the cursor's
// private state.
struct CatalogTable::Statements {
  sqlite3_stmt* locateExact = nullptr;
  sqlite3_stmt* locateNoCase = nullptr;
  sqlite3_stmt* first = nullptr;
  sqlite3_stmt* after = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* beginRead = nullptr;
  sqlite3_stmt* beginWrite = nullptr;
  sqlite3_stmt* commit = nullptr;
  bool unsynced = false;  // batches committed since the last checkpoint
  // The number of records, kept while one transaction lasts (orphan removal
  // asks for it after every deletion); other connections' changes can only
  // show in a new transaction.
  int cachedCount = -1;

  // Where the cursor stands in the table's order, as stored (the fields of
  // current() may have been changed by the caller since).
  QString posFilename;
  std::int64_t posId = 0;
  // The cursor before append/edit, restored by cancel.
  Record savedRecord;
  QString savedFilename;
  std::int64_t savedId = 0;
  bool savedEof = true;

  QByteArray key;  // UTF-8 of the path being looked up (bound without copying)

  bool prepare(sqlite3* db, QString* error) {
    const QString select = QStringLiteral("SELECT %1 FROM \"Lumivex\" ").arg(QLatin1String(kColumns));
    const QString order = QLatin1String(kOrder);
    struct {
      sqlite3_stmt** st;
      QString sql;
    } all[] = {
        // The NOCASE term lets the lookup use the "Filename" index; the BINARY
        // term then keeps only exact matches.
        {&locateExact,
         select + "WHERE \"Filename\" = ?1 COLLATE NOCASE AND \"Filename\" = ?1 COLLATE BINARY" + order},
        {&locateNoCase, select + "WHERE \"Filename\" = ?1 COLLATE NOCASE" + order},
        {&first, select + order},
        // The collation on the right-hand side makes this a range of the
        // "Filename" index (on the left it would be a scan from the start).
        {&after, select + "WHERE (\"Filename\", \"id\") > (?1 COLLATE NOCASE, ?2)" + order},
        {&insert,
         "INSERT INTO \"Lumivex\" (\"Filename\", \"Filestore\", \"Keywords\", \"Spare\", \"Filesize\", "
         "\"Width\", \"Height\", \"Time\", \"Date\", \"Userdescrip\", \"Userdefine\") "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"},
        {&update,
         "UPDATE \"Lumivex\" SET \"Filename\" = ?1, \"Filestore\" = ?2, \"Keywords\" = ?3, \"Spare\" = ?4, "
         "\"Filesize\" = ?5, \"Width\" = ?6, \"Height\" = ?7, \"Time\" = ?8, \"Date\" = ?9, "
         "\"Userdescrip\" = ?10, \"Userdefine\" = ?11 WHERE \"id\" = ?12"},
        {&remove, "DELETE FROM \"Lumivex\" WHERE \"id\" = ?1"},
        {&count, "SELECT count(*) FROM \"Lumivex\""},
        {&beginRead, "BEGIN"},
        {&beginWrite, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
    };
    for (auto& s : all) {
      const QByteArray sql = s.sql.toUtf8();
      if (sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, s.st,
                             nullptr) != SQLITE_OK) {
        if (error) *error = sqliteError(db);
        return false;
      }
    }
    return true;
  }

  void finalize() {
    for (sqlite3_stmt** st :
         {&locateExact, &locateNoCase, &first, &after, &insert, &update, &remove, &count, &beginRead, &beginWrite,
          &commit}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
  }

  static bool run(sqlite3_stmt* st) {
    StepGuard guard{st};
    return sqlite3_step(st) == SQLITE_DONE;
  }
  // Before a read: the open transaction, or a new read transaction.
  void beginReading(sqlite3* db) {
    if (sqlite3_get_autocommit(db)) {
      cachedCount = -1;
      run(beginRead);
    }
  }
  // Before a write: a transaction that holds the write lock. A read
  // transaction is ended first, so the write never meets a stale snapshot.
  bool beginWriting(sqlite3* db, int pendingWrites) {
    if (!sqlite3_get_autocommit(db) && pendingWrites == 0) run(commit);
    if (!sqlite3_get_autocommit(db)) return true;
    cachedCount = -1;
    return run(beginWrite);
  }
  // Ends the open transaction; false when its writes could not be committed.
  bool commitOpen(sqlite3* db, int pendingWrites) {
    if (sqlite3_get_autocommit(db)) return true;
    if (!run(commit)) return false;
    if (pendingWrites > 0) unsynced = true;
    return true;
  }
};

CatalogTable::CatalogTable() : stmts_(std::make_unique<Statements>()) {}

CatalogTable::~CatalogTable() { close(); }

void CatalogTable::setDatabase(const QString& folder) {
  folder_ = folder;
  if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

QString CatalogTable::filePath() const { return folder_ + QLatin1String(kFileName); }

bool CatalogTable::fileExists() const { return QFileInfo(filePath()).isFile(); }

bool CatalogTable::isOpen() const { return db_ != nullptr; }

CatalogTable::State CatalogTable::state() const { return db_ ? state_ : State::Closed; }

// ---------------------------------------------------------------------------
// Creating and opening

bool CatalogTable::createTable(QString* error) {
  close();
  const QString target = filePath();
  // Built under a temporary name and renamed into place, so that a crash
  // never leaves a half-made catalog behind.
  const QString temp = target + QStringLiteral(".new");
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(temp + QLatin1String(suffix));

  sqlite3* db = nullptr;
  QString why;
  bool ok = sqlite3_open_v2(nativePath(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  if (!ok) why = sqliteError(db);
  ok = ok && exec(db, "PRAGMA journal_mode=WAL", &why) && exec(db, "BEGIN", &why) && exec(db, kSchema, &why) &&
       exec(db, "COMMIT", &why);
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    ok = false;
    why = QStringLiteral("the new catalog could not be closed");
  }
  if (ok) {
    // A log file left beside the old catalog must not be replayed into the
    // new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(target + QLatin1String(suffix));
    if (std::rename(nativePath(temp).constData(), nativePath(target).constData()) != 0) {
      ok = false;
      why = QStringLiteral("it could not be renamed into place");
    }
  }
  if (!ok) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(temp + QLatin1String(suffix));
    if (error) *error = QStringLiteral("Could not create the catalog %1: %2").arg(target, why);
    return false;
  }
  if (error) error->clear();
  return true;
}

bool CatalogTable::open(QString* error) {
  if (db_) return true;
  if (!fileExists() && !createTable(error)) return false;

  const QString path = filePath();
  sqlite3* db = nullptr;
  QString why;
  bool ok = sqlite3_open_v2(nativePath(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (!ok) why = sqliteError(db);
  if (ok) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The first statement reads the file's header and the table's fields: a
    // file that is not a catalog fails here, before anything is written.
    const QByteArray check = QByteArray("SELECT ") + kColumns + " FROM \"Lumivex\" LIMIT 0";
    const QByteArray cache =
        QByteArray("PRAGMA cache_size=-") + QByteArray::number(smallCache_ ? kSmallCacheKiB : kLargeCacheKiB);
    ok = exec(db, check.constData(), &why) && exec(db, "PRAGMA journal_mode=WAL", &why) &&
         exec(db, "PRAGMA synchronous=NORMAL", &why) && exec(db, cache.constData(), &why) &&
         stmts_->prepare(db, &why);
  }
  if (!ok) {
    stmts_->finalize();
    sqlite3_close(db);
    if (error) *error = QStringLiteral("Could not open the catalog %1: %2").arg(path, why);
    return false;
  }
  db_ = db;
  state_ = State::Browse;
  eof_ = true;
  current_ = Record{};
  stmts_->posFilename.clear();
  stmts_->posId = 0;
  stmts_->cachedCount = -1;
  stmts_->unsynced = false;
  pendingWrites_ = 0;
  if (error) error->clear();
  return true;
}

void CatalogTable::close() {
  if (!db_) return;
  cancel();
  // Closing checkpoints the log itself.
  stmts_->commitOpen(db_, pendingWrites_);
  // Whatever could not be committed is rolled back, never stored half done.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  stmts_->unsynced = false;
  stmts_->finalize();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  state_ = State::Closed;
  eof_ = true;
  current_ = Record{};
  pendingWrites_ = 0;
}

// ---------------------------------------------------------------------------
// Cursor

namespace {

// Runs a one-row select; true with the record read when there is a row.
bool fetch(sqlite3_stmt* st, Record* into) {
  StepGuard guard{st};
  if (sqlite3_step(st) != SQLITE_ROW) return false;
  readRecord(st, into);
  return true;
}

}  // namespace

bool CatalogTable::locate(const QString& path, LocateOptions options) {
  if (!db_) return false;
  cancel();
  Statements& s = *stmts_;
  sqlite3_stmt* st = options.caseInsensitive ? s.locateNoCase : s.locateExact;
  s.beginReading(db_);
  s.key = path.toUtf8();
  sqlite3_bind_text(st, 1, s.key.constData(), static_cast<int>(s.key.size()), SQLITE_STATIC);
  const bool found = fetch(st, &current_);
  eof_ = !found;
  if (found) {
    s.posFilename = current_.Filename;
    s.posId = current_.id;
  } else {
    current_ = Record{};
    s.posFilename.clear();
    s.posId = 0;
  }
  return found;
}

bool CatalogTable::first() {
  if (!db_) return false;
  cancel();
  Statements& s = *stmts_;
  s.beginReading(db_);
  return land(fetch(s.first, &current_));
}

namespace {

// Moves to the record after (filename, id) in the table's order.
bool fetchAfter(sqlite3_stmt* st, const QString& filename, std::int64_t id, Record* into) {
  bindText(st, 1, filename);
  sqlite3_bind_int64(st, 2, id);
  return fetch(st, into);
}

}  // namespace

bool CatalogTable::next() {
  if (!db_) return false;
  cancel();
  if (eof_) return false;
  Statements& s = *stmts_;
  s.beginReading(db_);
  return land(fetchAfter(s.after, s.posFilename, s.posId, &current_));
}

bool CatalogTable::land(bool found) {
  Statements& s = *stmts_;
  eof_ = !found;
  if (found) {
    s.posFilename = current_.Filename;
    s.posId = current_.id;
  } else {
    current_ = Record{};
  }
  return found;
}

int CatalogTable::recordCount() {
  if (!db_) return 0;
  Statements& s = *stmts_;
  s.beginReading(db_);
  if (s.cachedCount >= 0) return s.cachedCount;
  StepGuard guard{s.count};
  if (sqlite3_step(s.count) != SQLITE_ROW) return 0;
  s.cachedCount = sqlite3_column_int(s.count, 0);
  return s.cachedCount;
}

// ---------------------------------------------------------------------------
// Changes

void CatalogTable::append() {
  if (!db_) return;
  cancel();
  Statements& s = *stmts_;
  s.savedRecord = current_;
  s.savedFilename = s.posFilename;
  s.savedId = s.posId;
  s.savedEof = eof_;
  current_ = Record{};
  state_ = State::Append;
}

void CatalogTable::edit() {
  if (!db_ || state_ != State::Browse || eof_) return;
  Statements& s = *stmts_;
  s.savedRecord = current_;
  s.savedFilename = s.posFilename;
  s.savedId = s.posId;
  s.savedEof = eof_;
  state_ = State::Edit;
}

void CatalogTable::cancel() {
  if (!db_ || state_ == State::Browse) return;
  // NOTE: assigning field by field keeps current() the same object, so a
  // caller holding a reference to it still sees the cursor's record.
  Statements& s = *stmts_;
  current_ = s.savedRecord;
  s.posFilename = s.savedFilename;
  s.posId = s.savedId;
  eof_ = s.savedEof;
  state_ = State::Browse;
}

bool CatalogTable::post() {
  if (!db_ || (state_ != State::Append && state_ != State::Edit)) return false;
  Statements& s = *stmts_;
  if (!s.beginWriting(db_, pendingWrites_)) return false;
  sqlite3_stmt* st = state_ == State::Append ? s.insert : s.update;
  bool ok = false;
  {
    StepGuard guard{st};
    bindRecord(st, current_);
    if (state_ == State::Edit) sqlite3_bind_int64(st, 12, s.posId);  // the stored identity, whatever the caller wrote
    ok = sqlite3_step(st) == SQLITE_DONE && (state_ == State::Append || sqlite3_changes(db_) == 1);
  }
  if (!ok) return false;  // still appending or editing; the caller may cancel
  if (state_ == State::Append && s.cachedCount >= 0) ++s.cachedCount;
  current_.id = state_ == State::Append ? sqlite3_last_insert_rowid(db_) : s.posId;
  s.posFilename = current_.Filename;
  s.posId = current_.id;
  eof_ = false;
  state_ = State::Browse;
  if (++pendingWrites_ >= kBatchSize && s.commitOpen(db_, pendingWrites_)) pendingWrites_ = 0;
  return true;
}

bool CatalogTable::deleteRecord() {
  if (!db_) return false;
  if (state_ == State::Append) {  // the record was never stored: drop it
    cancel();
    return false;
  }
  cancel();  // an edit in progress: the stored record is the one deleted
  if (eof_) return false;
  Statements& s = *stmts_;
  if (!s.beginWriting(db_, pendingWrites_)) return false;
  bool ok = false;
  {
    StepGuard guard{s.remove};
    sqlite3_bind_int64(s.remove, 1, s.posId);
    ok = sqlite3_step(s.remove) == SQLITE_DONE && sqlite3_changes(db_) == 1;
  }
  if (!ok) return false;
  if (s.cachedCount > 0) --s.cachedCount;
  // The cursor moves to the record that followed the deleted one.
  const bool found = fetchAfter(s.after, s.posFilename, s.posId, &current_);
  eof_ = !found;
  if (found) {
    s.posFilename = current_.Filename;
    s.posId = current_.id;
  } else {
    current_ = Record{};
  }
  if (++pendingWrites_ >= kBatchSize && s.commitOpen(db_, pendingWrites_)) pendingWrites_ = 0;
  return true;
}

void CatalogTable::flushBuffers() {
  if (!db_) return;
  Statements& s = *stmts_;
  if (!s.commitOpen(db_, pendingWrites_)) return;  // tried again at the next flush
  pendingWrites_ = 0;
  // Commits are not synced one by one (synchronous=NORMAL); a checkpoint
  // syncs the log and copies it into the file.
  if (s.unsynced) {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    s.unsynced = false;
  }
}

bool CatalogTable::importRows(const std::vector<Record>& rows, QString* error) {
  const bool wasOpen = isOpen();
  if (!open(error)) return false;
  cancel();
  flushBuffers();
  Statements& s = *stmts_;
  QString why;
  bool ok = exec(db_, "BEGIN IMMEDIATE", &why) && exec(db_, "DELETE FROM \"Lumivex\"", &why) &&
            exec(db_, "DELETE FROM sqlite_sequence WHERE name = 'Lumivex'", &why);
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    StepGuard guard{s.insert};
    bindRecord(s.insert, rows[i]);
    if (sqlite3_step(s.insert) != SQLITE_DONE) {
      ok = false;
      why = QStringLiteral("row %1: %2").arg(i + 1).arg(sqliteError(db_));
    }
  }
  ok = ok && exec(db_, "COMMIT", &why);
  if (!ok) {
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    if (error) *error = QStringLiteral("Could not import into the catalog: %1").arg(why);
  }
  current_ = Record{};
  eof_ = true;
  s.posFilename.clear();
  s.posId = 0;
  s.cachedCount = -1;
  if (!wasOpen) close();
  if (ok && error) error->clear();
  return ok;
}

// ---------------------------------------------------------------------------
// Thumbnail path rule

}  // namespace lvx::catalog
