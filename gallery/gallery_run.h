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

#include "catalog/main_state.h"
#include "gallery/dialogs.h"
#include "gallery/gallery_collector.h"
#include "gallery/page_writers.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"

#include <QSize>
#include <QString>

namespace lvx::gallery {

// What the run shows: the wizard, the progress dialog, message boxes and the
// web browser.
struct GalleryWindows {
  IGalleryWizard& wizard;
  IProgressDialog& progress;
  IPrompts& prompts;
  IDesktop& desktop;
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

// The size to resample a picture of `width` x `height` to. With the aspect
// ratio kept, the longer side gets its limit (a square counts as tall) and the
// other side is -1: it follows the proportions of the picture as loaded.
// Otherwise the picture is stretched to the limits. Limits below 1 count as 1.
QSize thumbnailTarget(int width, int height, int limitWidth, int limitHeight, bool keepAspect);

// The name the source folder gets inside the output folder: its last part.
QString sourceFolderName(const QString& sourceFolder);

class GalleryRun {
 public:
  // `work` is the run's own work image: thumbnails are decoded, resampled and
  // saved in it, and nothing of it is kept between pictures.
  GalleryRun(MainState& state, ProcessLists& lists, settings::SettingsStore& settings, image::WorkImage& work,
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
  void copyStep(const QString& sourceFolder, const QString& outputFolder);
  // Steps 8 to 10; false when a page could not be written (reported).
  bool groupFolders(const QString& outputFolder, const QString& directoryPage);
  bool pageStep(const QString& outputFolder, const QString& thumbnailExtension, int quality);
  bool pageFailed(const QString& path);

  MainState& state_;
  ProcessLists& lists_;
  settings::SettingsStore& settings_;
  image::WorkImage& work_;
  GalleryCollector& collector_;
  GalleryWindows windows_;
  IMessagePump& pump_;
  PageWriters writers_;
  bool running_ = false;
  bool abandoned_ = false;  // the main window closed while the run served messages

  // Counters of the page step.
  int cellPosition_ = 0;
  int cellsOnPage_ = 0;
  int pageNumber_ = 0;
  QString currentKey_;
};

}  // namespace lvx::gallery
