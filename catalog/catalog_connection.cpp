#include "catalog/catalog_connection.h"

#include "catalog/catalog_files.h"
#include "catalog/catalog_sql.h"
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

// Notices told once per connection (0: told every time).
enum : unsigned {
  kEveryTime = 0,
  kOnceBusy = 1u << 0,
  kOnceReadOnlyFolder = 1u << 1,
  kOnceNotWritable = 1u << 2,
  kOnceStorage = 1u << 3,
  kOnceUnreplaceable = 1u << 4,
};

}  // namespace

bool CatalogStatements::prepare(sqlite3* db, QString* error) {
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
    if (sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, all[i],
                           nullptr) != SQLITE_OK) {
      if (error) *error = sqliteError(db);
      return false;
    }
  }
  return true;
}

// Ends an old transaction while the program waits in its message loop (a
// message box, a dialog run inside a load), so no record waits there
// uncommitted and no other copy of the program waits for the write lock.
struct CatalogConnection::Timer {
  QTimer timer;
};

CatalogConnection::CatalogConnection() : stmts_(std::make_unique<CatalogStatements>()) {}

CatalogConnection::~CatalogConnection() {
  onReset_ = nullptr;  // the cursor goes first
  close();
}

void CatalogConnection::setDatabase(const QString& folder) { folder_ = withTrailingSlash(folder); }

QString CatalogConnection::filePath() const { return folder_ + QLatin1String(kFileName); }

bool CatalogConnection::fileExists() const { return QFileInfo(filePath()).isFile(); }

// ---------------------------------------------------------------------------
// Failures and notices

unsigned CatalogConnection::onceKeyFor(Failure kind) const {
  switch (kind) {
    case Failure::Busy: return kOnceBusy;
    case Failure::ReadOnly: return kOnceNotWritable;
    case Failure::Damaged: return kEveryTime;
    default: return kOnceStorage;
  }
}

void CatalogConnection::fail(int rc, const QString& what) {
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

void CatalogConnection::writeFailed(int rc, const QString& what, bool tellLost) {
  const int batchBefore = pendingWrites_;
  fail(rc, what);
  // Some failures roll the whole transaction back: the batch is lost too.
  if (batchBefore == 0 || !sqlite3_get_autocommit(db_)) return;
  pendingWrites_ = 0;
  if (!tellLost) return;
  stmts_->cachedCount = -1;
  if (!damaged_)
    notice(onceKeyFor(lastFailure_),
           {CatalogNotice::Kind::RecordsLost, filePath(), lastError_, batchBefore + 1, QString()});
}

void CatalogConnection::notice(unsigned onceKey, CatalogNotice notice) {
  if (onceKey != kEveryTime) {
    if (toldKinds_ & onceKey) return;
    toldKinds_ |= onceKey;
  }
  notices_.push_back(std::move(notice));
}

std::vector<CatalogNotice> CatalogConnection::takeNotices() {
  std::vector<CatalogNotice> taken;
  taken.swap(notices_);
  return taken;
}

void CatalogConnection::tellPostFailed() {
  if (damaged_ || lastFailure_ == Failure::None || lastFailure_ == Failure::Damaged) return;
  notice(onceKeyFor(lastFailure_),
         {lastFailure_ == Failure::Busy ? CatalogNotice::Kind::KeptBusy : CatalogNotice::Kind::NotWritable,
          filePath(), lastError_, 0, QString()});
}

void CatalogConnection::tellRemoveFailed() {
  notice(onceKeyFor(lastFailure_), {CatalogNotice::Kind::RemoveFailed, filePath(), lastError_, 0, QString()});
}

bool CatalogConnection::beginChange() {
  lastFailure_ = Failure::None;
  lastError_.clear();
  if (!readOnly_) return true;
  lastFailure_ = Failure::ReadOnly;
  lastError_ = QStringLiteral("The catalog %1 is open for reading only").arg(filePath());
  return false;
}

// ---------------------------------------------------------------------------
// Creating and opening

bool CatalogConnection::createTable(QString* error) {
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

bool CatalogConnection::open(QString* error) {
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

bool CatalogConnection::openConnection(QString* error) {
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
  stmts_->cachedCount = -1;
  stmts_->unsynced = false;
  pendingWrites_ = 0;
  lastFailure_ = Failure::None;
  lastError_.clear();
  if (onReset_) onReset_();
  if (readOnly_) {
    const bool folderWritable = writable(folder_);
    notice(kOnceReadOnlyFolder,
           {folderWritable ? CatalogNotice::Kind::ReadOnlyCatalog : CatalogNotice::Kind::ReadOnlyFolder,
            folderWritable ? path : folder_, QString(), 0, QString()});
  }
  return true;
}

void CatalogConnection::closeConnection() {
  if (timer_) timer_->timer.stop();
  stmts_->finalize();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  stmts_->cachedCount = -1;
  stmts_->unsynced = false;
  pendingWrites_ = 0;
  writeBatch_ = 0;
  if (onReset_) onReset_();
}

void CatalogConnection::close() {
  if (!db_) return;
  // Closing checkpoints the log itself.
  commitOpen();
  // Whatever could not be committed is rolled back, never stored half done.
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  closeConnection();
}

// ---------------------------------------------------------------------------
// Damage and replacement

CatalogConnection::Recovery CatalogConnection::recoverFromDamage() {
  damaged_ = false;
  if (!db_) return Recovery::NotReplaced;
  const QString path = filePath();
  const QString why = damage_;
  if (readOnly_ || setAsideFailed_) {
    notice(kOnceUnreplaceable, {CatalogNotice::Kind::DamagedUnreplaceable, path, why, 0, QString()});
    return Recovery::NotReplaced;
  }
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
    notice(kEveryTime, {CatalogNotice::Kind::DamagedSetAside, path, why, 0, kept});
  } else if (!error.isEmpty()) {
    setAsideFailed_ = true;
    notice(kOnceUnreplaceable, {CatalogNotice::Kind::DamagedNotSetAside, path, why, 0, error});
  }
  QString openError;
  if (!open(&openError)) {
    lastError_ = openError;
    return Recovery::NotReplaced;
  }
  return setAsideFailed_ ? Recovery::Reopened : Recovery::Retry;
}

void CatalogConnection::prepareRead(bool cursorIdle) {
  const Clock::time_point t = now();  // one reading of the clock per lookup
  followReplacedFile(t, cursorIdle);
  if (db_) beginReading(t);
}

void CatalogConnection::followReplacedFile(Clock::time_point t, bool cursorIdle) {
  if (!db_ || !fileId_.valid() || pendingWrites_ > 0 || !cursorIdle) return;
  if (t - lastIdentityCheck_ < kCommitInterval) return;
  lastIdentityCheck_ = t;
  if (files::fileIdOf(filePath()) == fileId_) return;
  // Another copy of the program set the file aside (or it was deleted): go on
  // with the catalog that stands there now.
  stmts_->endWalk();
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  closeConnection();
  open(nullptr);
}

CatalogConnection::Clock::time_point CatalogConnection::now() const {
  if (clock_) return clock_();
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &t);  // the steady clock's time base
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(t.tv_sec) +
                                                                       std::chrono::nanoseconds(t.tv_nsec)));
}

// ---------------------------------------------------------------------------
// Transactions and the commit policy

void CatalogConnection::armTimer() {
  if (!timer_) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    timer_ = std::make_unique<Timer>();
    timer_->timer.setSingleShot(true);
    QObject::connect(&timer_->timer, &QTimer::timeout, &timer_->timer, [this] { onTimer(); });
  }
  if (!timer_->timer.isActive()) timer_->timer.start(kCommitInterval);
}

void CatalogConnection::onTimer() {
  if (!db_ || sqlite3_get_autocommit(db_)) return;
  const auto age = now() - (pendingWrites_ > 0 ? batchStart_ : txnStart_);
  if (age >= kCommitInterval)
    commitOpen();
  else
    timer_->timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(kCommitInterval - age) +
                        std::chrono::milliseconds(1));
}

void CatalogConnection::beginReading(Clock::time_point t) {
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

bool CatalogConnection::beginWriting() {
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

bool CatalogConnection::commitOpen() {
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
    notice(onceKeyFor(lastFailure_), {CatalogNotice::Kind::RecordsLost, filePath(), lastError_, writes, QString()});
  return false;
}

void CatalogConnection::setWriteBatch(int writes) { writeBatch_ = writes > 0 ? writes : 0; }

bool CatalogConnection::afterWrite() {
  ++pendingWrites_;
  if (pendingWrites_ >= (writeBatch_ > 0 ? writeBatch_ : kBatchSize) || now() - batchStart_ >= kCommitInterval)
    return commitOpen();
  return true;
}

bool CatalogConnection::commitIfDue(bool longWorkAhead) {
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

bool CatalogConnection::flushBuffers() {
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
// Import

bool CatalogConnection::importRows(const std::vector<Record>& rows, QString* error) {
  if (readOnly_) {
    if (error)
      *error = QStringLiteral("Could not import into the catalog: %1 is open for reading only").arg(filePath());
    return false;
  }
  flushBuffers();
  CatalogStatements& s = *stmts_;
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
  s.cachedCount = -1;
  return ok;
}

}  // namespace lvx::catalog
