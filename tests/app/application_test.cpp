/*
 * Sends two user events to a handler that throws and checks that the application hands each
 * exception's message to its reporter and goes on delivering events.
 */
#include "app/lumivex_application.h"

#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <stdexcept>

namespace lvx::app {
namespace {

// An object whose event handler fails the way a command might.
class Throwing : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("Could not create file, Unknown error.");
    return QObject::event(e);
  }
};

TEST(LumivexApplication, ShowsAnEscapedExceptionAndCarriesOn) {
  auto* app = qobject_cast<LumivexApplication*>(QCoreApplication::instance());
  if (!app) GTEST_SKIP() << "another application object runs these tests";
  EXPECT_EQ(QCoreApplication::applicationName(), "Lumivex");

  QStringList reported;
  app->setErrorReporter([&](const QString& text) { reported << text; });
  Throwing target;
  QEvent first(QEvent::User);
  QEvent second(QEvent::User);
  // The throw never reaches the test: sendEvent yields false and the message goes to the reporter
  // instead.
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &first));
  EXPECT_FALSE(QCoreApplication::sendEvent(&target, &second));
  // The reporter captures the local list by reference, so it is cleared before that list goes out
  // of scope.
  app->setErrorReporter(nullptr);
  EXPECT_EQ(reported, QStringList({"Could not create file, Unknown error.", "Could not create file, Unknown error."}));
}

}  // namespace
}  // namespace lvx::app
