#pragma once
// Test doubles for the viewer's ports: a viewer window that records what the
// commands asked of it, and dialogs that answer from a script.

#include "viewer/effects_port.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace lvx::test {

class FakeViewerWindow : public viewer::IViewerWindow {
 public:
  explicit FakeViewerWindow(viewer::ViewerDocument& doc) : doc_(doc) {}
  QRect selection() const override { return selected; }
  QSize imageAreaSize() const override { return area; }
  void pictureChanged() override { ++changes; }
  void ResizeForm() override {
    ++refits;
    progress = false;
    panel3 = doc_.ViewFileName;
    events << "refit";
  }
  void beginProgress() override {
    progress = true;
    panel3.clear();
    events << "progress";
  }
  void setProgress(int percent) override { percents.push_back(percent); }
  void endProgress() override {
    progress = false;
    panel3 = doc_.ViewFileName;
    events << "text";
  }

  QRect selected;
  QSize area{644, 484};
  int changes = 0;
  int refits = 0;
  bool progress = false;
  QString panel3 = QStringLiteral("untouched");
  std::vector<int> percents;
  QStringList events;

 private:
  viewer::ViewerDocument& doc_;
};

// Answers each showing of the Resize dialog from a queue (nothing = Cancel).
class ScriptedResizeDialog : public viewer::IResizeDialog {
 public:
  void begin(QSize picture) override {
    ++begun;
    current = picture;
  }
  std::optional<viewer::ResizeAnswer> ask(const QString& newSize, const QString& aspectFit) override {
    shownWith.push_back({newSize, aspectFit});
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  void end() override { ++ended; }

  std::deque<std::optional<viewer::ResizeAnswer>> answers;
  std::vector<std::pair<QString, QString>> shownWith;  // (New Size, Aspect Fit) at each showing
  QSize current;
  int begun = 0;
  int ended = 0;
};

class ScriptedSaveAsDialog : public viewer::ISaveAsDialog {
 public:
  std::optional<viewer::SaveAsAnswer> ask(const QString& folder, const QString& fileName, int quality) override {
    askedFolder = folder;
    askedName = fileName;
    askedQuality = quality;
    ++asked;
    return answer;
  }
  std::optional<viewer::SaveAsAnswer> answer;
  QString askedFolder;
  QString askedName;
  int askedQuality = -1;
  int asked = 0;
};

class FakePreviewDialogs : public viewer::IPreviewDialogs {
 public:
  std::optional<QImage> run(viewer::PreviewSet set, const QImage& picture, const QRect& selection,
                            const std::function<void(int)>& progress) override {
    sets.push_back(set);
    seenPicture = picture;
    seenSelection = selection;
    for (int p : {0, 50, 100}) progress(p);
    if (!result) return std::nullopt;
    return result(picture);
  }
  // Makes the confirmed picture from the one shown; empty = the user cancels.
  std::function<QImage(const QImage&)> result;
  std::vector<viewer::PreviewSet> sets;
  QImage seenPicture;
  QRect seenSelection;
};

}  // namespace lvx::test
