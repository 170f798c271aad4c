#include "support/qt_app.h"

#include <QApplication>

#include <cstdlib>

namespace lvx::test {

void ensureQApplication() {
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "lumivex-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test program
}

}  // namespace lvx::test
