#pragma once
// Thumbnails ▸ Scan Directory: builds the thumbnails of every picture below
// the selected folder in advance. The folder tree is searched first (one walk
// per pattern of the scan mask), then the pictures found are built one by one
// in path order; both phases serve messages, so Escape can end either.

#include "catalog/thumbnail_pipeline.h"
#include "platform/file_search.h"
#include "platform/ports.h"
#include "state/main_state.h"

#include <QString>
#include <functional>
#include <memory>

namespace lvx {

// The scan's own patterns; the other picture names follow them
// (image::pictureMask), the whole appended to the selected folder.
inline constexpr char kScanMask[] = "*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.pcx;*.png;*.wmf;*.emf;*.ico;*.cur";

inline const QString kScanningForFiles = QStringLiteral("Scanning For Files ESC to Stop");
inline const QString kStopping = QStringLiteral("Stopping ...");

// "Processing <i> of <count> <path>", the text of status panel 3 per picture.
QString processingText(int index, int count, const QString& path);

// True for the program's own thumbnail files: names starting with "thmb_",
// whatever the letter case.
bool isThumbnailFileName(const QString& path);

class DirectoryScan {
 public:
  // Builds one picture's thumbnail and record unless the catalog has it.
  using BuildThumbnail = std::function<void(const QString& path)>;
  // Starts building ahead for one scan (null: the builds work alone).
  using StartAhead = std::function<std::unique_ptr<BuildAhead>()>;

  // `state` carries ScanRunning; `lists` holds ScanFiles; the tree gives the
  // folder; panel 3 of `status` and `progress` show how far the scan is.
  // Pictures whose names cannot be opened are named in one message through `prompts`.
  DirectoryScan(ScanState& state, ProcessLists& lists, IFolderTree& tree, IStatusBar& status,
                IProgressBar& progress, IMessagePump& pump, IScreenCursor& cursor, IPrompts& prompts,
                BuildThumbnail build, StartAhead startAhead = {});

  // The whole scan; returns when it is done or stopped.
  void run();
  // A key typed in the main window: Escape stops a running scan.
  void keyPress(QChar key);
  // One entry found by the search (the search's OnFileFind).
  void fileFind(const QString& fullpath, const SearchRecord& info);

  // The search of the scan's first phase.
  FileSearch& FSearch2() { return search_; }

 private:
  // Serves messages for the search and ends the search as soon as the scan
  // has been told to stop (Escape, the close request, a scan run inside this
  // one): the search itself only knows its own Stop switch.
  class SearchPump : public IMessagePump {
   public:
    SearchPump(IMessagePump& pump, const ScanState& state, FileSearch& search)
        : pump_(pump), state_(state), search_(search) {}
    void processEvents() override;

   private:
    IMessagePump& pump_;
    const ScanState& state_;
    FileSearch& search_;
  };

  ScanState& state_;
  ProcessLists& lists_;
  IFolderTree& tree_;
  IStatusBar& status_;
  IProgressBar& progress_;
  IMessagePump& pump_;
  IScreenCursor& cursor_;
  IPrompts& prompts_;
  QStringList unreadable_;  // names of this scan that are not UTF-8
  BuildThumbnail build_;
  StartAhead startAhead_;
  SearchPump searchPump_;
  FileSearch search_;
};

}  // namespace lvx
