#pragma once
// The catalog's connection to its file "Lumivex.dat" (SQLite): the handle and
// its prepared statements, creating, opening and closing, the transactions
// and their commit policy, and the recovery from a damaged or replaced file.
// CatalogTable is the record-at-a-time cursor over it. What went wrong stays
// a value here (Failure, CatalogNotice); catalog_notice.h puts it into words.

#include "catalog/catalog_files.h"

#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace lvx::catalog {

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

// Why the last open, post, deletion or commit failed.
enum class Failure {
  None,
  Busy,      // another copy of the program kept the catalog locked
  ReadOnly,  // the program folder or the file cannot be written
  Damaged,   // the file is damaged (it is then set aside and a new one started)
  Storage,   // the disk refused the write (full, input/output error, …)
};

// Something the user should be told about the catalog, as a value.
struct CatalogNotice {
  enum class Kind {
    RecordsLost,           // `records` posted records were rolled back with their batch
    KeptBusy,              // a post waited in vain for another copy of the program
    NotWritable,           // a post was refused: the catalog cannot be written
    RemoveFailed,          // a deletion failed
    ReadOnlyCatalog,       // opened for reading only: the file cannot be written
    ReadOnlyFolder,        // opened for reading only: the program folder cannot be written
    DamagedUnreplaceable,  // damaged, and a read-only catalog cannot be replaced
    DamagedSetAside,       // damaged, kept as `other`, a new catalog started
    DamagedNotSetAside,    // damaged, and setting it aside failed (`other` says why)
  };
  Kind kind;
  QString path;    // the catalog file (the program folder for ReadOnlyFolder)
  QString detail;  // the engine's reason
  int records = 0;
  QString other;
};

struct CatalogStatements;

class CatalogConnection {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr char kFileName[] = "Lumivex.dat";
  // Posted records are committed at least this often (and every kBatchSize
  // records), so a killed run loses at most this much of its work.
  static constexpr std::chrono::milliseconds kCommitInterval{500};
  static constexpr int kBatchSize = 64;
  // How long a write waits for another copy of the program to finish its own.
  static constexpr std::chrono::milliseconds kBusyTimeout{5000};
  static constexpr int kUntilFlush = 0x7fffffff;

  CatalogConnection();
  ~CatalogConnection();
  CatalogConnection(const CatalogConnection&) = delete;
  CatalogConnection& operator=(const CatalogConnection&) = delete;

  // Called after the connection opened or closed: the cursor starts over.
  void setOnReset(std::function<void()> onReset) { onReset_ = std::move(onReset); }

  void setDatabase(const QString& folder);
  QString database() const { return folder_; }
  QString filePath() const;
  bool fileExists() const;
  bool createTable(QString* error);
  void setSmallCacheMode(bool on) { smallCache_ = on; }
  bool smallCacheMode() const { return smallCache_; }
  bool open(QString* error);
  bool isOpen() const { return db_ != nullptr; }
  bool isReadOnly() const { return db_ && readOnly_; }
  // Commits what was posted, rolls back whatever could not be, and closes.
  void close();

  sqlite3* handle() const { return db_; }
  CatalogStatements& statements() { return *stmts_; }

  // Transactions. Before a read: follows a replaced file (only while
  // `cursorIdle`: nothing appended or edited) and opens or renews the snapshot.
  void prepareRead(bool cursorIdle);
  void beginReading() { beginReading(now()); }
  // Opens the write batch (or goes on with it); false with the failure noted.
  bool beginWriting();
  // Commits the open transaction; false when posted records were lost.
  bool commitOpen();
  // Called after a write: commits when the batch is full or old enough;
  // false when that commit failed.
  bool afterWrite();
  bool commitIfDue(bool longWorkAhead);
  bool flushBuffers();
  void setWriteBatch(int writes);
  int pendingWrites() const { return pendingWrites_; }

  // Failures. A change starts by clearing the last failure, or records the
  // read-only refusal and returns false.
  bool beginChange();
  // Records the failure of a statement; a damaged file is marked for
  // recoverFromDamage().
  void fail(int rc, const QString& what);
  // A write statement failed: its failure is recorded, and when the engine
  // rolled the whole batch back, the batch is gone (told when `tellLost`).
  void writeFailed(int rc, const QString& what, bool tellLost);
  Failure lastFailure() const { return lastFailure_; }
  QString lastError() const { return lastError_; }
  bool damaged() const { return damaged_; }
  enum class Recovery { NotReplaced, Reopened, Retry };
  // Sets a damaged file aside, starts a new catalog and reopens; Retry when
  // the failed operation may be tried once more.
  Recovery recoverFromDamage();

  // A post or a deletion failed (not for damage): tells the user once per kind.
  void tellPostFailed();
  void tellRemoveFailed();
  bool hasNotice() const { return !notices_.empty(); }
  std::vector<CatalogNotice> takeNotices();

  // Rebuilds the catalog from another table's rows; the connection is open.
  bool importRows(const std::vector<Record>& rows, QString* error);

 private:
  bool openConnection(QString* error);
  void closeConnection();
  void notice(unsigned onceKey, CatalogNotice notice);
  unsigned onceKeyFor(Failure kind) const;
  void followReplacedFile(Clock::time_point t, bool cursorIdle);
  void beginReading(Clock::time_point t);
  void armTimer();
  void onTimer();
  // The time, to a few milliseconds (a coarse clock costs a fraction of a
  // precise one, and it is read on every lookup).
  Clock::time_point now() const;

  struct Timer;
  QString folder_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<CatalogStatements> stmts_;
  std::unique_ptr<Timer> timer_;
  std::function<void()> onReset_;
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
  std::vector<CatalogNotice> notices_;
  unsigned toldKinds_ = 0;
  int writeBatch_ = 0;  // 0: the default batch
  friend struct CatalogTableAccess;
};

}  // namespace lvx::catalog
