#pragma once
// Test doubles for the progress dialog and the screen cursor.

#include "platform/ports.h"
#include "state/main_state.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lvx::test {

// Records what a long command shows in its progress dialog. `cancel()` acts
// as the user's Cancel: it sets the flags the real dialog sets and closes it.
class FakeProgressDialog : public IProgressDialog {
 public:
  explicit FakeProgressDialog(MainState& state) : state_(state) {}
  void open(const QString& text) override {
    ++opens;
    open_ = true;
    label = text;
  }
  bool isOpen() const override { return open_; }
  void setLabel(const QString& text) override {
    if (open_) label = text;
  }
  void setMaximum(int m) override {
    if (open_) maximum = m;
  }
  void setPosition(int p) override {
    if (!open_) return;
    position = p;
    positions << p;
  }
  void close() override {
    if (!open_) return;
    closeFlags();
    open_ = false;
    ++closes;
  }
  // The user's Cancel (or closing the window).
  void cancel() { close(); }

  int opens = 0;
  int closes = 0;
  QString label;
  int maximum = -1;
  int position = -1;
  QList<int> positions;

 private:
  // Closing the dialog in any way sets the stop flags of both its users.
  void closeFlags() {
    state_.orphans.OrphanStop = 1;
    state_.gallery.CopyCancelled = 1;
    state_.gallery.BuildCancelled = 1;
  }
  MainState& state_;
  bool open_ = false;
};

class FakeScreenCursor : public IScreenCursor {
 public:
  void showHourglass() override {
    ++depth;
    ++hourglasses;
  }
  void restore() override { --depth; }
  int depth = 0;        // hourglasses not yet restored
  int hourglasses = 0;  // shown in all
};

}  // namespace lvx::test
