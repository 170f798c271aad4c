/*
 * Implements the recording progress dialog. While it is open, each call appends one tagged entry
 * to events and updates the mirrored fields. Calls after close or cancel do nothing. Both endings
 * raise the same three stop flags in MainState.
 */
#include "support/gallery_fakes.h"

namespace lvx::test {

void ScriptedProgressDialog::open(const QString& text) {
  open_ = true;
  ++opens;
  label = text;
  // Each open starts again from 0, so a second run never shows the first run's values.
  maximum = position = 0;
  events << QStringLiteral("open:") + text;
}

void ScriptedProgressDialog::setLabel(const QString& text) {
  if (!open_) return;
  label = text;
  events << QStringLiteral("label:") + text;
}

void ScriptedProgressDialog::setMaximum(int m) {
  if (!open_) return;
  maximum = m;
  events << QStringLiteral("max:%1").arg(m);
}

void ScriptedProgressDialog::setPosition(int p) {
  if (!open_) return;
  position = p;
  events << QStringLiteral("pos:%1").arg(p);
  if (onPosition) onPosition(label, p);
}

void ScriptedProgressDialog::close() {
  if (!open_) return;
  open_ = false;
  events << QStringLiteral("close");
  // Closing the dialog by any means sets the stop flags.
  state_.orphans.OrphanStop = state_.gallery.CopyCancelled = state_.gallery.BuildCancelled = 1;
}

void ScriptedProgressDialog::cancel() {
  if (!open_) return;
  state_.orphans.OrphanStop = state_.gallery.CopyCancelled = state_.gallery.BuildCancelled = 1;
  open_ = false;
  events << QStringLiteral("cancel");
}

}  // namespace lvx::test
