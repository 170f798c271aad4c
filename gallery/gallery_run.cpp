#include "gallery/gallery_run.h"

#include "gallery/file_copy.h"
#include "platform/fs.h"
#include "platform/image/interrupt.h"
#include "platform/image/thumbnail_pipeline.h"
#include "platform/image/placeholder.h"
#include "platform/settings/settings_keys.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <sys/stat.h>

namespace lvx::gallery {

namespace keys = settings::keys;
using image::Format;
using image::JpegScale;

namespace {

QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A picture of the gallery as the run loads it: a JPEG at a quarter, its
// sides rounded up as the decoder rounds them; anything else at full size.
QSize sizeAsLoaded(Format format, int width, int height) {
  if (format != Format::Jpeg) return {width, height};
  return {(width + 3) / 4, (height + 3) / 4};
}

// The JPEG scale for a thumbnail: a quarter, unless the quarter-size picture
// would have to be enlarged to the thumbnail (then the full picture is used,
// for sharpness; the thumbnail's size stays the same).
JpegScale thumbnailScale(const image::Params& p, QSize target) {
  if (p.format != Format::Jpeg || p.width <= 0 || p.height <= 0) return JpegScale::Quarter;
  const QSize quarter = sizeAsLoaded(p.format, p.width, p.height);
  if (target.width() > quarter.width() || target.height() > quarter.height()) return JpegScale::Full;
  return JpegScale::Quarter;
}

// Both paths name one file.
bool sameFile(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The folder's path with links resolved, ending with "/"; empty when it does
// not exist.
QString canonicalFolder(const QString& folder) {
  const QString path = QFileInfo(folder).canonicalFilePath();
  return path.isEmpty() ? path : withTrailingSlash(path);
}

// The output folder in the source tree's own terms (a path beginning with
// `source`) when it is the source folder or lies below it; else empty.
QString outputInsideSource(const QString& source, const QString& output) {
  const QString s = canonicalFolder(source);
  const QString o = canonicalFolder(output);
  if (s.isEmpty() || o.isEmpty() || !o.startsWith(s)) return {};
  return source + o.mid(s.size());
}

// Where the copy step puts the source tree: output folder + source folder name.
QString copyRoot(const QString& source, const QString& output) {
  return output + sourceFolderName(source) + QLatin1Char('/');
}

// Step 7's rule: the thumbnails of earlier runs are no pictures of the gallery.
void dropEarlierThumbnails(QStringList& list) {
  list.removeIf([](const QString& entry) {
    return splitPath(entry).name.contains(QLatin1String(kThumbnailPrefix), Qt::CaseSensitive);
  });
}

// "Could not write <path>: <reason>" of the image layer: the reason alone.
QString systemReason(const QString& error) {
  const qsizetype at = error.lastIndexOf(QStringLiteral(": "));
  return at >= 0 ? error.mid(at + 2) : error;
}

QString namedList(const QString& heading, const QStringList& names) {
  QString text = heading;
  for (qsizetype i = 0; i < names.size() && i < kNamedInAMessage; ++i) text += QLatin1Char('\n') + names[i];
  if (names.size() > kNamedInAMessage) text += QStringLiteral("\n... and %1 more").arg(names.size() - kNamedInAMessage);
  return text;
}

}  // namespace

QString replaceQuestionText(const QStringList& relativePaths) {
  return namedList(kNotFromAGallery.arg(relativePaths.size()), relativePaths);
}

QString failuresText(const QStringList& failures) { return namedList(kNotComplete.arg(failures.size()), failures); }

QSize thumbnailSize(Format format, int width, int height, int limitWidth, int limitHeight, bool keepAspect) {
  limitWidth = std::max(1, limitWidth);
  limitHeight = std::max(1, limitHeight);
  if (!keepAspect || width <= 0 || height <= 0) return {limitWidth, limitHeight};
  const QSize loaded = sizeAsLoaded(format, width, height);
  const auto follow = [](int side, int other, int otherLimit) {
    return static_cast<int>(std::max<qint64>(1, qint64(otherLimit) * side / other));
  };
  if (height >= width) return {follow(loaded.width(), loaded.height(), limitHeight), limitHeight};
  return {limitWidth, follow(loaded.height(), loaded.width(), limitWidth)};
}

QString sourceFolderName(const QString& sourceFolder) {
  const QStringList parts = sourceFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return parts.isEmpty() ? QString::fromLatin1(kRootFolderName) : parts.last();
}

GalleryRun::GalleryRun(GalleryState& state, ProcessLists& lists, settings::SettingsStore& settings,
                       image::WorkImage& work, GalleryCollector& collector, GalleryWindows windows,
                       IMessagePump& pump)
    : state_(state),
      lists_(lists),
      settings_(settings),
      work_(work),
      collector_(collector),
      windows_(windows),
      pump_(pump),
      writers_(settings) {
  writers_.setGuard([this](const QString& path) { return manifest_.mayWrite(path); });
}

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

void GalleryRun::noteUnreadable(const QStringList& paths) {
  for (const QString& p : paths)
    if (!unreadable_.contains(p)) unreadable_ << p;
}

void GalleryRun::noteFailure(const QString& output, const QString& path, const QString& why) {
  failures_ << (path.startsWith(output) ? path.mid(output.size()) : path) + QStringLiteral(": ") + why;
}

QString GalleryRun::endText() const {
  QStringList parts;
  if (!failures_.isEmpty()) parts << failuresText(failures_);
  if (!unreadable_.isEmpty()) parts << unreadableNamesText(unreadable_);
  return parts.join(QStringLiteral("\n\n"));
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
  planned_ = false;
  failures_.clear();
  unreadable_.clear();
  // However the run ends, the manifest keeps what it wrote (unless the main
  // window closed meanwhile: then the run touches nothing more).
  struct Done {
    GalleryRun& run;
    ~Done() {
      if (run.planned_ && !run.abandoned_) run.manifest_.save();
      run.running_ = false;
    }
  } done{*this};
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
  // The thumbnail format (step 9), known now: the plan names the thumbnails.
  const QString extension = settings::read(settings_, keys::HtmlFormat) == QLatin1String("2")
                                ? QStringLiteral(".jpg")
                                : QStringLiteral(".gif");

  // 3. Progress.
  windows_.progress.open(QString::fromLatin1(kCopyingFiles));
  if (!serveMessages()) return;

  // 4. Collect the source pictures, none from the output folder's own tree.
  const int n = collector_.collect(source, outputInsideSource(source, output));
  if (gone()) return;
  noteUnreadable(collector_.unreadableNames());
  windows_.progress.setMaximum(n);
  windows_.progress.setPosition(0);
  std::sort(lists_.GalleryList->begin(), lists_.GalleryList->end(), lessIgnoringCase);

  // What the run will write; the user is asked before any file that is not
  // from an earlier gallery is replaced.
  if (!planOutput(source, output, extension)) return;

  // 5. Background picture. NOTE: the output folder is made first, so that
  // the directory and index pages find their background even when the
  // folder is new.
  const QString background = writers_.backgroundImage();
  if (background != QLatin1String(keys::PageBackGroundImage.def)) {
    forceDirectories(output);
    const QString copy = output + backgroundCopyName(background);
    if (manifest_.mayWrite(copy)) copyReplacing(background, copy);  // result not examined
  }

  // 6. Copy, keeping the folder structure below the source folder's name.
  copyStep(source, output);
  if (abandoned_) return;

  // 7. Collect the output pictures, without the thumbnails of earlier runs.
  collector_.collect(output);
  if (gone()) return;
  noteUnreadable(collector_.unreadableNames());
  QStringList& list = *lists_.GalleryList;
  dropEarlierThumbnails(list);
  if (list.isEmpty()) {
    const bool cancelled = state_.CopyCancelled == 1 || state_.BuildCancelled == 1;
    windows_.progress.close();
    const QString more = endText();
    if (!cancelled) windows_.prompts.showMessage(more.isEmpty() ? kNoPictures : kNoPictures + QStringLiteral("\n\n") + more);
    return;
  }
  names_ = GalleryNames(output, list, writers_.pageSize(), extension);

  // 8. Directory page and grouping.
  const QString directoryPage = output + QLatin1String(kDirectoryPageName);
  if (!groupFolders(output, directoryPage)) return;

  // 9. Progress of the page step.
  if (state_.CopyCancelled == 0) {
    windows_.progress.setMaximum(static_cast<int>(list.size()));
    windows_.progress.setPosition(0);
  }

  // 10. Thumbnails, cells and picture pages.
  if (!pageStep(output, quality)) return;

  // 11. Finish: what went wrong is said once, before the browser opens.
  if (state_.BuildCancelled == 0) windows_.progress.close();
  if (!serveMessages()) return;
  if (state_.OpenWhenDone != 1) return;
  if (const QString text = endText(); !text.isEmpty()) {
    windows_.prompts.showMessage(text);
    if (gone()) return;
  }
  windows_.desktop.openUrl(QUrl::fromLocalFile(directoryPage));
}

bool GalleryRun::planOutput(const QString& source, const QString& output, const QString& extension) {
  manifest_.load(output);
  const QStringList sources = *lists_.GalleryList;

  // The output tree after the copy: what it holds now, and the copies, in the
  // order the output's search will give them.
  collector_.collect(output);
  if (gone()) return false;
  QStringList planned = *lists_.GalleryList;
  *lists_.GalleryList = sources;
  QStringList targets;
  const QString root = copyRoot(source, output);
  for (const QString& entry : sources) {
    const QString copy = root + entry.mid(source.size());
    planned << copy;
    if (!sameFile(entry, copy)) targets << copy;
  }
  dropEarlierThumbnails(planned);
  std::sort(planned.begin(), planned.end(), searchOrderLess);
  planned.erase(std::unique(planned.begin(), planned.end()), planned.end());
  const GalleryNames names(output, planned, writers_.pageSize(), extension);
  targets += names.files();
  const QString background = writers_.backgroundImage();
  if (background != QLatin1String(keys::PageBackGroundImage.def)) {
    const QString copy = backgroundCopyName(background);
    targets << output + copy;
    for (const GalleryNames::Folder& f : names.folders()) targets << output + f.relative + copy;
  }

  const QStringList foreign = manifest_.foreign(targets);
  if (!foreign.isEmpty()) {
    const bool cancelled = state_.CopyCancelled == 1 || state_.BuildCancelled == 1;
    const bool replace = !cancelled && windows_.question.askReplace(replaceQuestionText(foreign));
    if (gone()) return false;
    if (!replace) {
      state_.OpenWhenDone = 0;
      windows_.progress.close();
      return false;
    }
  }
  manifest_.allow(targets);
  planned_ = true;
  return true;
}

void GalleryRun::copyStep(const QString& source, const QString& output) {
  const QString destinationRoot = copyRoot(source, output);
  // A long copy serves messages between its chunks, and Cancel ends it.
  const BetweenChunks between = [this] { return serveMessages() && state_.CopyCancelled == 0; };
  const qsizetype n = lists_.GalleryList->size();
  for (qsizetype l = 0; l < n; ++l) {
    if (state_.CopyCancelled == 1) {
      state_.OpenWhenDone = 0;
      return;
    }
    windows_.progress.setPosition(static_cast<int>(l + 1));
    const QString entry = lists_.GalleryList->at(l);
    const QString destination = destinationRoot + entry.mid(source.size());
    const QString destinationFolder = folderOf(destination);
    if (!folderExists(destinationFolder)) forceDirectories(destinationFolder);
    if (!manifest_.mayWrite(destination) && !sameFile(entry, destination)) {
      noteFailure(output, destination, kNotReplaced);
    } else {
      const CopyResult copied = copyReplacing(entry, destination, between);
      if (abandoned_) return;
      if (!copied && !copied.abandoned) noteFailure(output, destination, copied.error);
    }
    if (!serveMessages()) return;
  }
}

bool GalleryRun::groupFolders(const QString& output, const QString& directoryPage) {
  const QStringList& list = *lists_.GalleryList;

  if (!writers_.DirectoryPageOpen(directoryPage, settings::read(settings_, keys::HtmlPageTitle)))
    return pageFailed(directoryPage);
  const GalleryNames::Folder* current = &names_.folderOf(0);
  if (!writers_.DirectoryPageAdd(directoryPage, current->key, current->relative)) return pageFailed(directoryPage);
  int count = 0;
  if (state_.BuildCancelled == 0) windows_.progress.setLabel(QString::fromLatin1(kCreatingHtml));
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (state_.BuildCancelled == 1) {
      state_.OpenWhenDone = 0;
      break;
    }
    const GalleryNames::Folder& folder = names_.folderOf(i);
    if (folder.key != current->key) {
      if (!writers_.NewWebPageOpen(current->key, output, count)) return pageFailed(names_.indexPage(*current, 0));
      if (!writers_.DirectoryPageAdd(directoryPage, folder.key, folder.relative)) return pageFailed(directoryPage);
      current = &folder;
      count = 0;
    }
    ++count;
  }
  if (!writers_.NewWebPageOpen(current->key, output, count)) return pageFailed(names_.indexPage(*current, 0));
  return true;
}

bool GalleryRun::pageStep(const QString& output, int quality) {
  const int rows = writers_.rows();
  const int pageSize = writers_.pageSize();
  const int limitWidth = settings::read(settings_, keys::HtmlThumbnailSizeWidth);
  const int limitHeight = settings::read(settings_, keys::HtmlThumbnailSizeHeight);
  const bool keepAspect = settings::read(settings_, keys::HtmlMainTainAspectRatio) == QLatin1String("T");

  // With more than one core, the next few thumbnails are made ahead on
  // worker threads, as the step below makes them; it takes what they made.
  const QString thumbnailExtension =
      lists_.GalleryList->isEmpty() ? QString() : splitPath(names_.picture(0).thumbnail).extension;
  const image::Format thumbnailFormat = image::writeFormatForExtension(thumbnailExtension);
  const std::unique_ptr<ThumbnailPipeline> ahead = ThumbnailPipeline::create(
      settings_, [=](image::WorkImage& work, const QString& entry, const ThumbnailPipeline::Hold& hold) {
        work.setJpegScale(JpegScale::Full);
        const image::Params p = work.paramsFromFile(entry);
        if (p.width <= 0 || p.height <= 0 || p.format == Format::Wmf || p.format == Format::Emf) return;
        const QSize target = thumbnailSize(p.format, p.width, p.height, limitWidth, limitHeight, keepAspect);
        const JpegScale scale = thumbnailScale(p, target);
        const QSize loaded = scale == JpegScale::Quarter ? sizeAsLoaded(p.format, p.width, p.height) : QSize(p.width, p.height);
        if (!hold(loaded)) return;
        work.setJpegScale(scale);
        if (!work.loadFromFile(entry)) return;
        work.resample(target.width(), target.height());
        work.setJpegQuality(quality);
        work.encoded(thumbnailFormat, thumbnailExtension);
      });
  const image::WorkAheadScope aheadScope(work_, ahead.get());

  for (qsizetype i = 0; i < lists_.GalleryList->size(); ++i) {
    if (state_.BuildCancelled == 1) {
      state_.OpenWhenDone = 0;
      return true;
    }
    windows_.progress.setPosition(static_cast<int>(i + 1));
    if (!serveMessages()) return false;

    const QString entry = lists_.GalleryList->at(i);
    if (ahead) {
      ahead->reached(entry);
      for (qsizetype j = i + 1; j < lists_.GalleryList->size() && j <= i + ahead->depth() && ahead->hasRoom(); ++j)
        ahead->prepare(lists_.GalleryList->at(j));
    }
    const PathParts parts = splitPath(entry);
    const QString fileName = parts.name + parts.extension;
    const GalleryNames::Picture& named = names_.picture(i);

    work_.setJpegScale(JpegScale::Full);
    const image::Params params = work_.paramsFromFile(entry);
    const QString dimensions = dimensionsText(params.width, params.height);
    FileInfo info;
    queryFileInfo(entry, &info);
    const QString size = sizeText(info.size);

    // The thumbnail, in the work image; a picture that cannot be read gets
    // the neutral placeholder.
    QSize target = thumbnailSize(params.format, params.width, params.height, limitWidth, limitHeight, keepAspect);
    work_.setJpegScale(thumbnailScale(params, target));
    if (!work_.loadFromFile(entry)) {
      work_.setImage(image::placeholderPicture(std::max(1, limitWidth)));
      target = thumbnailSize(Format::Unknown, work_.width(), work_.height(), limitWidth, limitHeight, keepAspect);
    } else if (params.width <= 0 || params.height <= 0) {
      target = thumbnailSize(Format::Unknown, work_.width(), work_.height(), limitWidth, limitHeight, keepAspect);
    }
    work_.resample(target.width(), target.height());
    const QString thumbnail = named.thumbnail;
    const QString thumbnailFolder = folderOf(thumbnail);
    if (!folderExists(thumbnailFolder)) forceDirectories(thumbnailFolder);
    work_.setJpegQuality(quality);
    if (!manifest_.mayWrite(thumbnail)) {
      noteFailure(output, thumbnail, kNotReplaced);
    } else if (const image::Status saved = work_.saveToFile(thumbnail); !saved) {
      noteFailure(output, thumbnail, systemReason(saved.error));  // the cell shows no thumbnail
    }

    if (cellPosition_ == rows) cellPosition_ = 0;
    if (cellsOnPage_ == pageSize) {
      cellsOnPage_ = 0;
      ++pageNumber_;
    }
    const GalleryNames::Folder& folder = names_.folderOf(i);
    if (folder.key != currentKey_) {
      currentKey_ = folder.key;
      pageNumber_ = cellsOnPage_ = cellPosition_ = 0;
    }
    const QString indexPage = names_.indexPage(folder, pageNumber_);
    if (!writers_.WebPageAddObjects(indexPage, entry.mid(output.size()), thumbnail.mid(output.size()), fileName,
                                    dimensions, size, cellPosition_, named.page.mid(output.size())))
      return pageFailed(indexPage);
    if (!writers_.CreatePictureWebPage(entry, fileName, dimensions, size, named.page)) return pageFailed(named.page);
    ++cellPosition_;
    ++cellsOnPage_;
  }
  return true;
}

}  // namespace lvx::gallery
