#pragma once
// The catalog: one record per picture that has a thumbnail, in the table
// "Lumivex" of the file "Lumivex.dat" in the program folder (SQLite). The
// interface is a cursor over records, as the browser's commands use it: locate
// by file name, append / edit / post, delete, walk, count.

#include "catalog/catalog_files.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace lvx::catalog {

// Options of a lookup by file name.
struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // never used by the program
  bool empty() const { return !caseInsensitive && !partialKey; }
  static LocateOptions none() { return {}; }
  static LocateOptions ignoringCase() { return {true, false}; }
};

// One record. Integer fields that were never written are empty (NULL).
struct Record {
  std::int64_t id = 0;  // 0 until the record is stored
  QString Filename;
  QString Filestore;
  QString Keywords;
  QString Spare;
  std::optional<std::int64_t> Filesize;
  std::optional<int> Width;
  std::optional<int> Height;
  std::optional<int> Time;
  std::optional<int> Date;
  QString Userdescrip;
  QString Userdefine;
};

class CatalogTable {
 public:
  static constexpr char kFileName[] = "Lumivex.dat";
  static constexpr char kTableName[] = "Lumivex";
  // Posted records are committed at least this often (and every kBatchSize
  // records), so a killed run loses at most this much of its work.
  static constexpr std::chrono::milliseconds kCommitInterval{500};
  static constexpr int kBatchSize = 64;
  // How long a write waits for another copy of the program to finish its own.
  static constexpr std::chrono::milliseconds kBusyTimeout{5000};

  enum class State { Closed, Browse, Append, Edit };
  // Why the last open, post, deletion or commit failed.
  enum class Failure {
    None,
    Busy,      // another copy of the program kept the catalog locked
    ReadOnly,  // the program folder or the file cannot be written
    Damaged,   // the file is damaged (it is then set aside and a new one started)
    Storage,   // the disk refused the write (full, input/output error, …)
  };

  CatalogTable();
  ~CatalogTable();
  CatalogTable(const CatalogTable&) = delete;
  CatalogTable& operator=(const CatalogTable&) = delete;

  // The folder that holds the table file (the program folder, trailing "/").
  void setDatabase(const QString& folder);
  QString database() const { return folder_; }
  QString filePath() const;
  bool fileExists() const;

  // Creates "Lumivex.dat" with the twelve fields and twelve indexes when it is
  // missing. It is built under a hidden name and moved into place while the
  // program folder's creation lock is held, so a second copy of the program
  // starting at the same moment finds either no catalog or a complete one,
  // and nobody removes another copy's files. An existing catalog is kept.
  bool createTable(QString* error = nullptr);

  // A small fixed page cache instead of a large one; set before opening.
  void setSmallCacheMode(bool on) { smallCache_ = on; }
  bool smallCacheMode() const { return smallCache_; }

  // Opening an open table does nothing. A missing file is created first; a
  // file that is not a catalog is refused (with the reason) and left alone.
  // In a program folder that cannot be written the catalog is opened for
  // reading only (an empty one when there is none): see isReadOnly().
  bool open(QString* error = nullptr);
  bool isOpen() const;
  // True while the open catalog cannot be written: lookups and walks work,
  // post() and deleteRecord() fail with Failure::ReadOnly.
  bool isReadOnly() const { return db_ && readOnly_; }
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
  bool flushBuffers();
  // Commits the posted records when the oldest would otherwise wait longer
  // than kCommitInterval: when it has waited that long, when the calls come
  // so far apart that it would, or when `longWorkAhead` says the caller is
  // about to be busy for a while (a large decode, a message box). A load
  // calls it before each picture. Also renews an old read snapshot, so
  // records other copies of the program stored become visible. False when a
  // commit failed (a notice is left).
  bool commitIfDue(bool longWorkAhead = false);

  // The last failure of open, post, deletion or commit, and its text.
  Failure lastFailure() const { return lastFailure_; }
  QString lastError() const { return lastError_; }
  // What the user should be told: a damaged catalog set aside and a new one
  // started, a program folder opened read-only, records that could not be
  // stored. Each kind of write failure is told once per table; every damaged
  // file set aside is told. Empty when there is nothing new; taking clears it.
  bool hasNotice() const { return !notices_.isEmpty(); }
  QString takeNotice();
  // Changes (posts and deletions) stored per commit, at most; commits by
  // time go on. A walk that deletes many records (Remove Orphans) passes
  // kUntilFlush; 0 restores the default batch.
  static constexpr int kUntilFlush = 0x7fffffff;
  void setWriteBatch(int writes);

  State state() const;
  // The current record's fields (the record being appended or edited, or the
  // one the cursor is on).
  Record& current() { return current_; }
  const Record& current() const { return current_; }

  // Rebuilds the catalog from another table's rows (fields named like ours);
  // on failure nothing changes and `error` says why.
  bool importRows(const std::vector<Record>& rows, QString* error);

  sqlite3* handle() const { return db_; }  // tests and maintenance

 private:
  struct Statements;
  struct Timer;
  using Clock = std::chrono::steady_clock;

  bool openConnection(QString* error);
  void closeConnection();
  // After a walk step: remembers where the cursor stands, or marks the end.
  bool land(bool found);
  bool locateOnce(const QString& path, LocateOptions options);
  bool postOnce();
  bool deleteOnce();
  // Starts a change: clears the last failure, or records the read-only
  // refusal and returns false.
  bool beginChange();
  // Records a failure; a damaged file is marked for recoverFromDamage().
  void fail(int rc, const QString& what);
  // Queues a text for the user; one with a non-zero key only once per table.
  void notice(unsigned onceKey, const QString& text);
  // Sets a damaged file aside, starts a new catalog and reopens; true when
  // the failed operation may be tried once more.
  bool recoverFromDamage();
  // Before a read: follows a replaced file and opens or renews the snapshot.
  void prepareRead();
  // Reopens when another copy of the program has replaced the file.
  void followReplacedFile(Clock::time_point t);
  // Transactions: a read snapshot, a write batch, the commit of a batch.
  void beginReading(Clock::time_point t);
  bool beginWriting();
  bool commitOpen();
  // Called after a write: commits when the batch is full or old enough;
  // false when that commit failed.
  bool afterWrite();
  void armTimer();
  void onTimer();
  // The time, to a few milliseconds (a coarse clock costs a fraction of a
  // precise one, and it is read on every lookup).
  Clock::time_point now() const;

  QString folder_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  std::unique_ptr<Timer> timer_;
  Record current_;
  State state_ = State::Closed;
  bool eof_ = true;
  bool smallCache_ = false;
  bool readOnly_ = false;
  int pendingWrites_ = 0;
  Clock::time_point txnStart_{};    // when the open transaction began
  Clock::time_point batchStart_{};  // when its first write was made
  Clock::time_point lastDueCall_{};
  std::array<Clock::duration, 8> recentGaps_{};  // between the last calls of commitIfDue
  std::size_t gapIndex_ = 0;
  Clock::time_point lastIdentityCheck_{};
  std::function<Clock::time_point()> clock_;  // tests set their own
  Failure lastFailure_ = Failure::None;
  QString lastError_;
  files::FileId fileId_;  // the file opened, to notice when it is replaced
  bool damaged_ = false;  // the last statement found the file damaged
  QString damage_;
  bool setAsideFailed_ = false;
  QStringList notices_;
  unsigned toldKinds_ = 0;
  int writeBatch_ = 0;  // 0: the default batch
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

// The thumbnail file of a picture: program folder + "ThumbNails/" + the
// picture's directory (without its leading "/") + "Thmb_" + name + extension +
// ".jpg". When `createFolders` is set, the folder is created when missing.
QString thumbnailPathFor(const QString& programFolder, const QString& picturePath,
                         bool createFolders = true);

}  // namespace lvx::catalog
