#include "viewer/preview_command.h"

#include "platform/image/qt_codecs.h"
#include "viewer/true_colour.h"

namespace lvx::viewer {

PreviewCommand::PreviewCommand(ViewerDocument& doc, IViewerWindow& window, IPreviewDialogs* dialogs,
                               IMessagePump& pump)
    : doc_(doc), window_(window), dialogs_(dialogs), pump_(pump) {}

void PreviewCommand::run(PreviewSet set) {
  if (!dialogs_) return;
  window_.beginProgress();
  const auto result = dialogs_->run(set, doc_.picture, trueColour(doc_.reader), window_.selection(),
                                    [this](int percent) {
                                      window_.setProgress(percent);
                                      pump_.processEvents();
                                    });
  if (result && !result->isNull()) {
    doc_.saveUndo();
    doc_.picture = image::qtcodec::normalise(*result);
    window_.pictureChanged();
  }
  window_.ResizeForm();
}

}  // namespace lvx::viewer
