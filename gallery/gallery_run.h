#pragma once
// Html ▸ Create Html Pages: the gallery run. It asks for the settings in the
// wizard, copies the pictures of the source folder tree into the output
// folder (keeping the folder structure), collects what the output tree holds,
// writes the directory page and every folder's index pages, makes a GIF or
// JPEG thumbnail of each picture, fills the index pages and writes the picture
// pages, and opens the directory page in the desktop's web browser.
//
// The run serves messages after showing the progress dialog, after each copy
// and at the start of each picture of the page step (the file search also
// does between entries). The progress dialog's Cancel sets `CopyCancelled`
// and `BuildCancelled`; each step tests its flag at the head of every item.
// A cancelled run never starts the browser and leaves the gallery as far as
// it got. While a run serves messages no second run can start; when the main
// window closes meanwhile (the process lists are released) the run touches
// nothing more.
//
// A run never replaces a file it did not write itself: what the runs write is
// recorded in the output folder (gallery_manifest.h), and before the copy
// step the run asks once whether files that no earlier gallery wrote may be
// replaced. It never copies the output folder into itself: pictures below
// the output folder are left out of the copy (with the output folder being
// the source folder, the gallery is made of the pictures where they are).
// Copies and thumbnails that fail, and pictures whose names are not UTF-8,
// are named in one message at the end, before the browser opens.

#include "gallery/dialogs.h"
#include "gallery/gallery_collector.h"
#include "gallery/gallery_manifest.h"
#include "gallery/gallery_names.h"
#include "gallery/page_writers.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"

#include <QSize>
#include <QString>

namespace lvx::gallery {

// What the run shows: the wizard, the progress dialog, message boxes, the web
// browser and the question before files are replaced.
struct GalleryWindows {
  IGalleryWizard& wizard;
  IProgressDialog& progress;
  IPrompts& prompts;
  IDesktop& desktop;
  IReplaceQuestion& question;
};

inline constexpr char kCopyingFiles[] = "Copying Files";
inline constexpr char kCreatingHtml[] = "Creating HTML";
inline const QString kNoFolderSelected = QStringLiteral("Select a folder to make a gallery of.");
inline const QString kNoPictures = QStringLiteral("There are no pictures in the output folder to make pages of.");
// %1: the folder. The file search takes a folder and its pattern in at most
// FileSearch::kMaxSearchFile characters.
inline const QString kPathTooLong = QStringLiteral("The path of this folder is too long for a gallery:\n%1");
// A source folder that has no name of its own ("/").
inline constexpr char kRootFolderName[] = "root";
// %1: how many; the first of them follow, one per line.
inline const QString kNotFromAGallery =
    QStringLiteral("%1 files in the output folder are not from an earlier gallery and would be replaced.");
inline const QString kNotComplete = QStringLiteral("The gallery is not complete: %1 of its files could not be written.");
// Why a file the user did not let the run replace was not written.
inline const QString kNotReplaced = QStringLiteral("not replaced, it is not from an earlier gallery");
// How many names a message names before "... and N more".
inline constexpr int kNamedInAMessage = 10;

// The question before files are replaced, naming the first of them.
QString replaceQuestionText(const QStringList& relativePaths);
// The message at the end of a run whose copies or thumbnails failed; each
// failure is "<path in the output folder>: <why>".
QString failuresText(const QStringList& failures);

// The size to resample a picture to, whose header gives `format`, `width` and
// `height`. With the aspect ratio kept, the longer side gets its limit (a
// square counts as tall) and the other side follows the proportions of the
// picture as the run loads it (a JPEG at a quarter, its sides rounded up),
// truncated, at least 1. Otherwise the picture is stretched to the limits.
// Limits below 1 count as 1.
QSize thumbnailSize(image::Format format, int width, int height, int limitWidth, int limitHeight, bool keepAspect);

// The name the source folder gets inside the output folder: its last part.
QString sourceFolderName(const QString& sourceFolder);

class GalleryRun {
 public:
  // `work` is the run's own work image: thumbnails are decoded, resampled and
  // saved in it, and nothing of it is kept between pictures.
  GalleryRun(GalleryState& state, ProcessLists& lists, settings::SettingsStore& settings, image::WorkImage& work,
             GalleryCollector& collector, GalleryWindows windows, IMessagePump& pump);

  // The whole run for the folder selected in the tree (ending with "/").
  // Does nothing while a run is going on.
  void JfMenuItem40Click(const QString& sourceFolder);

  bool running() const { return running_; }

 private:
  // Serves messages; false (and the progress dialog closed) once the main
  // window has released the lists meanwhile.
  bool serveMessages();
  bool gone();
  // What the run will write, from the source pictures in the gallery list and
  // what the output folder holds now; asks before replacing what is not from
  // an earlier gallery, and records it all. False: the run ends here.
  bool planOutput(const QString& sourceFolder, const QString& outputFolder, const QString& thumbnailExtension);
  void copyStep(const QString& sourceFolder, const QString& outputFolder);
  // Steps 8 to 10; false when a page could not be written (reported).
  bool groupFolders(const QString& outputFolder, const QString& directoryPage);
  bool pageStep(const QString& outputFolder, int quality);
  bool pageFailed(const QString& path);
  void noteUnreadable(const QStringList& paths);
  void noteFailure(const QString& outputFolder, const QString& path, const QString& why);
  // What the run has to say at its end: failures and names left out.
  QString endText() const;

  GalleryState& state_;
  ProcessLists& lists_;
  settings::SettingsStore& settings_;
  image::WorkImage& work_;
  GalleryCollector& collector_;
  GalleryWindows windows_;
  IMessagePump& pump_;
  PageWriters writers_;
  GalleryManifest manifest_;
  GalleryNames names_;
  QStringList failures_;
  QStringList unreadable_;
  bool running_ = false;
  bool abandoned_ = false;  // the main window closed while the run served messages
  bool planned_ = false;    // the manifest names this run's files

  // Counters of the page step.
  int cellPosition_ = 0;
  int cellsOnPage_ = 0;
  int pageNumber_ = 0;
  QString currentKey_;
};

}  // namespace lvx::gallery
