#pragma once
// The SQL side shared by the catalog's connection and its cursor: the prepared
// statements and the helpers that bind and read a record. Included by
// catalog_connection.cpp and catalog_table.cpp only.

#include "catalog/catalog_connection.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace lvx::catalog {

// Columns in table order; every statement reads and binds them in this order.
inline constexpr const char* kColumns =
    "\"Filename\", \"Filestore\", \"Keywords\", \"Spare\", \"Filesize\", \"Width\", \"Height\", "
    "\"Time\", \"Date\", \"Userdescrip\", \"Userdefine\", \"id\"";

inline QString sqliteError(sqlite3* db) {
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Runs SQL text; the result code is left in `rc` when asked for.
inline bool exec(sqlite3* db, const char* sql, QString* error = nullptr, int* rc = nullptr) {
  char* msg = nullptr;
  const int result = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (result != SQLITE_OK && error) *error = msg ? QString::fromUtf8(msg) : sqliteError(db);
  if (rc) *rc = result;
  sqlite3_free(msg);
  return result == SQLITE_OK;
}

// Binds text as UTF-8; the bytes are copied, so the caller's buffer may go.
inline void bindText(sqlite3_stmt* st, int index, const QString& value) {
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

inline QString columnText(sqlite3_stmt* st, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  if (!text) return QString();
  return QString::fromUtf8(text, sqlite3_column_bytes(st, col));
}

inline std::optional<std::int64_t> columnInt64(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(st, col);
}

inline std::optional<int> columnInt(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) == SQLITE_NULL) return std::nullopt;
  const sqlite3_int64 v = sqlite3_column_int64(st, col);
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;  // not a value we wrote
  return static_cast<int>(v);
}

inline void readRecord(sqlite3_stmt* st, Record* r) {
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
inline void bindRecord(sqlite3_stmt* st, const Record& r) {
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

// Runs a one-row select: SQLITE_ROW with the record read, SQLITE_DONE when
// there is none, or the error.
inline int fetch(sqlite3_stmt* st, Record* into) {
  StepGuard guard{st};
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) readRecord(st, into);
  return rc;
}

// Moves to the record after (filename, id) in the table's order.
inline int fetchAfter(sqlite3_stmt* st, const QString& filename, std::int64_t id, Record* into) {
  bindText(st, 1, filename);
  sqlite3_bind_int64(st, 2, id);
  return fetch(st, into);
}

// The prepared statements, kept for the connection's life.
struct CatalogStatements {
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

  sqlite3_stmt** all[13] = {&locateExact, &locateNoCase, &first,  &after,     &walk,       &insert, &update,
                            &merge,       &remove,       &count,  &beginRead, &beginWrite, &commit};

  bool prepare(sqlite3* db, QString* error);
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
};

}  // namespace lvx::catalog
