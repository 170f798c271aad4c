/*
 * Runs a preview dialog set over the document's picture and selection, showing progress and
 * pumping messages meanwhile, and stores a confirmed result with undo.
 */
#include "viewer/preview_command.h"

#include "platform/image/qt_codecs.h"
#include "viewer/preview_session.h"

namespace lvx::viewer {

PreviewCommand::PreviewCommand(ViewerDocument& doc, IViewerWindow& window, IPreviewDialogs* dialogs,
                               IMessagePump& pump, IPrompts& prompts)
    : doc_(doc), window_(window), dialogs_(dialogs), pump_(pump), prompts_(prompts) {}

void PreviewCommand::run(PreviewSet set) {
  if (!dialogs_) return;
  // The rule looks at the picture shown, whatever the file it came from held.
  if (const QString refusal = previewRefusal(doc_.picture); !refusal.isEmpty()) {
    prompts_.showMessage(refusal);
    return;
  }
  window_.beginProgress();
  const auto result = dialogs_->run(set, doc_.picture, window_.selection(), [this](int percent) {
    window_.setProgress(percent);
    pump_.processEvents();
  });
  // A cancelled dialog yields nothing or a null image: the picture and undo state stay as they
  // were, but the window still re-fits below.
  if (result && !result->isNull()) {
    doc_.saveUndo();
    doc_.change(image::qtcodec::normalise(*result));
    window_.pictureChanged();
  }
  window_.ResizeForm();
}

}  // namespace lvx::viewer
