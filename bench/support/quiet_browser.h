#pragma once
// The browser's dialogs and window parts that a benchmark never sees: each
// answers "no" or does nothing, so a benchmark builds the browser as the
// main window does and times only what it drives.

#include "browser/dialogs.h"
#include "platform/folder_watcher.h"
#include "platform/ports.h"

#include <QImage>
#include <optional>

namespace lvx::bench {

struct QuietBrowserWindow : IClipboard, IScreenCursor, IDeleteWarning, IRenameDialog, IPropertiesDialog,
                            IProgressDialog, IFolderWatcher {
  void setImage(const QImage&) override {}
  QImage image() const override { return {}; }
  void showHourglass() override {}
  void restore() override {}
  bool confirm(bool) override { return false; }
  std::optional<QString> ask(const QString&, const QString&) override { return std::nullopt; }
  void show() override {}
  void open(const QString&) override {}
  bool isOpen() const override { return false; }
  void setLabel(const QString&) override {}
  void setMaximum(int) override {}
  void setPosition(int) override {}
  void close() override {}
  bool watch(const QString&) override { return true; }
  QString watched() const override { return {}; }
};

}  // namespace lvx::bench
