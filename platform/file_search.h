#pragma once
// Recursive search of a folder tree by name patterns, reporting every match
// through an event. The slide show, Scan Directory and the gallery run each
// own one. The search runs synchronously inside `Start` and serves pending
// messages after every entry, so a handler run there may set `Stop`.

#include "platform/ports.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace lvx {

// What the search knows of one entry it reports.
struct SearchRecord {
  QString name;               // the entry's name, without folder
  std::int64_t size = 0;      // bytes; 0 for a folder
  std::int64_t mtime = 0;     // last write, seconds since the epoch
  std::uint32_t attributes = 0;  // st_mode bits
  bool isFolder = false;
};

class FileSearch {
 public:
  // `SearchFile` holds at most this many characters; longer texts lose their end.
  static constexpr int kMaxSearchFile = 255;

  explicit FileSearch(IMessagePump& pump);

  // A folder path ending with "/" followed by one or more patterns separated
  // by ";" ("/photos/*.jpg;*.png"), cut to kMaxSearchFile characters.
  void setSearchFile(const QString& text);
  const QString& searchFile() const { return searchFile_; }

  bool RecurseSubFolders = true;
  // Set to end a running search; `Start` clears it first.
  bool Stop = false;
  // Entries reported by the last `Start`.
  int FilesFound = 0;

  // Once per match: `fullpath` is the folder holding the entry, ending with "/";
  // the entry's own path is `fullpath + info.name`.
  std::function<void(const QString& fullpath, const SearchRecord& info)> OnFileFind;
  // Once at the end of every `Start`, also after a stop.
  std::function<void()> OnFinish;

  // Runs the whole search. The patterns are taken in order; for each one the
  // tree is walked depth first from the folder of `SearchFile`: a folder's
  // matching entries (files and folders) in case-insensitive name order, then
  // its subfolders in that order. A name matching two patterns is reported
  // twice. `Stop` is tested before every entry, messages are served after
  // every entry. A folder reached twice (a symbolic-link loop) is walked once
  // per pattern; unreadable folders are passed over.
  void Start();

  // True when `name` matches one pattern ("*" and "?" wildcards, letter case
  // ignored; "*.*" matches every name, with or without a dot).
  static bool matches(const QString& pattern, const QString& name);

 private:
  struct Walk;
  void walk(Walk& w, const QByteArray& folder, const QString& folderText);

  IMessagePump& pump_;
  QString searchFile_;
};

}  // namespace lvx
