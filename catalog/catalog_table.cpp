#include "catalog/catalog_table.h"

#include "catalog/catalog_notice.h"
#include "catalog/catalog_sql.h"
#include "platform/fs.h"

#include <sqlite3.h>

namespace lvx::catalog {

CatalogTable::CatalogTable() {
  conn_.setOnReset([this] { reset(); });
}

CatalogTable::~CatalogTable() { close(); }

void CatalogTable::reset() {
  state_ = conn_.isOpen() ? State::Browse : State::Closed;
  eof_ = true;
  current_ = Record{};
  posFilename_.clear();
  posId_ = 0;
}

bool CatalogTable::createTable(QString* error) {
  close();
  return conn_.createTable(error);
}

void CatalogTable::close() {
  if (!conn_.isOpen()) return;
  cancel();
  conn_.close();
}

QString CatalogTable::takeNotice() { return noticesText(conn_.takeNotices()); }

bool CatalogTable::recoverFromDamage() {
  // An edit in progress is stored anew, as an appended record, in the new
  // catalog: its identity belonged to the old one.
  const State was = state_;
  const Record pending = current_;
  const CatalogConnection::Recovery recovery = conn_.recoverFromDamage();
  if (recovery == CatalogConnection::Recovery::NotReplaced) return false;
  if (was == State::Append || was == State::Edit) {
    current_ = pending;
    current_.id = 0;
    state_ = State::Append;
  }
  return recovery == CatalogConnection::Recovery::Retry;
}

// ---------------------------------------------------------------------------
// Cursor

bool CatalogTable::locateOnce(const QString& path, LocateOptions options) {
  prepareRead();
  if (!conn_.isOpen()) return false;
  CatalogStatements& s = conn_.statements();
  sqlite3_stmt* st = options.caseInsensitive ? s.locateNoCase : s.locateExact;
  key_ = path.toUtf8();
  sqlite3_bind_text(st, 1, key_.constData(), static_cast<int>(key_.size()), SQLITE_STATIC);
  const int rc = fetch(st, &current_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_.fail(rc, QStringLiteral("lookup"));
  return land(rc == SQLITE_ROW);
}

bool CatalogTable::locate(const QString& path, LocateOptions options) {
  if (!conn_.isOpen()) return false;
  cancel();
  bool found = locateOnce(path, options);
  if (conn_.damaged() && recoverFromDamage()) found = locateOnce(path, options);
  return found;
}

bool CatalogTable::first() {
  if (!conn_.isOpen()) return false;
  cancel();
  for (int attempt = 0; attempt < 2; ++attempt) {
    prepareRead();
    if (!conn_.isOpen()) return false;
    const int rc = fetch(conn_.statements().first, &current_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_.fail(rc, QStringLiteral("first record"));
    const bool found = land(rc == SQLITE_ROW);
    if (!conn_.damaged() || attempt > 0 || !recoverFromDamage()) return found;
  }
  return false;
}

bool CatalogTable::next() {
  if (!conn_.isOpen()) return false;
  cancel();
  if (eof_) return false;
  CatalogStatements& s = conn_.statements();
  conn_.beginReading();  // a renewed snapshot ends the walk
  // The walk goes on from where it stopped while the cursor still stands
  // there; after a move, a write or a commit it seeks its place again.
  if (!s.walking || s.walkId != posId_) {
    s.endWalk();
    bindText(s.walk, 1, posFilename_);
    sqlite3_bind_int64(s.walk, 2, posId_);
    s.walking = true;
  }
  const int rc = sqlite3_step(s.walk);
  if (rc == SQLITE_ROW) {
    readRecord(s.walk, &current_);
    s.walkId = current_.id;
  } else {
    s.endWalk();
    if (rc != SQLITE_DONE) conn_.fail(rc, QStringLiteral("next record"));
  }
  const bool found = land(rc == SQLITE_ROW);
  if (conn_.damaged()) recoverFromDamage();  // the walk ends: its place was in the old catalog
  return found && conn_.isOpen();
}

bool CatalogTable::land(bool found) {
  eof_ = !found;
  if (found) {
    posFilename_ = current_.Filename;
    posId_ = current_.id;
  } else {
    current_ = Record{};
  }
  return found;
}

int CatalogTable::recordCount() {
  if (!conn_.isOpen()) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    prepareRead();
    if (!conn_.isOpen()) return 0;
    CatalogStatements& s = conn_.statements();
    if (s.cachedCount >= 0) return s.cachedCount;
    int rc = SQLITE_OK;
    {
      StepGuard guard{s.count};
      rc = sqlite3_step(s.count);
      if (rc == SQLITE_ROW) s.cachedCount = sqlite3_column_int(s.count, 0);
    }
    if (rc == SQLITE_ROW) return s.cachedCount;
    conn_.fail(rc, QStringLiteral("record count"));
    if (!conn_.damaged() || attempt > 0 || !recoverFromDamage()) return 0;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Changes

void CatalogTable::append() {
  if (!conn_.isOpen()) return;
  cancel();
  savedRecord_ = current_;
  savedFilename_ = posFilename_;
  savedId_ = posId_;
  savedEof_ = eof_;
  current_ = Record{};
  state_ = State::Append;
}

void CatalogTable::edit() {
  if (!conn_.isOpen() || state_ != State::Browse || eof_) return;
  savedRecord_ = current_;
  savedFilename_ = posFilename_;
  savedId_ = posId_;
  savedEof_ = eof_;
  state_ = State::Edit;
}

void CatalogTable::cancel() {
  if (!conn_.isOpen() || state_ == State::Browse) return;
  // NOTE: assigning field by field keeps current() the same object, so a
  // caller holding a reference to it still sees the cursor's record.
  current_ = savedRecord_;
  posFilename_ = savedFilename_;
  posId_ = savedId_;
  eof_ = savedEof_;
  state_ = State::Browse;
}

bool CatalogTable::postOnce() {
  CatalogStatements& s = conn_.statements();
  sqlite3* db = conn_.handle();
  if (!conn_.beginWriting()) return false;
  const auto failed = [&](int rc, const QString& what) {
    conn_.writeFailed(rc, what, true);
    return false;
  };

  // Under the write lock the table is current: a record another copy of the
  // program stored for the same exact name since our lookup is found here.
  std::int64_t target = state_ == State::Edit ? posId_ : 0;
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
    if (sqlite3_changes(db) == 0) target = 0;  // deleted meanwhile: stored anew below
  }
  if (target == 0) {
    StepGuard guard{s.insert};
    bindRecord(s.insert, current_);
    const int rc = sqlite3_step(s.insert);
    if (rc != SQLITE_DONE) return failed(rc, QStringLiteral("insert"));
    target = sqlite3_last_insert_rowid(db);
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
  posFilename_ = current_.Filename;
  posId_ = target;
  eof_ = false;
  state_ = State::Browse;
  return conn_.afterWrite();  // false when the commit it made lost the batch, this record with it
}

bool CatalogTable::post() {
  if (!conn_.isOpen() || (state_ != State::Append && state_ != State::Edit)) return false;
  if (!conn_.beginChange()) return false;
  bool ok = postOnce();
  if (!ok && conn_.damaged() && recoverFromDamage()) ok = postOnce();
  if (!ok) conn_.tellPostFailed();
  return ok;  // on failure still appending or editing; the caller may cancel
}

bool CatalogTable::deleteOnce() {
  CatalogStatements& s = conn_.statements();
  if (!conn_.beginWriting()) return false;
  int rc = SQLITE_OK;
  {
    StepGuard guard{s.remove};
    sqlite3_bind_int64(s.remove, 1, posId_);
    rc = sqlite3_step(s.remove);
  }
  if (rc != SQLITE_DONE) {
    conn_.writeFailed(rc, QStringLiteral("delete"), false);
    return false;
  }
  if (sqlite3_changes(conn_.handle()) == 1 && s.cachedCount > 0) --s.cachedCount;
  // The cursor moves to the record that followed the deleted one.
  rc = fetchAfter(s.after, posFilename_, posId_, &current_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) conn_.fail(rc, QStringLiteral("next record"));
  land(rc == SQLITE_ROW);
  return conn_.afterWrite();
}

bool CatalogTable::deleteRecord() {
  if (!conn_.isOpen()) return false;
  if (state_ == State::Append) {  // the record was never stored: drop it
    cancel();
    return false;
  }
  cancel();  // an edit in progress: the stored record is the one deleted
  if (eof_) return false;
  if (!conn_.beginChange()) return false;
  const bool ok = deleteOnce();
  // A damaged catalog is replaced by an empty one: nothing is left to delete.
  if (conn_.damaged())
    recoverFromDamage();
  else if (!ok)
    conn_.tellRemoveFailed();
  return ok;
}

bool locateOwnRecord(CatalogTable& table, const QString& path) {
  if (table.locate(path, LocateOptions::none())) return true;
  return table.locate(path, LocateOptions::ignoringCase()) && !fileExists(table.current().Filename);
}

bool CatalogTable::importRows(const std::vector<Record>& rows, QString* error) {
  const bool wasOpen = isOpen();
  if (!open(error)) return false;
  cancel();
  const bool refused = isReadOnly();
  const bool ok = conn_.importRows(rows, error);
  if (!refused) reset();
  if (!wasOpen) close();
  if (ok && error) error->clear();
  return ok;
}

}  // namespace lvx::catalog
