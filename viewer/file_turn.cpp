/*
 * Turns a picture file on disk as the user sees it. apply first tries a lossless JPEG transform,
 * and only when the file is not recognised as JPEG does it decode, turn and rewrite the picture in
 * its own format. A failure is told through prompts_ and leaves refresh_ uncalled; on success
 * refresh_ receives the path. Both paths hand log_ to the writers that replace the file.
 */
#include "viewer/file_turn.h"

#include "platform/fs.h"
#include "platform/image/byte_source.h"
#include "platform/image/format.h"
#include "platform/image/jpeg.h"
#include "platform/image/jpeg_transform.h"
#include "platform/image/work_image.h"
#include "viewer/jpeg_metadata.h"
#include "viewer/picture_writer.h"

#include <QImageReader>

namespace lvx::viewer {
namespace {

// The name without its folder, as the messages show it.
QString fileNameOf(const QString& path) {
  const PathParts parts = splitPath(path);
  return parts.name + parts.extension;
}

// Whether Qt's reader of the file sees more than one frame in it.
bool hasSeveralFrames(const QString& path) {
  QImageReader reader(path);
  // A file the reader cannot read counts as one frame; the later load then reports the problem.
  return reader.canRead() && reader.imageCount() > 1;
}

}  // namespace

QString cannotTurnMessage(const QString& name) {
  return QStringLiteral("Lumivex cannot rotate or flip %1 in this format.").arg(name);
}

QString cannotTurnFramesMessage(const QString& name) {
  return QStringLiteral("Lumivex cannot rotate or flip %1: it holds more than one frame, and only the first would "
                        "be kept.")
      .arg(name);
}

bool FileTurnCommand::apply(const QString& path, image::Turn turn) {
  if (path.isEmpty()) return false;
  bool isJpeg = false;
  // isJpeg stays false when the file cannot even be opened, so turnDecoded runs and its result
  // replaces this one.
  image::Status done = turnJpeg(path, turn, &isJpeg);
  if (!isJpeg) done = turnDecoded(path, turn);
  // An empty error means a message was already shown or there is nothing to tell, so only
  // non-empty errors are shown here.
  if (!done) {
    if (!done.error.isEmpty()) prompts_.showError(done.error);
    return false;
  }
  if (refresh_) refresh_(path);
  return true;
}

image::Status FileTurnCommand::turnJpeg(const QString& path, image::Turn turn, bool* isJpeg) {
  auto file = image::PictureFile::open(path);
  if (!file) return image::Status::failure(file.error);
  *isJpeg = image::jpeg::sniff(file->read(0, image::kHeadBytes));
  if (!*isJpeg) return image::Status::failure({});
  // The whole file is read, bounded by the transform budget; a read failure stops the turn.
  const auto bytes = file->all(static_cast<std::uint64_t>(image::jpeg::transformBudget()));
  if (!bytes) return image::Status::failure(bytes.error);
  const auto header = image::jpeg::readHeader(*bytes);
  if (!header) return image::Status::failure(header.error);
  // The stored pixels are set upright by their orientation; the file keeps
  // the turn the user sees, with orientation normal.
  const image::Turn whole = image::then(image::uprightTurn(header->orientation), turn);
  const auto turned = image::jpeg::transform(*bytes, whole);
  if (!turned) return image::Status::failure(turned.error);
  // fromRawData does not copy, so this view is only valid while bytes lives, which covers its use
  // on the next line.
  const QByteArray original = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                                      static_cast<qsizetype>(bytes->size()));
  // The metadata comes from the original bytes and gets the turned size and the whole turn, so the
  // EXIF thumbnail, which shows the stored pixels, is turned with them.
  const QByteArray out = withMetadataTurned(turned->bytes, jpegMetadataFromBytes(original), turned->size, whole);
  return image::replaceFile(path, out, /*durable=*/true, log_);
}

image::Status FileTurnCommand::turnDecoded(const QString& path, image::Turn turn) {
  const QString name = fileNameOf(path);
  // The format comes from the extension, not from the file's contents.
  const image::Format format = image::inPlaceFormatForExtension(splitPath(path).extension);
  if (format == image::Format::Unknown) {
    prompts_.showMessage(cannotTurnMessage(name));
    // The empty error stops apply from showing a second prompt.
    return image::Status::failure({});
  }
  if ((format == image::Format::Gif || format == image::Format::Tiff) && hasSeveralFrames(path)) {
    prompts_.showMessage(cannotTurnFramesMessage(name));
    return image::Status::failure({});
  }
  image::WorkImage work;
  // Full scale, so the picture is decoded at its full resolution before it is written back.
  work.setJpegScale(image::JpegScale::Full);
  if (const image::Status loaded = work.loadFromFile(path); !loaded) return loaded;
  // No metadata is passed on, and the quality the load found is handed to the writer.
  return writePicture(image::turned(work.image(), turn), path, format, work.jpegQuality(), JpegMetadata{}, log_);
}

}  // namespace lvx::viewer
