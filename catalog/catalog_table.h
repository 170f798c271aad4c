#pragma once
// The catalog: one record per picture that has a thumbnail, in the table
// "Lumivex" of the file "Lumivex.dat" in the program folder (SQLite). The
// interface is a cursor over records, as the browser's commands use it: locate
// by file name, append / edit / post, delete, walk, count. The connection
// under it (CatalogConnection) holds the file, the transactions and the
// recovery.

#include "catalog/catalog_connection.h"
#include "state/locate_options.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <vector>

struct sqlite3;

namespace lvx::catalog {

class CatalogTable {
 public:
  static constexpr char kFileName[] = "Lumivex.dat";
  static constexpr char kTableName[] = "Lumivex";
  // Posted records are committed at least this often (and every kBatchSize
  // records), so a killed run loses at most this much of its work.
  static constexpr std::chrono::milliseconds kCommitInterval = CatalogConnection::kCommitInterval;
  static constexpr int kBatchSize = CatalogConnection::kBatchSize;
  // How long a write waits for another copy of the program to finish its own.
  static constexpr std::chrono::milliseconds kBusyTimeout = CatalogConnection::kBusyTimeout;

  enum class State { Closed, Browse, Append, Edit };
  using Failure = catalog::Failure;

  CatalogTable();
  ~CatalogTable();
  CatalogTable(const CatalogTable&) = delete;
  CatalogTable& operator=(const CatalogTable&) = delete;

  // The folder that holds the table file (the program folder, trailing "/").
  void setDatabase(const QString& folder) { conn_.setDatabase(folder); }
  QString database() const { return conn_.database(); }
  QString filePath() const { return conn_.filePath(); }
  bool fileExists() const { return conn_.fileExists(); }

  // Creates "Lumivex.dat" with the twelve fields and twelve indexes when it is
  // missing. It is built under a hidden name and moved into place while the
  // program folder's creation lock is held, so a second copy of the program
  // starting at the same moment finds either no catalog or a complete one,
  // and nobody removes another copy's files. An existing catalog is kept.
  bool createTable(QString* error = nullptr);

  // A small fixed page cache instead of a large one; set before opening.
  void setSmallCacheMode(bool on) { conn_.setSmallCacheMode(on); }
  bool smallCacheMode() const { return conn_.smallCacheMode(); }

  // Opening an open table does nothing. A missing file is created first; a
  // file that is not a catalog is refused (with the reason) and left alone.
  // In a program folder that cannot be written the catalog is opened for
  // reading only (an empty one when there is none): see isReadOnly().
  bool open(QString* error = nullptr) { return conn_.open(error); }
  bool isOpen() const { return conn_.isOpen(); }
  // True while the open catalog cannot be written: lookups and walks work,
  // post() and deleteRecord() fail with Failure::ReadOnly.
  bool isReadOnly() const { return conn_.isReadOnly(); }
  // Stores buffered changes and closes. A record still being appended or
  // edited (never posted) is discarded. A commit that fails leaves a notice.
  void close();

  // Moves to the first record, in "Filename" index order, whose Filename
  // equals `path` (letter case included unless options say otherwise).
  // A pending append or edit that was never posted is discarded first.
  bool locate(const QString& path, LocateOptions options);

  // Starts a new, empty record; post() stores it.
  void append();
  // Puts the current record into edit state (also right after append()).
  void edit();
  // Stores the record being appended or edited; false when it could not be
  // stored (see lastFailure(), and takeNotice() for the user). Under the
  // write lock an appended record whose exact Filename is already stored
  // (another copy of the program catalogued the picture meanwhile) updates
  // that record instead of adding a second one; its fields left empty keep
  // the stored values. An edited record that another copy deleted is stored
  // anew. Records reach the file in batches (kBatchSize, kCommitInterval);
  // a process killed at any moment leaves a catalog that opens and holds
  // only complete records. A batch whose commit fails is reported the same
  // way (post() then returns false although the cursor has moved on).
  bool post();
  // Drops a pending append or edit.
  void cancel();
  // Deletes the current record.
  bool deleteRecord();

  // Walk in "Filename" order.
  bool first();
  bool next();
  bool eof() const { return eof_; }
  int recordCount();

  // Makes buffered changes durable without closing; false when they could
  // not be stored (a notice is left).
  bool flushBuffers() { return conn_.flushBuffers(); }
  // Commits the posted records when the oldest would otherwise wait longer
  // than kCommitInterval: when it has waited that long, when the calls come
  // so far apart that it would, or when `longWorkAhead` says the caller is
  // about to be busy for a while (a large decode, a message box). A load
  // calls it before each picture. Also renews an old read snapshot, so
  // records other copies of the program stored become visible. False when a
  // commit failed (a notice is left).
  bool commitIfDue(bool longWorkAhead = false) { return conn_.commitIfDue(longWorkAhead); }

  // The last failure of open, post, deletion or commit, and its text.
  Failure lastFailure() const { return conn_.lastFailure(); }
  QString lastError() const { return conn_.lastError(); }
  // What the user should be told: a damaged catalog set aside and a new one
  // started, a program folder opened read-only, records that could not be
  // stored. Each kind of write failure is told once per table; every damaged
  // file set aside is told. Empty when there is nothing new; taking clears it.
  bool hasNotice() const { return conn_.hasNotice(); }
  std::vector<CatalogNotice> takeNotices() { return conn_.takeNotices(); }
  // The same in words (catalog_notice.h).
  QString takeNotice();
  // Changes (posts and deletions) stored per commit, at most; commits by
  // time go on. A walk that deletes many records (Remove Orphans) passes
  // kUntilFlush; 0 restores the default batch.
  static constexpr int kUntilFlush = CatalogConnection::kUntilFlush;
  void setWriteBatch(int writes) { conn_.setWriteBatch(writes); }

  State state() const { return conn_.isOpen() ? state_ : State::Closed; }
  // The current record's fields (the record being appended or edited, or the
  // one the cursor is on).
  Record& current() { return current_; }
  const Record& current() const { return current_; }

  // Rebuilds the catalog from another table's rows (fields named like ours);
  // on failure nothing changes and `error` says why.
  bool importRows(const std::vector<Record>& rows, QString* error);

  sqlite3* handle() const { return conn_.handle(); }  // tests and maintenance

 private:
  // The connection opened or closed: the cursor starts over.
  void reset();
  // After a walk step: remembers where the cursor stands, or marks the end.
  bool land(bool found);
  bool locateOnce(const QString& path, LocateOptions options);
  bool postOnce();
  bool deleteOnce();
  // Sets a damaged file aside and reopens, keeping a record being appended
  // or edited (as appended); true when the failed step may be tried again.
  bool recoverFromDamage();
  void prepareRead() { conn_.prepareRead(state_ == State::Browse); }

  CatalogConnection conn_;
  Record current_;
  State state_ = State::Closed;
  bool eof_ = true;
  // Where the cursor stands in the table's order, as stored (the fields of
  // current() may have been changed by the caller since).
  QString posFilename_;
  std::int64_t posId_ = 0;
  // The cursor before append/edit, restored by cancel.
  Record savedRecord_;
  QString savedFilename_;
  std::int64_t savedId_ = 0;
  bool savedEof_ = true;
  QByteArray key_;  // UTF-8 of the path being looked up (bound without copying)
  friend struct CatalogTableAccess;
};

// Start-up: points the table at the program folder, marks this run and removes
// the temporary files a killed run left, sets a damaged catalog aside (a file
// SQLite cannot read, one without our table, one that fails SQLite's
// quick_check when it is small enough to check quickly, or a folder in its
// place) under the first free backup name, creates the file when it is missing
// and imports the legacy Paradox catalog ("Lumivex.db") when it is there.
// Returns what the user must be told (a catalog set aside, a read-only program
// folder, the import's error text; the legacy files then stay), empty
// otherwise.
QString openCatalogAtStartup(CatalogTable& table, const QString& programFolder);

// Moves to the record of `path`: its exact record, else one that differs only
// in letter case and whose file is gone (the picture was renamed that way; a
// case variant whose file is there belongs to another picture).
bool locateOwnRecord(CatalogTable& table, const QString& path);

// The thumbnail file of a picture: program folder + "ThumbNails/" + the
// picture's directory (without its leading "/") + "Thmb_" + name + extension +
// ".jpg". When `createFolders` is set, the folder is created when missing.
QString thumbnailPathFor(const QString& programFolder, const QString& picturePath,
                         bool createFolders = true);

}  // namespace lvx::catalog
