// The program: module initialisation, the application object, the main
// window, the message loop.

#include "app/Unit1.h"
#include "app/lumivex_application.h"
#include "catalog/main_state.h"
#include "platform/widgets/qt_prompts.h"

#include <exception>

int main(int argc, char** argv) {
  // Module initialisation: the process-wide lists exist before any window.
  lvx::processLists();

  lvx::app::LumivexApplication app(argc, argv);
  try {
    int rc = 0;
    {
      lvx::app::TForm1 form;  // the start-up runs inside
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
