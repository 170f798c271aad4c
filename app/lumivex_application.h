#pragma once
// The application object: titled "Lumivex"; an exception that escapes an event
// handler is shown in the standard error box instead of ending the process.

#include <QApplication>

#include <functional>

namespace lvx::app {

class LumivexApplication : public QApplication {
  Q_OBJECT

 public:
  static constexpr char kName[] = "Lumivex";

  LumivexApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Where escaped exceptions are reported; the standard error box by default.
  void setErrorReporter(std::function<void(const QString&)> reporter);
  // Reports an exception's text through the reporter.
  void reportException(const QString& text);

 private:
  std::function<void(const QString&)> reporter_;
};

}  // namespace lvx::app
