#pragma once
// The main window's shared state and the process-wide lists: the flags,
// counters, texts and lists through which the commands talk to each other and
// to the long loops that run inside the message pump. The state comes in
// slices, one per owner; each class takes the slice it reads and writes.

#include "platform/fs.h"
#include "state/locate_options.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace lvx {

// Flags are bytes tested for 1 / 0; every slice starts zero-initialised.

// The folder load and the shown folder: the stop flag, the load's place in
// the file list, the picture it works on and the folder's totals.
struct LoadState {
  std::uint8_t StopLoading = 0;
  std::int32_t ScanIndex = 0;
  long double FolderBytes = 0;
  QString FilesText;
  QString StatusText;
  QString CurrentFile;
};

// Thumbnail builds: the lookup options and what the last build queried and wrote.
struct BuildState {
  catalog::LocateOptions LocateOptions;
  lvx::FileInfo FileInfo;
  long double CurrentFileBytes = 0;
  QString QueryPath;
  QString ThumbPath;
};

// Scan Directory.
struct ScanState {
  std::uint8_t ScanRunning = 0;
};

// Remove Orphans.
struct OrphanState {
  std::uint8_t OrphanStop = 0;
  std::int32_t CatalogRecordCount = 0;
};

// The gallery run.
struct GalleryState {
  std::uint8_t CopyCancelled = 0;
  std::uint8_t BuildCancelled = 0;
  std::uint8_t OpenWhenDone = 0;
};

// The slide show.
struct ShowState {
  std::uint8_t SlideShowRunning = 0;
};

// One instance, owned by the main window.
struct MainState {
  LoadState load;
  BuildState build;
  ScanState scan;
  OrphanState orphans;
  GalleryState gallery;
  ShowState show;
};

// Created before any window exists, released by the main window's close event.
struct ProcessLists {
  std::unique_ptr<QStringList> FolderFiles;
  std::unique_ptr<QStringList> SlideShowList;
  std::unique_ptr<QStringList> GalleryList;
  std::unique_ptr<QStringList> ScanFiles;
  std::int32_t FolderFileCount = 0;

  // Creates the four lists empty.
  void create();
  // Releases them in the order ScanFiles, gallery list, SlideShowList, FolderFiles.
  void release();
  bool alive() const { return FolderFiles != nullptr; }
};

// The process's instance (module initialisation creates its lists).
ProcessLists& processLists();

// Megabytes as the status bar shows them: bytes x 0.0000009765625 (that is,
// divided by 1,024,000) with two decimals and " MB".
QString megabytesText(long double bytes);
// "<count> Files".
QString filesText(int count);

}  // namespace lvx
