/*
 * Watches a single folder through one nonblocking inotify descriptor and turns its records into
 * batches of named file events. The constructor opens the descriptor and attaches a socket
 * notifier that calls readEvents whenever data is waiting. watch swaps the single watch descriptor
 * wd_ for a new folder. readEvents drains every pending record and parses it with
 * parseInotifyRecords, keeping only records for the current wd_. It merges the results into one
 * batch and hands that batch to `changed`.
 */
#include "platform/folder_watcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace lvx {

namespace {

// IN_ONLYDIR makes inotify_add_watch fail on a path that is not a folder. IN_EXCL_UNLINK stops
// events from children after they are unlinked.
constexpr std::uint32_t kMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

}  // namespace

FolderEvents parseInotifyRecords(const char* bytes, std::size_t size, int wd) {
  FolderEvents out;
  std::size_t at = 0;
  // The bound check below keeps `at` at or below `size`, so this subtraction cannot wrap.
  while (size - at >= sizeof(inotify_event)) {
    inotify_event e;
    std::memcpy(&e, bytes + at, sizeof e);
    const std::size_t record = sizeof(inotify_event) + e.len;
    // Example: with 20 bytes left, a 16-byte header and a name length of 16, 16 > 4 and parsing
    // stops.
    if (e.len > size - at - sizeof(inotify_event)) break;  // cut short: never read past the buffer
    const char* name = bytes + at + sizeof(inotify_event);
    at += record;
    // An overflow record carries wd -1, so it is checked before the watch-descriptor filter.
    if (e.mask & IN_Q_OVERFLOW) {
      out.overflow = true;
      continue;
    }
    // Records still queued for a watch that watch() has already replaced.
    if (e.wd != wd) continue;  // a folder watched before
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
      out.folderGone = true;
      continue;
    }
    // A record with no name concerns the watched folder itself. Records flagged IN_ISDIR concern
    // subfolders.
    if (e.len == 0 || (e.mask & IN_ISDIR)) continue;
    FolderEvent ev;
    // The name is padded with NUL bytes up to e.len; strnlen trims the padding.
    ev.name = QFile::decodeName(QByteArray(name, static_cast<int>(strnlen(name, e.len))));
    ev.cookie = e.cookie;
    // The first bit that matches, in this order, decides the kind.
    if (e.mask & IN_CREATE) ev.kind = FolderEvent::Created;
    else if (e.mask & IN_MODIFY) ev.kind = FolderEvent::Written;
    else if (e.mask & IN_CLOSE_WRITE) ev.kind = FolderEvent::Closed;
    else if (e.mask & IN_MOVED_TO) ev.kind = FolderEvent::MovedIn;
    else if (e.mask & IN_MOVED_FROM) ev.kind = FolderEvent::MovedOut;
    else if (e.mask & IN_DELETE) ev.kind = FolderEvent::Removed;
    else if (e.mask & IN_ATTRIB) ev.kind = FolderEvent::Changed;
    else continue;
    out.events.push_back(std::move(ev));
  }
  return out;
}

InotifyFolderWatcher::InotifyFolderWatcher(QObject* parent) : QObject(parent) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;  // no watching: the folder shows what a load found
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &InotifyFolderWatcher::readEvents);
}

InotifyFolderWatcher::~InotifyFolderWatcher() {
  if (fd_ >= 0) ::close(fd_);
}

bool InotifyFolderWatcher::watch(const QString& folder) {
  // The call does nothing when the folder is already watched or watching has already stopped. A
  // folder whose earlier add failed (wd_ is -1) is tried again.
  if (folder == folder_ && (wd_ >= 0 || folder.isEmpty())) return true;
  if (fd_ >= 0 && wd_ >= 0) ::inotify_rm_watch(fd_, wd_);
  wd_ = -1;
  folder_ = folder;
  // Stopping always succeeds. Without an inotify descriptor, any real folder reports false.
  if (folder.isEmpty() || fd_ < 0) return folder.isEmpty();
  wd_ = ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), kMask);
  return wd_ >= 0;
}

void InotifyFolderWatcher::readEvents() {
  // NOTE: aligned as the kernel's records are; a read returns whole records.
  alignas(inotify_event) char buffer[64 * 1024];
  FolderEvents all;
  all.folder = folder_;
  for (;;) {
    // The descriptor is nonblocking, so once the queue is drained, read returns -1 and the loop
    // ends.
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    FolderEvents some = parseInotifyRecords(buffer, static_cast<std::size_t>(n), wd_);
    all.overflow = all.overflow || some.overflow;
    all.folderGone = all.folderGone || some.folderGone;
    for (FolderEvent& e : some.events) all.events.push_back(std::move(e));
  }
  // Clearing wd_ makes a later watch() of the same folder add a fresh watch instead of returning
  // early.
  if (all.folderGone) wd_ = -1;  // the kernel dropped the watch
  // No callback runs for a batch with nothing in it, or when watching was stopped while records
  // were queued.
  if ((all.events.empty() && !all.overflow && !all.folderGone) || folder_.isEmpty()) return;
  if (changed) changed(all);
}

}  // namespace lvx
