/*
 * Gives tests a window system: one shared offscreen application in this process, or a rerun of
 * selected tests in a child process with a configured offscreen screen. The child inherits the
 * environment plus the config path and a marker variable.
 */
#include "support/qt_app.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>

namespace lvx::test {

void ensureQApplication() {
  if (QCoreApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // These are static because QApplication needs argc and argv to stay valid for its whole life.
  static int argc = 1;
  static char name[] = "lumivex-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test program
}

ChildRun runOnScreen(QSize logical, int dpr, const char* marker, const QString& filter) {
  ChildRun result;
  QTemporaryDir dir;
  QFile config(dir.filePath(QStringLiteral("screen.json")));
  if (!config.open(QIODevice::WriteOnly)) return result;
  config.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,)"
                              R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":%3}]})")
                   .arg(logical.width())
                   .arg(logical.height())
                   .arg(dpr)
                   .toUtf8());
  config.close();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
  env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  // Reruns this same executable through a Linux path. The output is read after the child ends or
  // the two-minute wait expires.
  run.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + filter});
  result.finished = run.waitForFinished(120000);
  result.output = run.readAll();
  result.exitCode = run.exitCode();
  return result;
}

}  // namespace lvx::test
