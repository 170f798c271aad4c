// The program: module initialisation, the command line, the application
// object, the main window, the message loop.

#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/lumivex_application.h"
#include "platform/data_folder.h"
#include "platform/widgets/qt_prompts.h"
#include "state/main_state.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace {

QStringList rawArguments(int argc, char** argv) {
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  return args;
}

// Prints what --help, --version or a wrong command line asks for; the exit code.
int answer(const lvx::app::CommandLine& line) {
  const bool fail = line.action == lvx::app::CommandLine::Action::Fail;
  std::fputs(line.text.toLocal8Bit().constData(), fail ? stderr : stdout);
  return fail ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --help, --version and a wrong command line need no display.
  if (lvx::app::answerableWithoutDisplay(rawArguments(argc, argv))) {
    QCoreApplication core(argc, argv);
    return answer(lvx::app::parseCommandLine(QCoreApplication::arguments()));
  }

  // Module initialisation: the process-wide lists exist before any window.
  lvx::processLists();

  lvx::app::LumivexApplication app(argc, argv);  // takes the window system's own options
  const lvx::app::CommandLine line = lvx::app::parseCommandLine(QCoreApplication::arguments());
  if (line.action != lvx::app::CommandLine::Action::Run) return answer(line);

  try {
    const QString program = lvx::executableFolder();
    const QString data = lvx::dataFolder(program);
    QString error;
    if (!lvx::prepareDataFolder(data, program, &error)) lvx::widgets::QtPrompts::errorBox(nullptr, error);
    int rc = 0;
    {
      lvx::app::TForm1 form(data);  // the start-up runs inside
      form.openAtStart(lvx::app::startTarget(line.path, QDir::currentPath()));
      form.show();
      form.activateWindow();
      rc = app.exec();
    }
    return rc;
  } catch (const std::exception& e) {
    lvx::widgets::QtPrompts::errorBox(nullptr, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    lvx::widgets::QtPrompts::errorBox(nullptr, QStringLiteral("Unknown error."));
  }
  return 0;
}
