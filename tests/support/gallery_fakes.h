#pragma once
// Test doubles of the gallery run's windows: a progress dialog that records
// what the run shows and can be cancelled as the user would, and the wizard
// (the desktop's browser is test::FakeDesktop, support/fakes.h).

#include "gallery/dialogs.h"
#include "platform/ports.h"
#include "state/main_state.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lvx::test {

class ScriptedProgressDialog : public IProgressDialog {
 public:
  // Cancelling sets the flags the real dialog sets.
  explicit ScriptedProgressDialog(MainState& state) : state_(state) {}

  void open(const QString& label) override;
  bool isOpen() const override { return open_; }
  void setLabel(const QString& text) override;
  void setMaximum(int maximum) override;
  void setPosition(int position) override;
  void close() override;

  // The user's Cancel (or closing the window): sets OrphanStop,
  // CopyCancelled and BuildCancelled and destroys the dialog.
  void cancel();

  // Every call while open, in order: "open:<label>", "label:<text>",
  // "max:<n>", "pos:<n>", "close".
  QStringList events;
  QString label;
  int maximum = 0;
  int position = 0;
  int opens = 0;
  // Called after each position change (while open), with the label shown.
  std::function<void(const QString& label, int position)> onPosition;

 private:
  MainState& state_;
  bool open_ = false;
};

class FakeWizard : public gallery::IGalleryWizard {
 public:
  bool execute(const QString& selectedFolder) override {
    ++calls;
    offered = selectedFolder;
    if (onExecute) onExecute();
    return answer;
  }
  bool answer = true;
  int calls = 0;
  QString offered;
  std::function<void()> onExecute;  // "the user's edits", run before the answer
};

// Answers the question before files are replaced with `answer`, noting each text.
class ScriptedReplaceQuestion : public gallery::IReplaceQuestion {
 public:
  bool askReplace(const QString& text) override {
    questions << text;
    if (onAsk) onAsk();
    return answer;
  }
  bool answer = false;
  QStringList questions;
  std::function<void()> onAsk;  // runs inside the question (a modal box serves messages)
};

// Answers the colour dialog with `answer` (nothing: cancelled), noting each start colour.
class ScriptedColorDialog : public gallery::IColorDialog {
 public:
  std::optional<QColor> pick(const QColor& start) override {
    starts.push_back(start);
    return answer;
  }
  std::optional<QColor> answer;
  std::vector<QColor> starts;
};

}  // namespace lvx::test
