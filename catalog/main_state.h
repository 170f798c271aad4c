#pragma once
// The main window's shared state and the process-wide lists: the flags,
// counters, texts and lists through which the commands talk to each other and
// to the long loops that run inside the message pump.

#include "catalog/catalog_table.h"
#include "platform/fs.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace lvx {

// Owned by the main window; zero-initialised. Flags are bytes tested for 1 / 0.
struct MainState {
  std::uint8_t StopLoading = 0;
  std::uint8_t ScanRunning = 0;
  std::uint8_t SlideShowRunning = 0;
  std::uint8_t OrphanStop = 0;
  std::uint8_t CopyCancelled = 0;
  std::uint8_t BuildCancelled = 0;
  std::uint8_t OpenWhenDone = 0;
  catalog::LocateOptions LocateOptions;
  std::int32_t ScanIndex = 0;
  std::int32_t CatalogRecordCount = 0;
  lvx::FileInfo FileInfo;
  long double FolderBytes = 0;
  long double CurrentFileBytes = 0;
  QString FilesText;
  QString QueryPath;
  QString StatusText;
  QString CurrentFile;
  QString ThumbPath;
};

// Created before any window exists, released by the main window's close event.
struct ProcessLists {
  std::unique_ptr<QStringList> FolderFiles;
  std::unique_ptr<QStringList> SlideShowList;
  std::unique_ptr<QStringList> GalleryList;
  std::unique_ptr<QStringList> ScanFiles;
  std::int32_t FolderFileCount = 0;
  lvx::PathParts PathParts;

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
