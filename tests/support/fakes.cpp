/*
 * Implements the recording fakes: the pump counts calls and runs handlers queued for the current
 * call, the prompts log messages and questions and return preset answers, and the thumb grid keeps
 * its selection on the same cell as cells move.
 */
#include "support/fakes.h"

namespace lvx::test {

void ScriptedPump::processEvents() {
  ++calls_;
  // Handlers may queue further handlers or pump again (nested loops).
  while (true) {
    auto it = script_.find(calls_);
    if (it == script_.end()) break;
    auto handler = std::move(it->second);
    script_.erase(it);
    handler();
  }
}

void ScriptedPump::at(int callNumber, std::function<void()> handler) {
  script_.emplace(callNumber, std::move(handler));
}

void ScriptedPump::next(std::function<void()> handler) { at(calls_ + 1, std::move(handler)); }

void RecordingPrompts::showMessage(const QString& text) {
  messages << text;
  if (onMessage) onMessage();
}

bool RecordingPrompts::showMessageWithOption(const QString& text, const QString& option) {
  options << option;
  showMessage(text);
  return tickOption;
}

void RecordingPrompts::showError(const QString& text) { errors << text; }

// Logged as a question; true only when answer is Yes.
bool RecordingPrompts::askYesNo(const QString& text) { return askYesNoCancel(text) == Answer::Yes; }

IPrompts::Answer RecordingPrompts::askYesNoCancel(const QString& text) {
  questions << text;
  if (onMessage) onMessage();
  return answer;
}

void FakeStatusBar::setPanelText(int panel, const QString& text) {
  panels_[panel] = text;
  writes << QString::number(panel) + QLatin1Char(':') + text;
}

QString FakeStatusBar::panelText(int panel) const {
  auto it = panels_.find(panel);
  return it == panels_.end() ? QString() : it->second;
}

void FakeFolderTree::selectFolder(const QString& path) {
  if (onChanging) onChanging();
  selected = path;
  if (onChange) onChange();
}

bool FakeFolderTree::createDir(const QString& parent, const QString& name, bool edit, QString* error) {
  created << parent + QLatin1Char('|') + name + QLatin1Char('|') + (edit ? "1" : "0");
  // An empty createError means success; the request is logged either way.
  if (!createError.isEmpty() && error) *error = createError;
  return createError.isEmpty();
}

void FakeThumbGrid::clear() {
  cells.clear();
  selected = -1;
  ++clears;
}

void FakeThumbGrid::insertImage(int index, const QString& file) {
  // Out-of-range indexes append; a selection at or after the insert point moves down one, e.g.
  // selected 2, insert at 1 gives 3.
  if (index < 0 || index > imageCount()) index = imageCount();
  cells.insert(cells.begin() + index, file);
  if (selected >= index) ++selected;
}

void FakeThumbGrid::replaceImage(int index, const QString& file) {
  if (index >= 0 && index < imageCount()) cells[static_cast<std::size_t>(index)] = file;
}

void FakeThumbGrid::deleteImage(int index) {
  if (index < 0 || index >= imageCount()) return;
  cells.erase(cells.begin() + index);
  // Deleting before the selection shifts it up one; deleting the selected last cell moves it to
  // the new last cell.
  if (cells.empty())
    selected = -1;
  else if (index < selected)
    --selected;
  else if (selected >= imageCount())
    selected = imageCount() - 1;
}

QString FakeThumbGrid::imageFile(int index) const {
  return index >= 0 && index < imageCount() ? cells[static_cast<std::size_t>(index)] : QString();
}

}  // namespace lvx::test
