#include "viewer/save_commands.h"

#include "platform/fs.h"
#include "platform/settings/settings_keys.h"
#include "viewer/picture_writer.h"

namespace lvx::viewer {
namespace {

constexpr int kSaveJpegQuality = 80;  // Save always writes JPEG at 80

}  // namespace

QString noWriterMessage(const QString& path) {
  const QString extension = splitPath(path).extension;
  if (extension.isEmpty())
    return QStringLiteral("The picture was not saved: the name %1 has no extension to choose the format by.").arg(path);
  return QStringLiteral("The picture was not saved: pictures cannot be written as %1 files.").arg(extension);
}

SaveCommands::SaveCommands(ViewerDocument& doc, settings::SettingsStore& settings, ISaveAsDialog& saveAsDialog,
                           IPrompts& prompts, std::function<void(const QString&)> refresh)
    : doc_(doc), settings_(settings), saveAsDialog_(saveAsDialog), prompts_(prompts), refresh_(std::move(refresh)) {}

void SaveCommands::save() {
  const PathParts parts = splitPath(doc_.ViewFileName);
  const QString path = parts.folder() + parts.name + parts.extension;
  const image::Format format = saveFormatForExtension(parts.extension);
  if (format == image::Format::Unknown) return;
  if (format == image::Format::Wmf || format == image::Format::Emf) {
    prompts_.showMessage(kMetafileNotSaved);
    return;
  }
  const image::Status written = writePicture(doc_.picture, path, format, kSaveJpegQuality, doc_.metadata);
  if (!written) {
    prompts_.showError(written.error);
    return;
  }
  if (refresh_) refresh_(path);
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
                 writePicture(doc_.picture, answer->path, format, answer->jpegQuality, doc_.metadata);
             !written) {
    prompts_.showError(written.error);
  } else if (refresh_) {
    refresh_(answer->path);
  }
  settings::write(settings_, settings::keys::SaveJpegQuality, answer->jpegQuality);
}

}  // namespace lvx::viewer
