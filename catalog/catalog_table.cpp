#include "catalog/catalog_table.h"

#include "catalog/catalog_files.h"
#include "platform/fs.h"
#include "platform/keep_aside.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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
constexpr const char* kOrder = " ORDER BY \"Filename\" COLLATE NOCASE, \"id\"";

// NOTE: the connection keeps one transaction open between calls: a read
// transaction, or a write transaction opened by the first post or deletion of
// a batch and committed after kBatchSize writes, after kCommitInterval (see
// commitIfDue and the commit timer), on flushBuffers and on close. Reads then
// take no locks of their own (a lookup costs about half as much), a folder
// load of new pictures is not one commit per record, and the table's own
// reads see its pending writes. WAL keeps every commit whole. A read snapshot
// is renewed once it is kCommitInterval old, so records other copies of the
// program store become visible and their checkpoints are not held back.
// Page cache: -KiB as PRAGMA cache_size takes it.
constexpr int kSmallCacheKiB = 2048;
constexpr int kLargeCacheKiB = 16384;

QString sqliteError(sqlite3* db) {
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Runs SQL text; the result code is left in `rc` when asked for.
bool exec(sqlite3* db, const char* sql, QString* error = nullptr, int* rc = nullptr) {
  char* msg = nullptr;
  const int result = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (result != SQLITE_OK && error) *error = msg ? QString::fromUtf8(msg) : sqliteError(db);
  if (rc) *rc = result;
  sqlite3_free(msg);
  return result == SQLITE_OK;
}

// A path as an SQLite URI ("file:" + the path with '%', '?' and '#' escaped).
QByteArray uriOf(const QString& path, const char* query) {
  QByteArray uri = "file:";
  for (const char c : QFile::encodeName(path)) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    } else {
      uri += c;
    }
  }
  return uri + '?' + query;
}

bool writable(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

int primary(int rc) { return rc & 0xFF; }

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
  // The same select as `after`, kept stepping by next() while nothing was
  // written and the snapshot lasts: one step per record instead of a seek.
  sqlite3_stmt* walk = nullptr;
  bool walking = false;
  std::int64_t walkId = 0;  // the record it stepped to last (a write ends the walk: the id suffices)
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* merge = nullptr;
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

  sqlite3_stmt** all[13] = {&locateExact, &locateNoCase, &first,  &after,     &walk,       &insert, &update,
                            &merge,       &remove,       &count,  &beginRead, &beginWrite, &commit};

  bool prepare(sqlite3* db, QString* error) {
    const QString select = QStringLiteral("SELECT %1 FROM \"Lumivex\" ").arg(QLatin1String(kColumns));
    const QString walkOrder = QLatin1String(kOrder);  // next() steps on through it
    const QString order = walkOrder + " LIMIT 1";
    // The collation on the right-hand side makes this a range of the
    // "Filename" index (on the left it would be a scan from the start).
    const QString afterCursor = select + "WHERE (\"Filename\", \"id\") > (?1 COLLATE NOCASE, ?2)";
    const QString sql[] = {
        // The NOCASE term lets the lookup use the "Filename" index; the BINARY
        // term then keeps only exact matches.
        select + "WHERE \"Filename\" = ?1 COLLATE NOCASE AND \"Filename\" = ?1 COLLATE BINARY" + order,
        select + "WHERE \"Filename\" = ?1 COLLATE NOCASE" + order,
        select + order,
        afterCursor + order,
        afterCursor + walkOrder,
        "INSERT INTO \"Lumivex\" (\"Filename\", \"Filestore\", \"Keywords\", \"Spare\", \"Filesize\", "
        "\"Width\", \"Height\", \"Time\", \"Date\", \"Userdescrip\", \"Userdefine\") "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
        "UPDATE \"Lumivex\" SET \"Filename\" = ?1, \"Filestore\" = ?2, \"Keywords\" = ?3, \"Spare\" = ?4, "
        "\"Filesize\" = ?5, \"Width\" = ?6, \"Height\" = ?7, \"Time\" = ?8, \"Date\" = ?9, "
        "\"Userdescrip\" = ?10, \"Userdefine\" = ?11 WHERE \"id\" = ?12",
        // An appended record meeting a stored twin: what it leaves empty keeps
        // the stored value (keywords and descriptions above all).
        "UPDATE \"Lumivex\" SET \"Filestore\" = coalesce(nullif(?2, ''), \"Filestore\"), "
        "\"Keywords\" = coalesce(nullif(?3, ''), \"Keywords\"), \"Spare\" = coalesce(nullif(?4, ''), \"Spare\"), "
        "\"Filesize\" = coalesce(?5, \"Filesize\"), \"Width\" = coalesce(?6, \"Width\"), "
        "\"Height\" = coalesce(?7, \"Height\"), \"Time\" = coalesce(?8, \"Time\"), \"Date\" = coalesce(?9, \"Date\"), "
        "\"Userdescrip\" = coalesce(nullif(?10, ''), \"Userdescrip\"), "
        "\"Userdefine\" = coalesce(nullif(?11, ''), \"Userdefine\") WHERE \"id\" = ?12",
        "DELETE FROM \"Lumivex\" WHERE \"id\" = ?1",
        "SELECT count(*) FROM \"Lumivex\"",
        "BEGIN",
        "BEGIN IMMEDIATE",
        "COMMIT",
    };
    for (std::size_t i = 0; i < std::size(all); ++i) {
      const QByteArray text = sql[i].toUtf8();
      if (sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                             all[i], nullptr) != SQLITE_OK) {
        if (error) *error = sqliteError(db);
        return false;
      }
    }
    return true;
  }

  // Ends the walk, releasing what it reads (before a write, a commit or a
  // new snapshot).
  void endWalk() {
    if (!walking) return;
    sqlite3_reset(walk);
    sqlite3_clear_bindings(walk);
    walking = false;
  }

  void finalize() {
    walking = false;
    for (sqlite3_stmt** st : all) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
  }

  void resetPosition() {
    posFilename.clear();
    posId = 0;
    cachedCount = -1;
  }
};

// Ends an old transaction while the program waits in its message loop (a
// message box, a dialog run inside a load), so no record waits there
// uncommitted and no other copy of the program waits for the write lock.
struct CatalogTable::Timer {
  QTimer timer;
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
// Failures and notices

namespace {

// Notices told once per table (0: told every time).
enum : unsigned {
  kEveryTime = 0,
  kOnceBusy = 1u << 0,
  kOnceReadOnlyFolder = 1u << 1,
  kOnceNotWritable = 1u << 2,
  kOnceStorage = 1u << 3,
  kOnceUnreplaceable = 1u << 4,
};

unsigned onceKeyFor(CatalogTable::Failure kind) {
  switch (kind) {
    case CatalogTable::Failure::Busy: return kOnceBusy;
    case CatalogTable::Failure::ReadOnly: return kOnceNotWritable;
    case CatalogTable::Failure::Damaged: return kEveryTime;
    default: return kOnceStorage;
  }
}

QString recordsText(int n) {
  return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n);
}

}  // namespace

void CatalogTable::fail(int rc, const QString& what) {
  const QString text = db_ ? sqliteError(db_) : QString::fromUtf8(sqlite3_errstr(rc));
  lastError_ = what.isEmpty() ? text : QStringLiteral("%1: %2").arg(what, text);
  switch (primary(rc)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: lastFailure_ = Failure::Busy; break;
    case SQLITE_READONLY: lastFailure_ = Failure::ReadOnly; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      lastFailure_ = Failure::Damaged;
      damaged_ = true;
      damage_ = text;
      break;
    default: lastFailure_ = Failure::Storage; break;
  }
}

void CatalogTable::notice(unsigned onceKey, const QString& text) {
  if (onceKey != kEveryTime) {
    if (toldKinds_ & onceKey) return;
    toldKinds_ |= onceKey;
  }
  notices_.append(text);
}

QString CatalogTable::takeNotice() {
  const QString text = notices_.join(QStringLiteral("\n\n"));
  notices_.clear();
  return text;
}

// ---------------------------------------------------------------------------
// Creating and opening

bool CatalogTable::createTable(QString* error) {
  close();
  const QString target = filePath();
  const auto failWith = [&](const QString& why) {
    if (error) *error = QStringLiteral("Could not create the catalog %1: %2").arg(target, why);
    return false;
  };
  const files::CreationLock lock(folder_);
  if (!lock.held()) return failWith(lock.error());
  struct stat st {};
  if (::lstat(QFile::encodeName(target).constData(), &st) == 0) {
    if (error) error->clear();
    return true;  // made by another copy of the program meanwhile, or there all along
  }
  // Nobody else creates a catalog now. A log left beside a catalog that is
  // gone must not be replayed into the new one, and a half-built catalog of
  // a killed run is ours to clear.
  const QString temp = files::creationTempPath(target);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(target + QLatin1String(suffix));
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(temp + QLatin1String(suffix));

  sqlite3* db = nullptr;
  QString why;
  bool ok = sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  if (!ok) why = sqliteError(db);
  ok = ok && exec(db, "PRAGMA journal_mode=WAL", &why) && exec(db, "BEGIN", &why) && exec(db, kSchema, &why) &&
       exec(db, "COMMIT", &why);
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    ok = false;
    why = QStringLiteral("the new catalog could not be closed");
  }
  if (ok && !renameNoReplace(temp, target)) {
    ok = false;
    why = QStringLiteral("it could not be moved into place: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  if (!ok) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(temp + QLatin1String(suffix));
    return failWith(why);
  }
  if (error) error->clear();
  return true;
}

bool CatalogTable::open(QString* error) {
  if (db_) return true;
  const QString path = filePath();
  const auto refuse = [&](const QString& why) {
    lastFailure_ = Failure::Storage;
    lastError_ = QStringLiteral("Could not open the catalog %1: %2").arg(path, why);
    if (error) *error = lastError_;
    return false;
  };
  struct stat st {};
  const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return refuse(QStringLiteral("it is a folder, not a catalog file"));
  if (exists && !S_ISREG(st.st_mode)) return refuse(QStringLiteral("it is not a regular file"));

  readOnly_ = !writable(folder_) || (exists && !writable(path));
  QString createError;
  if (!readOnly_ && !exists && !createTable(&createError)) {
    lastFailure_ = Failure::Storage;
    lastError_ = createError;
    if (error) *error = createError;
    return false;
  }
  if (!openConnection(error)) return false;
  if (error) error->clear();
  return true;
}

bool CatalogTable::openConnection(QString* error) {
  const QString path = filePath();
  const QByteArray check = QByteArray("SELECT ") + kColumns + " FROM \"Lumivex\" LIMIT 0";
  const QByteArray cache =
      QByteArray("PRAGMA cache_size=-") + QByteArray::number(smallCache_ ? kSmallCacheKiB : kLargeCacheKiB);
  QString why;
  int rc = SQLITE_OK;
  sqlite3* db = nullptr;
  enum class Mode { Write, Read, Memory };
  const auto attempt = [&](const QByteArray& name, int flags, Mode mode) {
    stmts_->finalize();
    sqlite3_close(db);
    db = nullptr;
    rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      why = sqliteError(db);
      return false;
    }
    sqlite3_busy_timeout(db, static_cast<int>(kBusyTimeout.count()));
    if (mode == Mode::Memory && !exec(db, kSchema, &why, &rc)) return false;
    // The first statement reads the file's header and the table's fields: a
    // file that is not a catalog fails here, before anything is written.
    if (!exec(db, check.constData(), &why, &rc)) return false;
    if (mode == Mode::Write && !(exec(db, "PRAGMA journal_mode=WAL", &why, &rc) &&
                                 exec(db, "PRAGMA synchronous=NORMAL", &why, &rc)))
      return false;
    return exec(db, cache.constData(), &why, &rc) && stmts_->prepare(db, &why);
  };

  bool ok = false;
  const bool exists = QFileInfo::exists(path);
  if (!readOnly_) {
    ok = attempt(QFile::encodeName(path), SQLITE_OPEN_READWRITE, Mode::Write);
    // Switching to WAL or reading the log needs write access, which a file
    // or folder we may not write refuses: then we read what is there.
    if (!ok && (primary(rc) == SQLITE_READONLY ||
                ((primary(rc) == SQLITE_CANTOPEN || primary(rc) == SQLITE_PERM) && exists &&
                 (!writable(folder_) || !writable(path)))))
      readOnly_ = true;
  }
  if (readOnly_) {
    if (exists) {
      // Read-only, with the log when it can be used; otherwise the file as
      // it stands (nobody can be writing it: nobody can write here).
      ok = attempt(uriOf(path, "mode=ro"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, Mode::Read) ||
           attempt(uriOf(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, Mode::Read);
    } else {
      // No catalog and no way to make one: an empty one in memory.
      ok = attempt(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Mode::Memory);
    }
  }
  if (!ok) {
    stmts_->finalize();
    sqlite3_close(db);
    readOnly_ = false;
    fail(rc, QString());
    damaged_ = false;  // a damaged file is set aside at start-up, not here
    lastError_ = QStringLiteral("Could not open the catalog %1: %2").arg(path, why);
    if (error) *error = lastError_;
    return false;
  }
  db_ = db;
  fileId_ = readOnly_ && !exists ? files::FileId{} : files::fileIdOf(path);
  lastIdentityCheck_ = now();
  state_ = State::Browse;
  eof_ = true;
  current_ = Record{};
  stmts_->resetPosition();
  stmts_->unsynced = false;
  pendingWrites_ = 0;
  lastFailure_ = Failure::None;
  lastError_.clear();
  if (readOnly_)
    notice(kOnceReadOnlyFolder,
           QStringLiteral("%1 cannot be written.\nPictures are shown from the catalog and the thumbnails already "
                          "there; no new thumbnails are made.")
               .arg(writable(folder_) ? QStringLiteral("The catalog ") + path
                                      : QStringLiteral("The program folder ") + folder_));
  return true;
}

void CatalogTable::closeConnection() {
  if (timer_) timer_->timer.stop();
  stmts_->finalize();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  state_ = State::Closed;
  eof_ = true;
  current_ = Record{};
  stmts_->resetPosition();
  stmts_->unsynced = false;
  pendingWrites_ = 0;
  writeBatch_ = 0;
}

void CatalogTable::close() {
  if (!db_) return;
  cancel();
  // Closing checkpoints the log itself.
  commitOpen();
  // Whatever could not be committed is rolled back, never stored half done.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  closeConnection();
}

// ---------------------------------------------------------------------------
// Damage, replacement and transactions

bool CatalogTable::recoverFromDamage() {
  damaged_ = false;
  if (!db_) return false;
  const QString path = filePath();
  const QString why = damage_;
  if (readOnly_ || setAsideFailed_) {
    notice(kOnceUnreplaceable,
           QStringLiteral("The catalog %1 is damaged (%2) and cannot be replaced here.").arg(path, why));
    return false;
  }
  // An edit in progress is stored anew, as an appended record, in the new
  // catalog: its identity belonged to the old one.
  const State was = state_;
  const Record pending = current_;
  closeConnection();
  QString kept, error;
  {
    const files::CreationLock lock(folder_);
    if (lock.held())
      kept = files::setAsideCatalog(path, fileId_, &error);
    else
      error = lock.error();
  }
  if (!kept.isEmpty()) {
    notice(kEveryTime, QStringLiteral("The catalog %1 is damaged (%2).\nIt was kept as %3 and a new catalog "
                                      "was started.")
                           .arg(path, why, kept));
  } else if (!error.isEmpty()) {
    setAsideFailed_ = true;
    notice(kOnceUnreplaceable,
           QStringLiteral("The catalog %1 is damaged (%2) and could not be set aside: %3").arg(path, why, error));
  }
  QString openError;
  if (!open(&openError)) {
    lastError_ = openError;
    return false;
  }
  if (was == State::Append || was == State::Edit) {
    current_ = pending;
    current_.id = 0;
    state_ = State::Append;
  }
  return !setAsideFailed_;
}

void CatalogTable::prepareRead() {
  const Clock::time_point t = now();  // one reading of the clock per lookup
  followReplacedFile(t);
  if (db_) beginReading(t);
}

void CatalogTable::followReplacedFile(Clock::time_point t) {
  if (!db_ || !fileId_.valid() || pendingWrites_ > 0 || state_ != State::Browse) return;
  if (t - lastIdentityCheck_ < kCommitInterval) return;
  lastIdentityCheck_ = t;
  if (files::fileIdOf(filePath()) == fileId_) return;
  // Another copy of the program set the file aside (or it was deleted): go on
  // with the catalog that stands there now.
  stmts_->endWalk();
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  closeConnection();
  open();
}

CatalogTable::Clock::time_point CatalogTable::now() const {
  if (clock_) return clock_();
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);  // the steady clock's time base
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                       std::chrono::nanoseconds(t.tv_nsec)));
}

void CatalogTable::armTimer() {
  if (!timer_) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    timer_ = std::make_unique<Timer>();
    timer_->timer.setSingleShot(true);
    QObject::connect(&timer_->timer, &QTimer::timeout, &timer_->timer, [this] { onTimer(); });
  }
  if (!timer_->timer.isActive()) timer_->timer.start(kCommitInterval);
}

void CatalogTable::onTimer() {
  if (!db_ || sqlite3_get_autocommit(db_)) return;
  const auto age = now() - (pendingWrites_ > 0 ? batchStart_ : txnStart_);
  if (age >= kCommitInterval)
    commitOpen();
  else
    timer_->timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(kCommitInterval - age) +
                        std::chrono::milliseconds(1));
}

void CatalogTable::beginReading(Clock::time_point t) {
  if (!sqlite3_get_autocommit(db_)) {
    // A write batch sees everything (it holds the write lock); a read
    // snapshot is renewed once it is old.
    if (pendingWrites_ > 0 || t - txnStart_ < kCommitInterval) return;
    commitOpen();
  }
  stmts_->endWalk();
  StepGuard guard{stmts_->beginRead};
  if (sqlite3_step(stmts_->beginRead) != SQLITE_DONE) return;  // then each statement reads on its own
  stmts_->cachedCount = -1;
  txnStart_ = t;
  armTimer();
}

bool CatalogTable::beginWriting() {
  stmts_->endWalk();
  // A read transaction is ended first, so the write never meets a stale
  // snapshot (and the lookup under the write lock sees every record).
  if (!sqlite3_get_autocommit(db_) && pendingWrites_ == 0) commitOpen();
  if (!sqlite3_get_autocommit(db_)) return true;
  // The busy handler waits (kBusyTimeout) for another copy's batch.
  int rc = SQLITE_OK;
  {
    StepGuard guard{stmts_->beginWrite};
    rc = sqlite3_step(stmts_->beginWrite);
  }
  if (rc != SQLITE_DONE) {
    fail(rc, QString());
    return false;
  }
  stmts_->cachedCount = -1;
  txnStart_ = batchStart_ = now();
  armTimer();
  return true;
}

bool CatalogTable::commitOpen() {
  if (!db_) return true;
  stmts_->endWalk();
  const int writes = pendingWrites_;
  if (sqlite3_get_autocommit(db_)) {
    pendingWrites_ = 0;
    return true;
  }
  int rc = SQLITE_OK;
  {
    StepGuard guard{stmts_->commit};
    rc = sqlite3_step(stmts_->commit);
  }
  if (rc == SQLITE_DONE) {
    if (writes > 0) stmts_->unsynced = true;
    pendingWrites_ = 0;
    return true;
  }
  fail(rc, QString());
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  pendingWrites_ = 0;
  stmts_->cachedCount = -1;
  if (writes == 0) return true;  // only a read snapshot ended
  if (!damaged_)
    notice(onceKeyFor(lastFailure_),
           QStringLiteral("%1 could not be stored in the catalog %2: %3\nTheir thumbnails will be made again when "
                          "their folders are shown.")
               .arg(recordsText(writes), filePath(), lastError_));
  return false;
}

void CatalogTable::setWriteBatch(int writes) { writeBatch_ = writes > 0 ? writes : 0; }

bool CatalogTable::afterWrite() {
  ++pendingWrites_;
  if (pendingWrites_ >= (writeBatch_ > 0 ? writeBatch_ : kBatchSize) || now() - batchStart_ >= kCommitInterval) return commitOpen();
  return true;
}

bool CatalogTable::commitIfDue(bool longWorkAhead) {
  if (!db_) return true;
  const Clock::time_point t = now();
  // How far apart the calls come: the longest of the last few gaps, so one
  // quick step (a picture already catalogued) does not hide the slow ones.
  if (lastDueCall_ != Clock::time_point{}) {
    recentGaps_[gapIndex_] = std::min<Clock::duration>(t - lastDueCall_, kCommitInterval);
    gapIndex_ = (gapIndex_ + 1) % recentGaps_.size();
  }
  lastDueCall_ = t;
  if (sqlite3_get_autocommit(db_)) return true;
  if (pendingWrites_ == 0) {
    if (t - txnStart_ >= kCommitInterval) commitOpen();
    return true;
  }
  // Records wait at most kCommitInterval: commit now when the next call would
  // come too late.
  const Clock::duration gap = *std::max_element(recentGaps_.begin(), recentGaps_.end());
  if (longWorkAhead || (t - batchStart_) + gap >= kCommitInterval) return commitOpen();
  return true;
}

bool CatalogTable::flushBuffers() {
  if (!db_) return true;
  if (!commitOpen()) return false;
  // Commits are not synced one by one (synchronous=NORMAL); a checkpoint
  // syncs the log and copies it into the file.
  if (stmts_->unsynced) {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    stmts_->unsynced = false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Cursor

namespace {

// Runs a one-row select: SQLITE_ROW with the record read, SQLITE_DONE when
// there is none, or the error.
int fetch(sqlite3_stmt* st, Record* into) {
  StepGuard guard{st};
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) readRecord(st, into);
  return rc;
}

// Moves to the record after (filename, id) in the table's order.
int fetchAfter(sqlite3_stmt* st, const QString& filename, std::int64_t id, Record* into) {
  bindText(st, 1, filename);
  sqlite3_bind_int64(st, 2, id);
  return fetch(st, into);
}

}  // namespace

bool CatalogTable::locateOnce(const QString& path, LocateOptions options) {
  prepareRead();
  if (!db_) return false;
  Statements& s = *stmts_;
  sqlite3_stmt* st = options.caseInsensitive ? s.locateNoCase : s.locateExact;
  s.key = path.toUtf8();
  sqlite3_bind_text(st, 1, s.key.constData(), static_cast<int>(s.key.size()), SQLITE_STATIC);
  const int rc = fetch(st, &current_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, QStringLiteral("lookup"));
  return land(rc == SQLITE_ROW);
}

bool CatalogTable::locate(const QString& path, LocateOptions options) {
  if (!db_) return false;
  cancel();
  bool found = locateOnce(path, options);
  if (damaged_ && recoverFromDamage()) found = locateOnce(path, options);
  return found;
}

bool CatalogTable::first() {
  if (!db_) return false;
  cancel();
  for (int attempt = 0; attempt < 2; ++attempt) {
    prepareRead();
    if (!db_) return false;
    const int rc = fetch(stmts_->first, &current_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, QStringLiteral("first record"));
    const bool found = land(rc == SQLITE_ROW);
    if (!damaged_ || attempt > 0 || !recoverFromDamage()) return found;
  }
  return false;
}

bool CatalogTable::next() {
  if (!db_) return false;
  cancel();
  if (eof_) return false;
  Statements& s = *stmts_;
  beginReading(now());  // a renewed snapshot ends the walk
  // The walk goes on from where it stopped while the cursor still stands
  // there; after a move, a write or a commit it seeks its place again.
  if (!s.walking || s.walkId != s.posId) {
    s.endWalk();
    bindText(s.walk, 1, s.posFilename);
    sqlite3_bind_int64(s.walk, 2, s.posId);
    s.walking = true;
  }
  const int rc = sqlite3_step(s.walk);
  if (rc == SQLITE_ROW) {
    readRecord(s.walk, &current_);
    s.walkId = current_.id;
  } else {
    s.endWalk();
    if (rc != SQLITE_DONE) fail(rc, QStringLiteral("next record"));
  }
  const bool found = land(rc == SQLITE_ROW);
  if (damaged_) recoverFromDamage();  // the walk ends: its place was in the old catalog
  return found && db_;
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    prepareRead();
    if (!db_) return 0;
    Statements& s = *stmts_;
    if (s.cachedCount >= 0) return s.cachedCount;
    int rc = SQLITE_OK;
    {
      StepGuard guard{s.count};
      rc = sqlite3_step(s.count);
      if (rc == SQLITE_ROW) s.cachedCount = sqlite3_column_int(s.count, 0);
    }
    if (rc == SQLITE_ROW) return s.cachedCount;
    fail(rc, QStringLiteral("record count"));
    if (!damaged_ || attempt > 0 || !recoverFromDamage()) return 0;
  }
  return 0;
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

bool CatalogTable::postOnce() {
  Statements& s = *stmts_;
  if (!beginWriting()) return false;
  const int batchBefore = pendingWrites_;
  const auto failed = [&](int rc, const QString& what) {
    fail(rc, what);
    // Some failures roll the whole transaction back: the batch is lost too.
    if (batchBefore > 0 && sqlite3_get_autocommit(db_)) {
      pendingWrites_ = 0;
      s.cachedCount = -1;
      if (!damaged_)
        notice(onceKeyFor(lastFailure_),
               QStringLiteral("%1 could not be stored in the catalog %2: %3\nTheir thumbnails will be made again "
                              "when their folders are shown.")
                   .arg(recordsText(batchBefore + 1), filePath(), lastError_));
    }
    return false;
  };

  // Under the write lock the table is current: a record another copy of the
  // program stored for the same exact name since our lookup is found here.
  std::int64_t target = state_ == State::Edit ? s.posId : 0;
  bool merging = false;
  if (state_ == State::Append) {
    const QByteArray key = current_.Filename.toUtf8();
    StepGuard guard{s.locateExact};
    sqlite3_bind_text(s.locateExact, 1, key.constData(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s.locateExact);
    if (rc == SQLITE_ROW) {
      target = sqlite3_column_int64(s.locateExact, 11);
      merging = true;
    } else if (rc != SQLITE_DONE) {
      return failed(rc, QStringLiteral("lookup before storing"));
    }
  }
  bool inserted = false;
  if (target != 0) {
    sqlite3_stmt* st = merging ? s.merge : s.update;
    StepGuard guard{st};
    bindRecord(st, current_);
    sqlite3_bind_int64(st, 12, target);  // the stored identity, whatever the caller wrote
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) return failed(rc, QStringLiteral("update"));
    if (sqlite3_changes(db_) == 0) target = 0;  // deleted meanwhile: stored anew below
  }
  if (target == 0) {
    StepGuard guard{s.insert};
    bindRecord(s.insert, current_);
    const int rc = sqlite3_step(s.insert);
    if (rc != SQLITE_DONE) return failed(rc, QStringLiteral("insert"));
    target = sqlite3_last_insert_rowid(db_);
    inserted = true;
    merging = false;
  }
  if (inserted && s.cachedCount >= 0) ++s.cachedCount;
  if (merging) {
    // The cursor shows the record as stored, with the values it kept (the
    // first of its exact name, as the lookup above found it).
    const QByteArray key = current_.Filename.toUtf8();
    sqlite3_bind_text(s.locateExact, 1, key.constData(), static_cast<int>(key.size()), SQLITE_STATIC);
    fetch(s.locateExact, &current_);
  }
  current_.id = target;
  s.posFilename = current_.Filename;
  s.posId = target;
  eof_ = false;
  state_ = State::Browse;
  return afterWrite();  // false when the commit it made lost the batch, this record with it
}

bool CatalogTable::beginChange() {
  lastFailure_ = Failure::None;
  lastError_.clear();
  if (!readOnly_) return true;
  lastFailure_ = Failure::ReadOnly;
  lastError_ = QStringLiteral("The catalog %1 is open for reading only").arg(filePath());
  return false;
}

bool CatalogTable::post() {
  if (!db_ || (state_ != State::Append && state_ != State::Edit)) return false;
  if (!beginChange()) return false;
  bool ok = postOnce();
  if (!ok && damaged_ && recoverFromDamage()) ok = postOnce();
  if (!ok && !damaged_ && lastFailure_ != Failure::None && lastFailure_ != Failure::Damaged)
    notice(onceKeyFor(lastFailure_),
           lastFailure_ == Failure::Busy
               ? QStringLiteral("The catalog %1 is kept busy by another copy of the program; new "
                                "thumbnails are not recorded in it for now (%2).")
                     .arg(filePath(), lastError_)
               : QStringLiteral("The catalog %1 cannot be written (%2); new thumbnails are not "
                                "recorded in it.")
                     .arg(filePath(), lastError_));
  return ok;  // on failure still appending or editing; the caller may cancel
}

bool CatalogTable::deleteOnce() {
  Statements& s = *stmts_;
  if (!beginWriting()) return false;
  int rc = SQLITE_OK;
  {
    StepGuard guard{s.remove};
    sqlite3_bind_int64(s.remove, 1, s.posId);
    rc = sqlite3_step(s.remove);
  }
  if (rc != SQLITE_DONE) {
    fail(rc, QStringLiteral("delete"));
    if (sqlite3_get_autocommit(db_)) pendingWrites_ = 0;
    return false;
  }
  if (sqlite3_changes(db_) == 1 && s.cachedCount > 0) --s.cachedCount;
  // The cursor moves to the record that followed the deleted one.
  rc = fetchAfter(s.after, s.posFilename, s.posId, &current_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc, QStringLiteral("next record"));
  land(rc == SQLITE_ROW);
  return afterWrite();
}

bool CatalogTable::deleteRecord() {
  if (!db_) return false;
  if (state_ == State::Append) {  // the record was never stored: drop it
    cancel();
    return false;
  }
  cancel();  // an edit in progress: the stored record is the one deleted
  if (eof_) return false;
  if (!beginChange()) return false;
  const bool ok = deleteOnce();
  // A damaged catalog is replaced by an empty one: nothing is left to delete.
  if (damaged_) recoverFromDamage();
  else if (!ok)
    notice(onceKeyFor(lastFailure_),
           QStringLiteral("A record could not be removed from the catalog %1 (%2).").arg(filePath(), lastError_));
  return ok;
}

bool CatalogTable::importRows(const std::vector<Record>& rows, QString* error) {
  const bool wasOpen = isOpen();
  if (!open(error)) return false;
  cancel();
  if (readOnly_) {
    if (error)
      *error = QStringLiteral("Could not import into the catalog: %1 is open for reading only").arg(filePath());
    if (!wasOpen) close();
    return false;
  }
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
  s.resetPosition();
  if (!wasOpen) close();
  if (ok && error) error->clear();
  return ok;
}

// ---------------------------------------------------------------------------
// Thumbnail path rule

}  // namespace lvx::catalog
