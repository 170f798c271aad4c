#pragma once
// The help system of the program: a help window with the table of contents,
// the index with its search field and the topic, and small pop-ups for
// context help. It reads the help file when it is first needed (and again
// when the file has changed).

#include "platform/help/help_file.h"
#include "platform/ports.h"

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace lvx::widgets {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr char kCaption[] = "Lumivex Help";

  HelpWindow(const help::HelpFile& file, IDesktop& desktop, QWidget* parent = nullptr);

  // Fills the contents and the index from the file.
  void reload();
  void showTopic(int topic);
  // The index page, its search field holding `key` and the first entry
  // starting with it selected.
  void showIndex(const QString& key);
  int currentTopic() const { return current_; }

  // Watches the window that owns it (see QtHelpSystem): when that closes,
  // help becomes a window of its own.
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTabWidget* Tabs;
  QTreeWidget* ContentsTree;
  QLineEdit* SearchEdit;
  QListWidget* IndexList;
  QTextBrowser* TopicView;

 private:
  void followLink(const QUrl& url);
  void indexSearchChanged(const QString& text);
  void showIndexEntry(int row);

  const help::HelpFile& file_;
  IDesktop& desktop_;
  int current_ = -1;
};

// A context topic: a small frame at a point of the screen, closed by a click
// anywhere or a key.
class HelpPopup : public QFrame {
  Q_OBJECT

 public:
  HelpPopup(const help::Topic& topic, QWidget* parent = nullptr);
  void showAt(const QPoint& where);

  QLabel* Text;
  int context() const { return context_; }

 signals:
  // A link in the note was clicked; the note has closed.
  void linkActivated(const QUrl& url);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int context_;
};

class QtHelpSystem : public IHelpSystem {
 public:
  QtHelpSystem(IPrompts& prompts, IDesktop& desktop);
  ~QtHelpSystem() override;

  void setHelpFile(const QString& path) override;
  void showContents() override;
  void searchIndex(const QString& partialKey) override;
  void contextPopup(int context, const QPoint& where) override;

  // The help window on the topic of that name (the contents when none has it).
  void showTopic(const QString& name);
  // Closes the help window and a pop-up (the program is ending).
  void closeWindows();

  // The window and the last pop-up, when shown (for the program's tests).
  HelpWindow* window() const { return window_; }
  HelpPopup* popup() const { return popup_; }

 private:
  // Reads the file when it is new or has changed; reports a failure.
  bool ensureLoaded();
  HelpWindow* openWindow();
  // The modal window help is asked from, which must own the help window for
  // it to take input; none when no window is modal to the whole program.
  static QWidget* modalOwner();

  IPrompts& prompts_;
  IDesktop& desktop_;
  QString path_;
  QDateTime loadedStamp_;
  help::HelpFile file_;
  QPointer<HelpWindow> window_;
  QPointer<HelpPopup> popup_;
};

}  // namespace lvx::widgets
