#pragma once
// Watching one folder for changes to the files in it.
//
// NOTE: inotify directly rather than QFileSystemWatcher: a folder watch of
// QFileSystemWatcher says only "something changed here" and misses a picture
// rewritten in place (its events for a folder leave out writes), so every
// change would mean listing the whole folder and a watch per file would be
// needed for rewrites (thousands of watches for a large folder). One inotify
// watch names the file of each event, and says when a copy has finished
// writing (close after write), so a picture is read once it is whole.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QSocketNotifier;

namespace lvx {

struct FolderEvent {
  enum Kind {
    Created,   // a new entry (its content may still be coming)
    Written,   // content written (more may follow)
    Closed,    // closed after writing: the content is whole
    MovedIn,   // renamed into the folder (whole at once)
    MovedOut,  // renamed out of the folder (or to another name in it)
    Removed,
    Changed,   // attributes or times changed
  };
  Kind kind = Changed;
  QString name;             // the entry's name, without folder
  std::uint32_t cookie = 0;  // pairs the two halves of a rename
};

// One batch of what happened in the folder.
struct FolderEvents {
  QString folder;  // ending with "/"
  std::vector<FolderEvent> events;
  bool overflow = false;    // events were lost: list the folder again
  bool folderGone = false;  // the folder itself was removed, renamed or unmounted
};

class IFolderWatcher {
 public:
  virtual ~IFolderWatcher() = default;
  // Watches `folder` (ending with "/") instead of the folder watched before;
  // an empty path stops watching. False when the folder cannot be watched.
  virtual bool watch(const QString& folder) = 0;
  virtual QString watched() const = 0;
  // Called from the message loop with each batch of events; entries that are
  // folders are left out.
  std::function<void(const FolderEvents&)> changed;
};

class InotifyFolderWatcher : public QObject, public IFolderWatcher {
  Q_OBJECT

 public:
  explicit InotifyFolderWatcher(QObject* parent = nullptr);
  ~InotifyFolderWatcher() override;

  bool watch(const QString& folder) override;
  QString watched() const override { return folder_; }

  // Reads and delivers what is waiting (the socket notifier calls it).
  void readEvents();

 private:
  int fd_ = -1;
  int wd_ = -1;
  QString folder_;
  QSocketNotifier* notifier_ = nullptr;
};

// Parses a buffer of inotify records (bounded: a record that claims more
// bytes than remain ends the parse). Exposed for tests.
FolderEvents parseInotifyRecords(const char* bytes, std::size_t size, int wd);

}  // namespace lvx
