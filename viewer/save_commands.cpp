/*
 * Implements Save, Save As and the close-time question over a ViewerDocument. save writes back to
 * the opened file's path in the format of its extension at JPEG quality 80, then marks the
 * document saved and calls the refresh callback. saveAs takes the name and quality from the dialog
 * and marks the document saved only when it wrote over the opened file. confirmClose asks Yes, No
 * or Cancel and on Yes hands over to save.
 */
#include "viewer/save_commands.h"

#include "platform/fs.h"
#include "platform/settings/settings_keys.h"
#include "viewer/picture_writer.h"

#include <QFileInfo>

namespace lvx::viewer {
namespace {

constexpr int kSaveJpegQuality = 80;  // Save always writes JPEG at 80

bool sameFile(const QString& a, const QString& b) {
  // Canonical paths resolve links and relative parts; a file that does not exist gives an empty
  // path, which never counts as a match.
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

QString fileNameOf(const QString& path) {
  const PathParts parts = splitPath(path);
  return parts.name + parts.extension;
}

}  // namespace

QString cannotSaveMessage(const QString& name) {
  return QStringLiteral("Lumivex cannot save %1 in this format. Use Save As.").arg(name);
}

QString saveChangesQuestion(const QString& name) { return QStringLiteral("Save changes to %1?").arg(name); }

QString noWriterMessage(const QString& path) {
  const QString extension = splitPath(path).extension;
  if (extension.isEmpty())
    return QStringLiteral("The picture was not saved: the name %1 has no extension to choose the format by.").arg(path);
  return QStringLiteral("The picture was not saved: pictures cannot be written as %1 files.").arg(extension);
}

SaveCommands::SaveCommands(ViewerDocument& doc, settings::SettingsStore& settings, ISaveAsDialog& saveAsDialog,
                           IPrompts& prompts, std::function<void(const QString&)> refresh)
    : doc_(doc), settings_(settings), saveAsDialog_(saveAsDialog), prompts_(prompts), refresh_(std::move(refresh)) {}

bool SaveCommands::save() {
  // Nothing to write: a save would only lose quality (JPEG) and time.
  if (!doc_.modified || doc_.picture.isNull()) return true;
  const PathParts parts = splitPath(doc_.ViewFileName);
  const QString path = parts.folder() + parts.name + parts.extension;
  // The extension decides whether Save can write in place; an Unknown format sends the user to
  // Save As instead.
  const image::Format format = image::inPlaceFormatForExtension(parts.extension);
  if (format == image::Format::Unknown) {
    prompts_.showMessage(cannotSaveMessage(parts.name + parts.extension));
    return false;
  }
  const image::Status written = writePicture(doc_.picture, path, format, kSaveJpegQuality, doc_.metadata, log_);
  if (!written) {
    prompts_.showError(written.error);
    return false;
  }
  // Reached only after a successful write, so the document is marked saved only when the file
  // holds the picture.
  doc_.saved();
  if (refresh_) refresh_(path);
  return true;
}

void SaveCommands::saveAs() {
  const PathParts parts = splitPath(doc_.ViewFileName);
  const int quality = settings::read(settings_, settings::keys::SaveJpegQuality);
  const auto answer = saveAsDialog_.ask(parts.folder(), parts.name + parts.extension, quality);
  if (!answer) return;
  const image::Format format = image::writeFormatForExtension(splitPath(answer->path).extension);
  if (format == image::Format::Unknown) {
    prompts_.showMessage(noWriterMessage(answer->path));
  } else if (const image::Status written =
                 writePicture(doc_.picture, answer->path, format, answer->jpegQuality, doc_.metadata, log_);
             !written) {
    prompts_.showError(written.error);
  } else {
    // Written over the opened file itself: that file holds the picture now.
    if (sameFile(answer->path, doc_.ViewFileName)) doc_.saved();
    if (refresh_) refresh_(answer->path);
  }
  // The quality is stored even when no writer matched or the write failed, as long as the dialog
  // was not cancelled.
  settings::write(settings_, settings::keys::SaveJpegQuality, answer->jpegQuality);
}

bool SaveCommands::confirmClose() {
  if (!doc_.modified || doc_.picture.isNull()) return true;
  switch (prompts_.askYesNoCancel(saveChangesQuestion(fileNameOf(doc_.ViewFileName)))) {
    case IPrompts::Answer::Yes: return save();
    case IPrompts::Answer::No: return true;
    case IPrompts::Answer::Cancel: return false;
  }
  // Reached only by an answer outside the three handled values, and it keeps the picture.
  return false;
}

}  // namespace lvx::viewer
