#pragma once
// The catalog's files in the program folder, and the rules that let several
// running copies of the program share them:
//  - "Lumivex.dat" is created, or set aside when damaged, only while holding
//    the creation lock (".Lumivex.lock"), so two copies never build or move it
//    at the same time and never remove each other's files;
//  - every run marks itself with a locked file ".Lumivex-<pid>.run"; a marker
//    nobody holds any more is a run that ended without closing (killed), whose
//    temporary files are removed at the next start. The temporary files a run
//    writes beside the user's pictures (a save) are noted in its marker while
//    they exist, so the next start finds them wherever they are.

#include "platform/image/atomic_file.h"

#include <QString>

#include <sys/types.h>

namespace lvx::catalog::files {

// The identity of a file (device and inode): tells whether the file at a path
// is still the one that was opened.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool valid() const { return inode != 0; }
  bool operator==(const FileId&) const = default;
};
// Follows symbolic links; invalid when nothing is there.
FileId fileIdOf(const QString& path);

// The exclusive lock on the program folder's ".Lumivex.lock", held while the
// catalog file is created or set aside. Waits a few seconds at most.
class CreationLock {
 public:
  explicit CreationLock(const QString& folder);
  ~CreationLock();
  CreationLock(const CreationLock&) = delete;
  CreationLock& operator=(const CreationLock&) = delete;
  bool held() const { return fd_ >= 0; }
  QString error() const { return error_; }

 private:
  int fd_ = -1;
  QString error_;
};

// The name under which a new catalog is built before it is moved into place.
QString creationTempPath(const QString& catalogPath);

// Moves the catalog at `catalogPath` and its log aside under the first free
// backup name ("Lumivex.dat.bad", "….bad.1", …), but only while the file there
// is still `expected` (when valid): another copy of the program may have set
// it aside and started a new one already. Call with the creation lock held.
// Returns the backup name; empty when nothing was moved, with `error` set when
// moving failed.
QString setAsideCatalog(const QString& catalogPath, FileId expected, QString* error);

// What the start of a run found and did.
struct SessionStart {
  int deadRuns = 0;        // runs that ended without closing
  int otherLiveRuns = 0;   // other copies of the program running now
  int removedTemporaries = 0;
  int keptTemporaries = 0;  // too young to be sure nobody writes them
  bool firstSweep = false;  // the folder had never been walked for leftovers
};

// Marks this run in `programFolder` (once per process and folder; the marker
// goes when the process ends normally) and, when an earlier run ended without
// closing (or the folder was never walked before: versions that marked no
// runs), removes our leftover temporary files: hidden ".Thmb_*.tmp" files
// under "ThumbNails/" and a half-built catalog. A temporary file is only
// removed when it is older than a few seconds (a minute while another copy of
// the program runs), so a file another copy is writing is never touched.
// The temporary files a dead run noted in its marker (hidden "*.tmp" files of
// its saves) are its own: they are removed whatever their age.
SessionStart beginSession(const QString& programFolder);

// Notes the temporary files of this run's saves in its marker in
// `programFolder` (see beginSession). Without a marker of this run there (a
// folder that cannot be written) nothing is noted.
class RunTemporaryLog : public image::TemporaryLog {
 public:
  explicit RunTemporaryLog(const QString& programFolder);
  void begin(const std::string& path) override;
  void end(const std::string& path) override;

 private:
  std::string folder_;
};

}  // namespace lvx::catalog::files
