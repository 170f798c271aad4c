/*
 * Provides the help window, a note-style pop-up and the help system that drives both from one
 * loaded help file. The system reads the file again when its modification time changes and then
 * rebuilds an open window's contents tree and index. The window shows topics picked from the
 * contents tree, the index search or in-file links. The pop-up shows the single topic for a
 * context number near a control. The window and the pop-up are parented to the active
 * application-modal window when there is one, so they stay usable while it blocks the others.
 */
#include "platform/widgets/help_window.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace lvx::widgets {

namespace {

// Item data role holding a topic's position in the file's topic list; contents items and index
// items both store it.
constexpr int kTopicRole = Qt::UserRole + 1;
// Fixed label width in pixels; with word wrap, a long note grows taller rather than wider.
constexpr int kPopupWidth = 360;

QString topicHtml(const help::Topic& t) {
  // The title is escaped as plain text; the body is inserted as the stored HTML.
  return QStringLiteral("<h2>%1</h2>\n%2").arg(t.title.toHtmlEscaped(), t.html);
}

}  // namespace

// --- the help window ----------------------------------------------------------------------

HelpWindow::HelpWindow(const help::HelpFile& file, IDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(file), desktop_(desktop) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QString::fromLatin1(kCaption));
  resize(760, 540);

  Tabs = new QTabWidget(this);
  ContentsTree = new QTreeWidget(Tabs);
  ContentsTree->setHeaderHidden(true);
  ContentsTree->setRootIsDecorated(true);
  Tabs->addTab(ContentsTree, QStringLiteral("Contents"));

  auto* indexPage = new QWidget(Tabs);
  auto* indexLayout = new QVBoxLayout(indexPage);
  auto* prompt = new QLabel(QStringLiteral("Type the first letters of the word you are looking for:"), indexPage);
  prompt->setWordWrap(true);
  SearchEdit = new QLineEdit(indexPage);
  SearchEdit->setClearButtonEnabled(true);
  IndexList = new QListWidget(indexPage);
  indexLayout->addWidget(prompt);
  indexLayout->addWidget(SearchEdit);
  indexLayout->addWidget(IndexList);
  Tabs->addTab(indexPage, QStringLiteral("Index"));

  TopicView = new QTextBrowser(this);
  TopicView->setOpenLinks(false);
  auto* splitter = new QSplitter(this);
  splitter->addWidget(Tabs);
  splitter->addWidget(TopicView);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 520});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(splitter);

  connect(ContentsTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) showTopic(item->data(0, kTopicRole).toInt());
  });
  connect(SearchEdit, &QLineEdit::textEdited, this, &HelpWindow::indexSearchChanged);
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { showIndexEntry(IndexList->currentRow()); });
  connect(IndexList, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { showIndexEntry(IndexList->row(item)); });
  connect(IndexList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { showIndexEntry(IndexList->row(item)); });
  connect(TopicView, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
  reload();
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  // Seen only on an owner that openWindow() installed this filter on, and only while help is
  // visible; a hidden help window just stays with its owner.
  if (event->type() == QEvent::Hide && watched == parentWidget() && isVisible()) {
    // The modal window help was opened from is closing: help stays up, a
    // window of its own again.
    parentWidget()->removeEventFilter(this);
    const QRect placed = geometry();
    // Reparenting hides the widget and can move it, so its geometry is saved, restored, and the
    // window is shown again.
    setParent(nullptr, windowFlags() | Qt::Window);
    setGeometry(placed);
    show();
  }
  return QWidget::eventFilter(watched, event);
}

void HelpWindow::reload() {
  ContentsTree->clear();
  // Levels nest: a topic of level n hangs under the last topic of a lower level.
  std::vector<QTreeWidgetItem*> parents;
  const auto& topics = file_.topics();
  for (int i = 0; i < static_cast<int>(topics.size()); ++i) {
    const help::Topic& t = topics[i];
    while (!parents.empty() && static_cast<int>(parents.size()) >= t.level) parents.pop_back();
    auto* item = parents.empty() ? new QTreeWidgetItem(ContentsTree) : new QTreeWidgetItem(parents.back());
    item->setText(0, t.title);
    item->setData(0, kTopicRole, i);
    parents.push_back(item);
  }
  ContentsTree->expandAll();
  IndexList->clear();
  for (const help::IndexEntry& e : file_.index()) {
    // A keyword equal to its topic's title is listed alone; otherwise the title follows in
    // parentheses, as in "Columns (Page Settings)".
    const bool sameAsTitle = e.keyword == topics[static_cast<std::size_t>(e.topic)].title;
    auto* item = new QListWidgetItem(
        sameAsTitle ? e.keyword
                    : QStringLiteral("%1 (%2)").arg(e.keyword, topics[static_cast<std::size_t>(e.topic)].title),
        IndexList);
    item->setData(kTopicRole, e.topic);
  }
  // -1 marks that no topic is shown since the rebuild.
  current_ = -1;
}

void HelpWindow::showTopic(int topic) {
  const auto& topics = file_.topics();
  // Out-of-range numbers, such as a negative result of a failed lookup, are ignored, and the view
  // keeps its topic.
  if (topic < 0 || topic >= static_cast<int>(topics.size())) return;
  current_ = topic;
  TopicView->setHtml(topicHtml(topics[static_cast<std::size_t>(topic)]));
  // Keep the contents in step when the topic came from a link or the index.
  QTreeWidgetItemIterator it(ContentsTree);
  for (; *it; ++it) {
    if ((*it)->data(0, kTopicRole).toInt() == topic) {
      if (ContentsTree->currentItem() != *it) {
        // Blocked so that the currentItemChanged connection does not run showTopic a second time
        // for the same topic.
        const QSignalBlocker block(ContentsTree);
        ContentsTree->setCurrentItem(*it);
      }
      break;
    }
  }
}

// Tab 1 is the Index page. setText() does not emit textEdited, so the search is run here by hand.
void HelpWindow::showIndex(const QString& key) {
  Tabs->setCurrentIndex(1);
  SearchEdit->setText(key);
  indexSearchChanged(key);
  SearchEdit->setFocus();
}

void HelpWindow::indexSearchChanged(const QString& text) {
  // List rows match the file's index rows because reload() adds the entries in the same order.
  const int row = file_.firstIndexEntry(text);
  if (row < 0) {
    // The current row stays and only its highlight goes, so Return still opens the last match.
    IndexList->clearSelection();
    return;
  }
  IndexList->setCurrentRow(row);
  IndexList->scrollToItem(IndexList->item(row), QAbstractItemView::PositionAtTop);
}

void HelpWindow::showIndexEntry(int row) {
  if (row < 0 || row >= IndexList->count()) return;
  showTopic(IndexList->item(row)->data(kTopicRole).toInt());
}

void HelpWindow::followLink(const QUrl& url) {
  // A link made of a fragment alone, such as "#columns", names a topic of this file; any other
  // link goes to the desktop.
  if (url.scheme().isEmpty() && url.hasFragment()) {
    showTopic(file_.topicNamed(url.fragment()));
    return;
  }
  desktop_.openUrl(url);  // web pages and mail in the desktop's programs
}

// --- the pop-up -------------------------------------------------------------------------

HelpPopup::HelpPopup(const help::Topic& topic, QWidget* parent)
    : QFrame(parent, Qt::Popup), context_(topic.context) {
  setObjectName(QStringLiteral("HelpPopup"));
  // Each pop-up deletes itself when it closes; contextPopup() makes a new one for every request.
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(255, 255, 225));  // the colour of a note
  p.setColor(QPalette::WindowText, Qt::black);
  setPalette(p);
  Text = new QLabel(this);
  Text->setTextFormat(Qt::RichText);
  Text->setWordWrap(true);
  Text->setText(QStringLiteral("<b>%1</b>%2").arg(topic.title.toHtmlEscaped(), topic.html));
  Text->setFixedWidth(kPopupWidth);
  Text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  Text->setOpenExternalLinks(false);
  connect(Text, &QLabel::linkActivated, this, [this](const QString& link) {
    // close() only schedules the deletion, so the signal emitted after it still reaches its
    // receivers.
    close();
    emit linkActivated(QUrl(link));
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(Text);
}

void HelpPopup::showAt(const QPoint& where) {
  adjustSize();
  // Example: a note 376 pixels wide asked for at x 1800 on a screen ending at 1919 has right edge
  // 2175 and is moved left to start at 1544. The left and top clamps come last, so a note larger
  // than the screen keeps its top-left corner visible.
  QRect r(where, sizeHint());
  // Kept on the screen of the point.
  if (const QScreen* screen = QGuiApplication::screenAt(where)) {
    const QRect area = screen->availableGeometry();
    r.moveRight(std::min(r.right(), area.right()));
    r.moveBottom(std::min(r.bottom(), area.bottom()));
    r.moveLeft(std::max(r.left(), area.left()));
    r.moveTop(std::max(r.top(), area.top()));
  }
  move(r.topLeft());
  show();
}

void HelpPopup::keyPressEvent(QKeyEvent* event) {
  // Tab and Enter reach a link; any other key closes the note.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Return ||
      event->key() == Qt::Key_Enter) {
    QFrame::keyPressEvent(event);
    return;
  }
  close();
}

// --- the help system ----------------------------------------------------------------------

QtHelpSystem::QtHelpSystem(IPrompts& prompts, IDesktop& desktop) : prompts_(prompts), desktop_(desktop) {}

QtHelpSystem::~QtHelpSystem() {
  // The window can be top level with no parent to delete it, so the system deletes both itself.
  delete popup_.data();
  delete window_.data();
}

void QtHelpSystem::setHelpFile(const QString& path) {
  path_ = path;
  // An invalid stamp never equals a valid one, so the next request reads the new path.
  loadedStamp_ = QDateTime();
}

bool QtHelpSystem::ensureLoaded() {
  const QFileInfo info(path_);
  const QDateTime stamp = info.lastModified();
  // The loaded content is kept only while the file's modification time is unchanged; an edited
  // help file is read again on the next request.
  if (!file_.isEmpty() && stamp.isValid() && stamp == loadedStamp_) return true;
  QString error;
  if (path_.isEmpty() || !info.isFile()) {
    prompts_.showError(QStringLiteral("The help file %1 could not be found.").arg(path_));
    return false;
  }
  if (!file_.load(path_, &error)) {
    prompts_.showError(QStringLiteral("The help file %1 could not be read: %2.").arg(path_, error));
    return false;
  }
  loadedStamp_ = stamp;
  // An open window still lists the old contents and index, so it is rebuilt.
  if (window_) window_->reload();
  return true;
}

QWidget* QtHelpSystem::modalOwner() {
  // A window that waits for a modal one is blocked, and so is every window
  // outside the modal one: help asked for from inside it belongs to it.
  QWidget* modal = QApplication::activeModalWidget();
  // Only application-modal windows count; a window-modal dialog blocks just its own parent
  // windows.
  return modal && modal->windowModality() == Qt::ApplicationModal ? modal : nullptr;
}

HelpWindow* QtHelpSystem::openWindow() {
  QWidget* owner = modalOwner();
  if (!window_) {
    window_ = new HelpWindow(file_, desktop_, owner);
  } else if (window_->parentWidget() != owner) {
    const QRect placed = window_->geometry();
    const bool wasShown = window_->isVisible();
    // Moved under the current modal owner, or back to top level when there is none. Reparenting
    // hides the window, so its place is restored only when it had been visible.
    window_->setParent(owner, window_->windowFlags() | Qt::Window);
    if (wasShown) window_->setGeometry(placed);
  }
  // The filter lets the window make itself top level again when this owner hides.
  if (owner) owner->installEventFilter(window_);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

void QtHelpSystem::closeWindows() {
  if (popup_) popup_->close();
  if (window_) window_->close();
}

void QtHelpSystem::showTopic(const QString& name) {
  if (!ensureLoaded()) return;
  const int topic = file_.topicNamed(name);
  HelpWindow* w = openWindow();
  w->Tabs->setCurrentIndex(0);
  // A name the file does not know falls back to the contents topic.
  w->showTopic(topic >= 0 ? topic : file_.contentsTopic());
}

void QtHelpSystem::showContents() {
  if (!ensureLoaded()) return;
  HelpWindow* w = openWindow();
  w->Tabs->setCurrentIndex(0);
  w->showTopic(file_.contentsTopic());
}

void QtHelpSystem::searchIndex(const QString& partialKey) {
  if (!ensureLoaded()) return;
  HelpWindow* w = openWindow();
  // A newly opened window shows the contents topic beside the index.
  if (w->currentTopic() < 0) w->showTopic(file_.contentsTopic());
  w->showIndex(partialKey);
}

void QtHelpSystem::contextPopup(int context, const QPoint& where) {
  if (!ensureLoaded()) return;
  const int topic = file_.topicForContext(context);
  if (topic < 0) {
    prompts_.showError(QStringLiteral("The help file %1 has no topic for context %2.").arg(path_).arg(context));
    return;
  }
  // Only one note at a time; the earlier one closes and deletes itself.
  if (popup_) popup_->close();
  // Owned by the window asking, so a modal window does not block its note.
  QWidget* asking = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
  popup_ = new HelpPopup(file_.topics()[static_cast<std::size_t>(topic)], asking);
  // popup_ is the context object, so this connection ends with that note. A fragment-only link
  // opens the named topic in the help window.
  QObject::connect(popup_, &HelpPopup::linkActivated, popup_, [this](const QUrl& url) {
    if (url.scheme().isEmpty() && url.hasFragment())
      showTopic(url.fragment());
    else
      desktop_.openUrl(url);
  });
  popup_->showAt(where);
}

}  // namespace lvx::widgets
