#pragma once
// File-system helpers shared by every subsystem: directory queries with packed
// dates, path splitting, the program folder and listing a folder by a mask.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

namespace lvx {

// Packed 16-bit file-system date and time of a local time.
//   time = hours * 2048 + minutes * 32 + seconds / 2
//   date = (year - 1980) * 512 + month * 32 + day
int packedTime(const std::tm& local);
int packedDate(const std::tm& local);
// Both from a time_t in the local time zone.
void packTimestamp(std::time_t when, int* packed_date, int* packed_time);

// Result of the directory query on one file.
struct FileInfo {
  std::int64_t size = 0;
  std::uint32_t attributes = 0;
  int time = 0;  // packed
  int date = 0;  // packed
  QString name;  // file name with its extension
  std::int64_t mtime = 0;  // last write, seconds since the epoch
};

// Queries one file (not following the folder listing); false when it is missing.
bool queryFileInfo(const QString& path, FileInfo* info);

bool fileExists(const QString& path);  // an existing entry that is not a folder
// A listed name whose bytes are not UTF-8 comes back with replacement
// characters; that text names no file in `folder` (and two such names could
// read the same), so the file cannot be opened by it.
bool isUnreadableName(const QString& folder, const QString& name);
// The one message about pictures left out for such names (the first ten named).
QString unreadableNamesText(const QStringList& names);
bool folderExists(const QString& path);
// Creates the folder and any missing folders above it.
bool forceDirectories(const QString& path);
// A folder path ending in exactly the "/" it needs (an empty path stays empty).
QString withTrailingSlash(QString folder);

// A path split into its parts: no drive on this platform; directory from the
// first "/" to the last one inclusive; name up to the last "."; extension from
// the last "." (dot included), empty when there is none.
struct PathParts {
  QString drive;
  QString directory;
  QString name;
  QString extension;
  QString folder() const { return drive + directory; }
};
PathParts splitPath(const QString& path);

// The folder of the running executable, with a trailing "/".
QString executableFolder();

// One entry of a folder listing: the name and what the listing's stat gave.
struct ListedFile {
  QString name;
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // seconds since the epoch
  std::int64_t mtimeNs = 0;  // the nanoseconds of the last write
  std::uint64_t inode = 0;
  // The same file as when it was listed: same inode, size and last write.
  bool sameFileAs(const ListedFile& o) const {
    return inode == o.inode && size == o.size && mtime == o.mtime && mtimeNs == o.mtimeNs;
  }
};

// The folder's ordinary, non-hidden files whose names match one of the mask's
// ";"-separated patterns ("*.jpg;*.png"), ignoring letter case, sorted by name
// ignoring case (exact comparison breaks ties). Missing folder: empty list.
std::vector<ListedFile> listFolder(const QString& folder, const QString& mask);
// One name of a folder as listFolder would list it; nullopt when the listing
// would leave it out (gone, not an ordinary file, hidden, not matching).
std::optional<ListedFile> listOne(const QString& folder, const QString& name, const QString& mask);

// Case-insensitive ordering used for every list shown to the user; ties are
// broken by exact comparison so the order is total.
bool lessIgnoringCase(const QString& a, const QString& b);

}  // namespace lvx
