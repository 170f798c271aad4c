#pragma once
// The catalog: one record per picture that has a thumbnail, in the table
// "Lumivex" of the file "Lumivex.dat" in the program folder (SQLite). The
// interface is a cursor over records, as the browser's commands use it: locate
// by file name, append / edit / post, delete, walk, count.

#include <QString>
#include <cstdint>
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

  enum class State { Closed, Browse, Append, Edit };

  CatalogTable();
  ~CatalogTable();
  CatalogTable(const CatalogTable&) = delete;
  CatalogTable& operator=(const CatalogTable&) = delete;

  // The folder that holds the table file (the program folder, trailing "/").
  void setDatabase(const QString& folder);
  QString database() const { return folder_; }
  QString filePath() const;
  bool fileExists() const;

  // Creates "Lumivex.dat" with the twelve fields and twelve indexes.
  bool createTable(QString* error = nullptr);

  // A small fixed page cache instead of a large one; set before opening.
  void setSmallCacheMode(bool on) { smallCache_ = on; }
  bool smallCacheMode() const { return smallCache_; }

  // Opening an open table does nothing. A missing file is created first; a
  // file that is not a catalog is refused (with the reason) and left alone.
  bool open(QString* error = nullptr);
  bool isOpen() const;
  // Stores buffered changes and closes. A record still being appended or
  // edited (never posted) is discarded.
  void close();

  // Moves to the first record, in "Filename" index order, whose Filename
  // equals `path` (letter case included unless options say otherwise).
  // A pending append or edit that was never posted is discarded first.
  bool locate(const QString& path, LocateOptions options);

  // Starts a new, empty record; post() stores it.
  void append();
  // Puts the current record into edit state (also right after append()).
  void edit();
  // Stores the record being appended or edited. Records reach the file in
  // batches; a process killed at any moment leaves a catalog that opens and
  // holds only complete records.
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

  // Makes buffered changes durable without closing.
  void flushBuffers();
  // Changes (posts and deletions) stored per commit until the table closes.
  // A walk that deletes many records (Remove Orphans) stores them all at its
  // flushBuffers() with kUntilFlush; 0 restores the default batch.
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
  // After a walk step: remembers where the cursor stands, or marks the end.
  bool land(bool found);
  QString folder_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> stmts_;
  Record current_;
  State state_ = State::Closed;
  bool eof_ = true;
  bool smallCache_ = false;
  int pendingWrites_ = 0;
  int writeBatch_ = 0;  // 0: the default batch
  friend struct CatalogTableAccess;
};

// Start-up: points the table at the program folder, creates the file when it
// is missing and imports the legacy Paradox catalog ("Lumivex.db") when it is
// there. Returns the import's error text when the import failed (the legacy
// files then stay), empty otherwise.
QString openCatalogAtStartup(CatalogTable& table, const QString& programFolder);

// The thumbnail file of a picture: program folder + "ThumbNails/" + the
// picture's directory (without its leading "/") + "Thmb_" + name + extension +
// ".jpg". When `createFolders` is set, the folder is created when missing.
QString thumbnailPathFor(const QString& programFolder, const QString& picturePath,
                         bool createFolders = true);

}  // namespace lvx::catalog
