#pragma once
// Test doubles for the window ports: they record what the logic did and let a
// test script what the user does in between (the message pump's nested
// handlers, the answers to message boxes).

#include "platform/folder_watcher.h"
#include "platform/ports.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <vector>

namespace lvx::test {

// A message pump whose calls are counted; a test queues handlers that run
// inside the N-th call (as a user's click would run inside a long loop).
class ScriptedPump : public IMessagePump {
 public:
  void processEvents() override;
  int calls() const { return calls_; }
  // Runs `handler` inside the call number `callNumber` (1-based).
  void at(int callNumber, std::function<void()> handler);
  // Runs `handler` inside the next call.
  void next(std::function<void()> handler);

 private:
  int calls_ = 0;
  std::multimap<int, std::function<void()>> script_;
};

class RecordingPrompts : public IPrompts {
 public:
  void showMessage(const QString& text) override;
  void showError(const QString& text) override;
  bool showMessageWithOption(const QString& text, const QString& option) override;
  Answer askYesNoCancel(const QString& text) override;
  bool askYesNo(const QString& text) override;  // Yes when `answer` is
  QStringList messages;
  QStringList questions;             // the Yes/No/Cancel questions asked, in order
  Answer answer = Answer::Cancel;    // the answer to every question
  QStringList options;        // the tick-box labels offered, in order
  bool tickOption = false;    // the answer to every tick box
  QStringList errors;
  // Runs inside the message box (a message box serves messages too).
  std::function<void()> onMessage;
};

class FakeStatusBar : public IStatusBar {
 public:
  void setPanelText(int panel, const QString& text) override;
  QString panelText(int panel) const override;
  // Every write, in order, as "panel:text".
  QStringList writes;

 private:
  std::map<int, QString> panels_;
};

class FakeProgressBar : public IProgressBar {
 public:
  void setMaximum(int m) override { max_ = m; }
  void setPosition(int p) override {
    pos_ = p;
    ++positionWrites;
  }
  int maximum() const override { return max_; }
  int position() const override { return pos_; }
  int positionWrites = 0;

 private:
  int max_ = 100;
  int pos_ = 0;
};

class FakeFolderTree : public IFolderTree {
 public:
  QString selectedFolder() const override { return selected; }
  void selectFolder(const QString& path) override;
  bool createDir(const QString& parent, const QString& name, bool edit, QString* error) override;
  QString selected;
  // Called by selectFolder(): the test wires the main window's handlers here.
  std::function<void()> onChanging;
  std::function<void()> onChange;
  QStringList created;      // "parent|name|edit"
  QString createError;      // when set, createDir fails with this reason
};

class FakeThumbGrid : public IThumbGrid {
 public:
  void clear() override;
  int imageCount() const override { return static_cast<int>(cells.size()); }
  void appendImage(const QString& file) override { cells.push_back(file); }
  void insertImage(int index, const QString& file) override;
  void replaceImage(int index, const QString& file) override;
  void deleteImage(int index) override;
  QString imageFile(int index) const override;
  int selectedImage() const override { return selected; }
  void setSelectedImage(int index) override { selected = index; }
  int thumbWidth() const override { return width; }
  int thumbHeight() const override { return height; }
  void setThumbSize(int w, int h) override {
    width = w;
    height = h;
  }
  int bottomGap() const override { return 15; }
  int imageAtPos(int, int) const override { return hoverIndex; }
  int topImage(int* offset) const override {
    if (offset) *offset = topOffset;
    return top < imageCount() ? top : -1;
  }
  void scrollToImage(int index, int offset) override {
    top = index;
    topOffset = offset;
    ++scrolls;
  }

  std::vector<QString> cells;
  int top = 0;  // the first cell shown
  int topOffset = 0;
  int scrolls = 0;
  int selected = -1;
  int width = 100;
  int height = 100;
  int hoverIndex = -1;
  int clears = 0;
};

class FakeImageView : public IImageView {
 public:
  void clear() override {
    img = QImage();
    ++clears;
  }
  void setBackgroundWhite() override { ++whiteBackgrounds; }
  void setImage(const QImage& i) override { img = i; }
  QImage image() const override { return img; }
  QSize viewSize() const override { return size; }
  QImage img;
  QSize size{182, 143};
  int clears = 0;
  int whiteBackgrounds = 0;
};

// A folder watcher the test feeds by hand.
class FakeFolderWatcher : public IFolderWatcher {
 public:
  bool watch(const QString& folder) override {
    watching = folder;
    watches << folder;
    return true;
  }
  QString watched() const override { return watching; }
  // Delivers events for the folder watched.
  void deliver(std::vector<FolderEvent> events, bool overflow = false, bool gone = false) {
    FolderEvents e;
    e.folder = watching;
    e.events = std::move(events);
    e.overflow = overflow;
    e.folderGone = gone;
    if (changed) changed(e);
  }
  QString watching;
  QStringList watches;
};

class FakeClipboard : public IClipboard {
 public:
  void setImage(const QImage& i) override { img = i; }
  QImage image() const override { return img; }
  QImage img;
};

// The desktop's programs: the addresses asked for, in order; `answer` says
// whether a program took them.
class FakeDesktop : public IDesktop {
 public:
  bool openUrl(const QUrl& url) override {
    urls << url;
    return answer;
  }
  QList<QUrl> urls;
  bool answer = true;
};

// The help system: each request as a line ("contents", "index [key]",
// "popup 1001", "file PATH").
class FakeHelp : public IHelpSystem {
 public:
  void setHelpFile(const QString& path) override { calls << "file " + path; }
  void showContents() override { calls << "contents"; }
  void searchIndex(const QString& key) override { calls << "index [" + key + "]"; }
  void contextPopup(int context, const QPoint&) override { calls << QStringLiteral("popup %1").arg(context); }
  QStringList calls;
};

}  // namespace lvx::test
