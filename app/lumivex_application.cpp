/*
 * Routes an exception that escapes event delivery to a reporter: the one set through
 * setErrorReporter, or else an error box.
 */
#include "app/lumivex_application.h"

#include "platform/widgets/qt_prompts.h"

#include <exception>

namespace lvx::app {

LumivexApplication::LumivexApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(kName));
}

void LumivexApplication::setErrorReporter(std::function<void(const QString&)> reporter) {
  reporter_ = std::move(reporter);
}

void LumivexApplication::reportException(const QString& text) {
  // The error box is parented to the active window.
  if (reporter_)
    reporter_(text);
  else
    widgets::QtPrompts::errorBox(activeWindow(), text);
}

bool LumivexApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    reportException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    reportException(QStringLiteral("Unknown error."));
  }
  // After an exception the event is reported as unhandled.
  return false;
}

}  // namespace lvx::app
