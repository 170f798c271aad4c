#pragma once
// The narrow interfaces between the viewer's commands and its windows: the
// viewer window itself and the dialogs the commands ask. The windows implement
// them; tests answer them.

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace lvx::viewer {

// What the commands need of the viewer window.
class IViewerWindow {
 public:
  virtual ~IViewerWindow() = default;
  // The rectangle the user dragged in the image area, in picture pixels;
  // empty when there is none.
  virtual QRect selection() const = 0;
  // The image area's size on the screen.
  virtual QSize imageAreaSize() const = 0;
  // The document's picture changed: show it (the window's size stays).
  virtual void pictureChanged() = 0;
  // Re-fits the window to the picture and refreshes the status panels; panel
  // 3 is plain text again and shows the file name.
  virtual void ResizeForm() = 0;
  // Status panel 3 cleared and turned into a progress bar.
  virtual void beginProgress() = 0;
  virtual void setProgress(int percent) = 0;
  // Panel 3 plain text again, showing the file name.
  virtual void endProgress() = 0;
};

// The Resize dialog. `begin` prepares a fresh dialog for the picture's size
// (its two edits start with it); `ask` shows it with the two lists set to the
// given texts and returns what it holds when closed with "Ok"; the dialog
// keeps what the user typed between two `ask`s of one command; `end` drops it.
struct ResizeAnswer {
  QString newSize;    // "New Size"
  QString aspectFit;  // "Aspect Fit"
  QString width;      // "New Width"
  QString height;     // "New Height"
};
class IResizeDialog {
 public:
  virtual ~IResizeDialog() = default;
  virtual void begin(QSize picture) = 0;
  virtual std::optional<ResizeAnswer> ask(const QString& newSize, const QString& aspectFit) = 0;
  virtual void end() = 0;
};

// The Save As dialog: starts in `folder` with `fileName` and offers the JPEG
// quality; asks before replacing an existing file.
struct SaveAsAnswer {
  QString path;
  int jpegQuality = 80;
};
class ISaveAsDialog {
 public:
  virtual ~ISaveAsDialog() = default;
  virtual std::optional<SaveAsAnswer> ask(const QString& folder, const QString& fileName, int jpegQuality) = 0;
};

// The main window's picture open dialog: the chosen file, nothing when cancelled.
class IOpenPictureDialog {
 public:
  virtual ~IOpenPictureDialog() = default;
  virtual std::optional<QString> choose() = 0;
};

}  // namespace lvx::viewer
