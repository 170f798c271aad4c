#pragma once
// A main window built in a sandboxed program folder.

#include "app/Unit1.h"
#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"
#include "support/modal_catcher.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace lvx::app::testing {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A closed window released the process lists; each test starts a new "process".
    if (!processLists().alive()) processLists().create();
    programFolder = sandbox.mkdir(QStringLiteral("prog"));
  }

  // Writes Vars.pva before the window starts.
  void prepareSettings(const std::function<void(settings::SettingsStore&)>& fill) {
    settings::SettingsStore store;
    fill(store);
    QString error;
    ASSERT_TRUE(settings::SettingsFile::save(store, programFolder, &error)) << error.toStdString();
  }

  std::unique_ptr<TForm1> makeForm() { return std::make_unique<TForm1>(programFolder); }

  // Serves messages until `done` holds or the time runs out.
  static bool waitFor(const std::function<bool()>& done, int timeoutMs = 4000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  // Shows the window and waits until it is the active one (keys reach it).
  static bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return waitFor([&] { return window.isActiveWindow(); });
  }

  test::Sandbox sandbox;
  QString programFolder;
  test::ModalCatcher modals;
};

}  // namespace lvx::app::testing
