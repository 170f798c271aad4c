// The app tests run under the program's own application object, so that its
// exception handling is what the windows see.

#include "app/lumivex_application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A home of its own: a window started without "LastDir" shows the
    // pictures folder or home, which are then empty and the same every run.
    static QTemporaryDir home;
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    static int argc = 1;
    static char name[] = "lumivex-app-tests";
    static char* argv[] = {name, nullptr};
    new lvx::app::LumivexApplication(argc, argv);  // lives for the whole test program
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

}  // namespace
