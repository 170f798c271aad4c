#pragma once
// The narrow interfaces through which the program's logic reaches the windows
// and the window system. The windows implement them; tests answer them.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <vector>

namespace lvx {

// Serves pending window messages. Long loops call it between items, and any
// handler (a new tree selection, a key, the close request) may run inside it.
class IMessagePump {
 public:
  virtual ~IMessagePump() = default;
  virtual void processEvents() = 0;
};

// Plain message boxes. Each runs modally until the user closes it.
class IPrompts {
 public:
  virtual ~IPrompts() = default;
  // A plain message box with a fixed text.
  virtual void showMessage(const QString& text) = 0;
  // The application's standard error box.
  virtual void showError(const QString& text) = 0;
  // A message box that also offers a tick box labelled `option`; true when
  // the user ticked it.
  virtual bool showMessageWithOption(const QString& text, const QString& option) {
    (void)option;
    showMessage(text);
    return false;
  }
  // A question with the buttons "&Yes" (the default), "&No" and "Cancel";
  // closing the box answers Cancel.
  enum class Answer { Yes, No, Cancel };
  virtual Answer askYesNoCancel(const QString& text) {
    showMessage(text);
    return Answer::Cancel;
  }
  // A question with "&Yes" and "&No" (the default); true for Yes.
  virtual bool askYesNo(const QString& text) {
    showMessage(text);
    return false;
  }
};

// The status bar of a window: panels numbered from 0.
class IStatusBar {
 public:
  virtual ~IStatusBar() = default;
  virtual void setPanelText(int panel, const QString& text) = 0;
  virtual QString panelText(int panel) const = 0;
};

class IProgressBar {
 public:
  virtual ~IProgressBar() = default;
  virtual void setMaximum(int maximum) = 0;
  virtual void setPosition(int position) = 0;
  virtual int maximum() const = 0;
  virtual int position() const = 0;
};

// The folder tree of the main window.
class IFolderTree {
 public:
  virtual ~IFolderTree() = default;
  // The selected folder's path ending with "/", or empty for a node that has
  // no file-system path.
  virtual QString selectedFolder() const = 0;
  // Selects a folder; the tree raises its changing and changed events.
  virtual void selectFolder(const QString& path) = 0;
  // Creates `name` under `parent` (with missing parents), reselects, selects the
  // new child and, when `edit` is set, starts editing its label. False, with
  // the reason in `error`, when the folder could not be created.
  virtual bool createDir(const QString& parent, const QString& name, bool edit, QString* error) = 0;
};

// The thumbnail grid: cell i shows the thumbnail file it was given. Cells load
// and draw their file only when they become visible.
class IThumbGrid {
 public:
  virtual ~IThumbGrid() = default;
  virtual void clear() = 0;
  virtual int imageCount() const = 0;
  virtual void appendImage(const QString& thumbnailFile) = 0;
  // Inserts a cell; the selection stays on the cell it was on.
  virtual void insertImage(int index, const QString& thumbnailFile) = 0;
  // The cell shows another (or a rewritten) thumbnail file; the selection stays.
  virtual void replaceImage(int index, const QString& thumbnailFile) = 0;
  // Removes a cell without raising the selection event. A selected cell that
  // is removed leaves the selection on its index (the next cell), on the new
  // last cell, or -1 when the grid is empty; any other selected cell keeps it.
  virtual void deleteImage(int index) = 0;
  virtual QString imageFile(int index) const = 0;
  virtual int selectedImage() const = 0;  // -1 when nothing is selected
  virtual void setSelectedImage(int index) = 0;
  virtual int thumbWidth() const = 0;
  virtual int thumbHeight() const = 0;
  virtual void setThumbSize(int width, int height) = 0;
  virtual int bottomGap() const = 0;
  virtual int imageAtPos(int x, int y) const = 0;  // negative when none
  // Puts the cells in a new order: new cell i is old cell from[i]. The
  // selection stays on its cell.
  virtual void reorderImages(const std::vector<int>& from) {
    std::vector<QString> files;
    for (int i : from) files.push_back(imageFile(i));
    int selected = -1;
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i] == selectedImage()) selected = static_cast<int>(i);
    clear();
    for (const QString& f : files) appendImage(f);
    setSelectedImage(selected);
  }
  // The first cell of the top row shown, and in `offset` how many pixels of
  // that row lie above the top; -1 when nothing is shown.
  virtual int topImage(int* offset) const {
    if (offset) *offset = 0;
    return -1;
  }
  // Scrolls so that the row of cell `index` starts `offset` pixels above the top.
  virtual void scrollToImage(int index, int offset) {
    (void)index;
    (void)offset;
  }
};

// An image view (the preview): shows one picture fitted and centred.
class IImageView {
 public:
  virtual ~IImageView() = default;
  virtual void clear() = 0;
  virtual void setBackgroundWhite() = 0;
  virtual void setImage(const QImage& image) = 0;
  virtual QImage image() const = 0;
  virtual QSize viewSize() const = 0;
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual void setImage(const QImage& image) = 0;
  virtual QImage image() const = 0;
};

// The screen cursor of the whole program. `showHourglass` remembers the
// cursor shown before and `restore` brings back the one remembered by the
// matching call, so commands run inside each other restore in turn.
class IScreenCursor {
 public:
  virtual ~IScreenCursor() = default;
  virtual void showHourglass() = 0;
  virtual void restore() = 0;
};

// The small progress dialog of long commands (Remove Orphans, the gallery
// run): a label, a bar and a Cancel button, shown without being modal. Its
// Cancel button, and closing it any other way, set the running command's stop
// flags and destroy it; from then on `isOpen()` is false and the other calls
// do nothing.
class IProgressDialog {
 public:
  virtual ~IProgressDialog() = default;
  // Creates and shows a fresh dialog with this label text.
  virtual void open(const QString& label) = 0;
  virtual bool isOpen() const = 0;
  virtual void setLabel(const QString& text) = 0;
  virtual void setMaximum(int maximum) = 0;
  virtual void setPosition(int position) = 0;
  // Closes (and destroys) the dialog; nothing when it is not open.
  virtual void close() = 0;
};

// The desktop's own programs: the default web browser and mail program.
class IDesktop {
 public:
  virtual ~IDesktop() = default;
  // Opens a web page, a local file or a mailto: address; false when nothing could.
  virtual bool openUrl(const QUrl& url) = 0;
};

// The help system: the help file's window and its context pop-ups. A missing
// help file or topic is reported by the help system itself.
class IHelpSystem {
 public:
  virtual ~IHelpSystem() = default;
  virtual void setHelpFile(const QString& path) = 0;
  // The help window on the contents topic.
  virtual void showContents() = 0;
  // The help window's index, its search field holding `partialKey`.
  virtual void searchIndex(const QString& partialKey) = 0;
  // The topic of a context number as a small pop-up at `where` (screen
  // coordinates).
  virtual void contextPopup(int context, const QPoint& where) = 0;
};

}  // namespace lvx
