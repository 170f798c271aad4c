#include "gallery/gallery_run.h"

#include "catalog/thumbnail_builder.h"
#include "gallery/file_copy.h"
#include "platform/fs.h"
#include "platform/image/interrupt.h"
#include "platform/settings/settings_keys.h"

#include <QUrl>

#include <algorithm>

namespace lvx::gallery {

namespace keys = settings::keys;
using image::Format;
using image::JpegScale;

namespace {

QString withTrailingSlash(QString path) {
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

// The JPEG scale for a thumbnail: a quarter, unless the quarter-size picture
// would have to be enlarged to the thumbnail (then the full picture is used).
JpegScale thumbnailScale(const image::Params& p, QSize target) {
  if (p.format != Format::Jpeg || p.width <= 0 || p.height <= 0) return JpegScale::Quarter;
  const int quarterWidth = (p.width + 3) / 4;
  const int quarterHeight = (p.height + 3) / 4;
  if (target.width() > quarterWidth || target.height() > quarterHeight) return JpegScale::Full;
  return JpegScale::Quarter;
}

}  // namespace

QSize thumbnailTarget(int width, int height, int limitWidth, int limitHeight, bool keepAspect) {
  limitWidth = std::max(1, limitWidth);
  limitHeight = std::max(1, limitHeight);
  if (!keepAspect) return {limitWidth, limitHeight};
  if (height >= width) return {-1, limitHeight};
  return {limitWidth, -1};
}

QString sourceFolderName(const QString& sourceFolder) {
  const QStringList parts = sourceFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString::fromLatin1(kRootFolderName) : parts.last();
}

GalleryRun::GalleryRun(MainState& state, ProcessLists& lists, settings::SettingsStore& settings,
                       image::WorkImage& work, GalleryCollector& collector, GalleryWindows windows,
                       IMessagePump& pump)
    : state_(state),
      lists_(lists),
      settings_(settings),
      work_(work),
      collector_(collector),
      windows_(windows),
      pump_(pump),
      writers_(settings) {}

bool GalleryRun::gone() {
  if (!abandoned_ && !lists_.alive()) {
    abandoned_ = true;
    windows_.progress.close();
  }
  return abandoned_;
}

bool GalleryRun::serveMessages() {
  pump_.processEvents();
  return !gone();
}

bool GalleryRun::pageFailed(const QString& path) {
  windows_.progress.close();
  state_.OpenWhenDone = 0;
  windows_.prompts.showMessage(QStringLiteral("Could not write the page %1.").arg(path));
  return false;
}

void GalleryRun::JfMenuItem40Click(const QString& sourceFolderArg) {
  if (running_) return;  // a run is serving messages: this is a second click
  // Started while a large picture decodes: the run follows that decode.
  if (image::decodeServingMessages())
    return image::deferUntilDecodeEnds([this, sourceFolderArg] {
      if (lists_.alive()) JfMenuItem40Click(sourceFolderArg);
    });
  if (sourceFolderArg.isEmpty()) {
    windows_.prompts.showMessage(kNoFolderSelected);
    return;
  }
  running_ = true;
  abandoned_ = false;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  const QString source = withTrailingSlash(sourceFolderArg);

  // 1. Set up.
  const int quality = settings::read(settings_, keys::ThumbNailJpegQuality);
  state_.CopyCancelled = 0;
  state_.BuildCancelled = 0;
  state_.OpenWhenDone = 1;
  cellPosition_ = cellsOnPage_ = pageNumber_ = 0;
  currentKey_.clear();
  work_.setDurableWrites(false);  // a lost thumbnail is made again by the next run

  // 2. Wizard.
  if (!windows_.wizard.execute(source) || !lists_.alive()) return;

  // A folder whose search text would be cut short cannot be searched: say so
  // rather than make a gallery of some other folder's pictures.
  QString output = settings::read(settings_, keys::HtmlOutputDir, source);
  output = output.isEmpty() ? source : withTrailingSlash(output);
  for (const QString& folder : {source, output}) {
    if (folder.size() + 3 > FileSearch::kMaxSearchFile) {
      windows_.prompts.showMessage(kPathTooLong.arg(folder));
      return;
    }
  }

  // 3. Progress.
  windows_.progress.open(QString::fromLatin1(kCopyingFiles));
  if (!serveMessages()) return;

  // 4. Collect the source pictures.
  const int n = collector_.collect(source);
  if (gone()) return;
  windows_.progress.setMaximum(n);
  windows_.progress.setPosition(0);
  std::sort(lists_.GalleryList->begin(), lists_.GalleryList->end(), lessIgnoringCase);

  // 5. Background picture. NOTE: the output folder is made first, so that
  // the directory and index pages find their background even when the
  // folder is new.
  const QString background = writers_.backgroundImage();
  if (background != QLatin1String(keys::PageBackGroundImage.def)) {
    forceDirectories(output);
    copyReplacing(background, output + backgroundCopyName(background));  // result not examined
  }

  // 6. Copy, keeping the folder structure below the source folder's name.
  copyStep(source, output);
  if (abandoned_) return;

  // 7. Collect the output pictures, without the thumbnails of earlier runs.
  collector_.collect(output);
  if (gone()) return;
  QStringList& list = *lists_.GalleryList;
  list.removeIf([](const QString& entry) {
    return splitPath(entry).name.contains(QLatin1String(kThumbnailPrefix), Qt::CaseSensitive);
  });
  if (list.isEmpty()) {
    const bool cancelled = state_.CopyCancelled == 1 || state_.BuildCancelled == 1;
    windows_.progress.close();
    if (!cancelled) windows_.prompts.showMessage(kNoPictures);
    return;
  }

  // 8. Directory page and grouping.
  const QString directoryPage = output + QLatin1String(kDirectoryPageName);
  if (!groupFolders(output, directoryPage)) return;

  // 9. Thumbnail format.
  if (state_.CopyCancelled == 0) {
    windows_.progress.setMaximum(static_cast<int>(list.size()));
    windows_.progress.setPosition(0);
  }
  const QString extension = settings::read(settings_, keys::HtmlFormat) == QLatin1String("2")
                                ? QStringLiteral(".jpg")
                                : QStringLiteral(".gif");

  // 10. Thumbnails, cells and picture pages.
  if (!pageStep(output, extension, quality)) return;

  // 11. Finish.
  if (state_.BuildCancelled == 0) windows_.progress.close();
  if (!serveMessages()) return;
  if (state_.OpenWhenDone == 1) windows_.desktop.openUrl(QUrl::fromLocalFile(directoryPage));
}

void GalleryRun::copyStep(const QString& source, const QString& output) {
  const QString destinationRoot = output + sourceFolderName(source) + QLatin1Char('/');
  const qsizetype n = lists_.GalleryList->size();
  for (qsizetype l = 0; l < n; ++l) {
    if (state_.CopyCancelled == 1) {
      state_.OpenWhenDone = 0;
      return;
    }
    windows_.progress.setPosition(static_cast<int>(l + 1));
    const QString entry = lists_.GalleryList->at(l);
    const QString rest = entry.mid(source.size());
    const QString destinationFolder = destinationRoot + folderOf(rest);
    if (!folderExists(destinationFolder)) forceDirectories(destinationFolder);
    copyReplacing(entry, destinationFolder + rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1));
    if (!serveMessages()) return;
  }
}

bool GalleryRun::groupFolders(const QString& output, const QString& directoryPage) {
  const QStringList& list = *lists_.GalleryList;
  auto relativeFolder = [&output](const QString& entry) { return folderOf(entry).mid(output.size()); };

  if (!writers_.DirectoryPageOpen(directoryPage, settings::read(settings_, keys::HtmlPageTitle)))
    return pageFailed(directoryPage);
  QString relative = relativeFolder(list.first());
  QString key = folderKey(relative);
  if (!writers_.DirectoryPageAdd(directoryPage, key, relative)) return pageFailed(directoryPage);
  int count = 0;
  if (state_.BuildCancelled == 0) windows_.progress.setLabel(QString::fromLatin1(kCreatingHtml));
  for (const QString& entry : list) {
    if (state_.BuildCancelled == 1) {
      state_.OpenWhenDone = 0;
      break;
    }
    const QString r = relativeFolder(entry);
    const QString k = folderKey(r);
    if (k != key) {
      if (!writers_.NewWebPageOpen(key, output, count)) return pageFailed(output + key + QStringLiteral("0.htm"));
      if (!writers_.DirectoryPageAdd(directoryPage, k, r)) return pageFailed(directoryPage);
      key = k;
      count = 0;
    }
    ++count;
  }
  if (!writers_.NewWebPageOpen(key, output, count)) return pageFailed(output + key + QStringLiteral("0.htm"));
  return true;
}

bool GalleryRun::pageStep(const QString& output, const QString& extension, int quality) {
  const int rows = writers_.rows();
  const int pageSize = writers_.pageSize();
  const int limitWidth = settings::read(settings_, keys::HtmlThumbnailSizeWidth);
  const int limitHeight = settings::read(settings_, keys::HtmlThumbnailSizeHeight);
  const bool keepAspect = settings::read(settings_, keys::HtmlMainTainAspectRatio) == QLatin1String("T");

  for (qsizetype i = 0; i < lists_.GalleryList->size(); ++i) {
    if (state_.BuildCancelled == 1) {
      state_.OpenWhenDone = 0;
      return true;
    }
    windows_.progress.setPosition(static_cast<int>(i + 1));
    if (!serveMessages()) return false;

    const QString entry = lists_.GalleryList->at(i);
    const QString folder = folderOf(entry);
    const PathParts parts = splitPath(entry);
    const QString fileName = parts.name + parts.extension;

    work_.setJpegScale(JpegScale::Full);
    const image::Params params = work_.paramsFromFile(entry);
    const QString dimensions = dimensionsText(params.width, params.height);
    FileInfo info;
    queryFileInfo(entry, &info);
    const QString size = sizeText(info.size);

    // The thumbnail, in the work image; a picture that cannot be read gets
    // the neutral placeholder.
    QSize target = thumbnailTarget(params.width, params.height, limitWidth, limitHeight, keepAspect);
    work_.setJpegScale(thumbnailScale(params, target));
    if (!work_.loadFromFile(entry)) {
      work_.setImage(ThumbnailBuilder::placeholder(std::max(1, limitWidth)));
      target = thumbnailTarget(work_.width(), work_.height(), limitWidth, limitHeight, keepAspect);
    }
    work_.resample(target.width(), target.height());
    const QString thumbnailFolder = folder + QLatin1String(kThumbnailFolder);
    if (!folderExists(thumbnailFolder)) forceDirectories(thumbnailFolder);
    const QString thumbnail = thumbnailFolder + QLatin1String(kThumbnailPrefix) + parts.name + extension;
    work_.setJpegQuality(quality);
    work_.saveToFile(thumbnail);  // a failed save leaves the thumbnail missing

    if (cellPosition_ == rows) cellPosition_ = 0;
    if (cellsOnPage_ == pageSize) {
      cellsOnPage_ = 0;
      ++pageNumber_;
    }
    const QString key = folderKey(folder.mid(output.size()));
    if (key != currentKey_) {
      currentKey_ = key;
      pageNumber_ = cellsOnPage_ = cellPosition_ = 0;
    }
    const QString indexPage = output + key + QString::number(pageNumber_) + QStringLiteral(".htm");
    if (!writers_.WebPageAddObjects(indexPage, entry.mid(output.size()), thumbnail.mid(output.size()), fileName,
                                    dimensions, size, cellPosition_))
      return pageFailed(indexPage);
    if (!writers_.CreatePictureWebPage(entry, fileName, dimensions, size))
      return pageFailed(folder + parts.name + QStringLiteral(".htm"));
    ++cellPosition_;
    ++cellsOnPage_;
  }
  return true;
}

}  // namespace lvx::gallery
