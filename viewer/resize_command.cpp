/*
 * Runs the Resize dialog in a loop until it is cancelled or yields a usable size. Each accepted
 * answer saves undo, stores both texts, turns them into a size through the resize table and
 * resamples with Lanczos-3. A bad Custom entry or a size over the limit shows the dialog again.
 * The window is refitted afterwards only if some showing was accepted.
 */
#include "viewer/resize_command.h"

#include "platform/image/limits.h"
#include "platform/image/qt_codecs.h"
#include "platform/image/resample.h"
#include "platform/settings/settings_keys.h"
#include "viewer/resize_table.h"

namespace lvx::viewer {

ResizeCommand::ResizeCommand(ViewerDocument& doc, IViewerWindow& window, settings::SettingsStore& settings,
                             IResizeDialog& dialog, IPrompts& prompts, IMessagePump& pump)
    : doc_(doc), window_(window), settings_(settings), dialog_(dialog), prompts_(prompts), pump_(pump) {}

void ResizeCommand::run() {
  using settings::keys::AspectFit;
  using settings::keys::NewSize;
  dialog_.begin(doc_.size());
  bool accepted = false;
  for (;;) {
    const auto answer = dialog_.ask(settings::read(settings_, NewSize), settings::read(settings_, AspectFit));
    if (!answer) break;
    accepted = true;
    window_.beginProgress();
    doc_.saveUndo();
    pump_.processEvents();
    settings::write(settings_, NewSize, answer->newSize);
    settings::write(settings_, AspectFit, answer->aspectFit);

    const viewer::NewSize size = newSizeFor(answer->newSize, window_.imageAreaSize(), answer->width, answer->height);
    if (size.kind == NewSize::Kind::BadCustom) {
      prompts_.showMessage(badCustomSizeMessage());
      continue;
    }
    if (size.kind == NewSize::Kind::NoMatch) break;  // nothing to resample to
    if (size.announce) prompts_.showMessage(QStringLiteral("%1 %2").arg(size.width).arg(size.height));
    if (!withinLimit(size)) {
      prompts_.showMessage(tooLargeMessage());
      continue;
    }
    // fittedSize gives nothing for an unknown Aspect Fit text or a zero side; the loop then ends
    // with the picture unchanged.
    if (const auto target = fittedSize(answer->aspectFit, QSize(size.width, size.height), doc_.size()))
      resample(*target);
    break;
  }
  dialog_.end();
  // NOTE: a first Cancel leaves panel 3 alone; once a showing was accepted the
  // panel is a progress bar and must become the file name again.
  if (accepted) window_.ResizeForm();
}

bool ResizeCommand::resample(QSize size) {
  if (doc_.picture.isNull()) return false;
  // This is checked again because the Aspect Fit side in proportion can exceed what withinLimit
  // passed on the table's numbers.
  if (!image::pixelCountOk(size.width(), size.height())) {
    prompts_.showMessage(QStringLiteral("The new size %1 is larger than %2")
                             .arg(sizeText(size), QLatin1String(image::kMaxPixelsText)));
    return false;
  }
  // Progress is set to 0 only after the pixel count passes, so a refused size leaves the bar as
  // beginProgress left it.
  window_.setProgress(0);
  QImage out = image::resampleLanczos3(doc_.picture, size.width(), size.height());
  // A null result from the resampler is reported to the user as a lack of memory.
  if (out.isNull()) {
    prompts_.showMessage(QStringLiteral("Not enough memory to resize the picture to %1").arg(sizeText(size)));
    return false;
  }
  doc_.change(image::qtcodec::normalise(std::move(out)));
  window_.setProgress(100);
  window_.pictureChanged();
  return true;
}

}  // namespace lvx::viewer
