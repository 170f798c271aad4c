// The main window while a large picture decodes: its messages are served
// between the picture's rows, so File ▸ Exit is answered at once and stops
// the load there.

#include "main_window_fixture.h"

#include <QMetaObject>

#include <functional>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

TEST_F(MainWindowTest, ExitPickedWhileALargePictureDecodesStopsTheLoadThere) {
  const QString pictures = sandbox.mkdir(QStringLiteral("pics"));
  QImage big(2000, 2000, QImage::Format_RGB32);  // 4 megapixels: its decode serves messages
  big.fill(QColor(70, 130, 180));
  ASSERT_TRUE(big.save(pictures + QStringLiteral("big.png")));
  auto form = makeForm();
  ASSERT_TRUE(showActive(*form));

  // File ▸ Exit, picked at the first message the decode serves (a posted
  // call that waits for the decode by posting itself again).
  bool exitedInsideTheDecode = false;
  QObject probe;
  std::function<void()> exitWhileDecoding = [&] {
    if (form->ImageEnView2.interrupt() == nullptr) {
      QMetaObject::invokeMethod(&probe, exitWhileDecoding, Qt::QueuedConnection);
      return;
    }
    form->JfMenuItem23->trigger();
    exitedInsideTheDecode = !form->isVisible();
  };
  QMetaObject::invokeMethod(&probe, exitWhileDecoding, Qt::QueuedConnection);
  form->JamShellTree1->selectFolder(pictures);

  EXPECT_TRUE(exitedInsideTheDecode);
  EXPECT_FALSE(form->Lists.alive());
  EXPECT_EQ(form->ImageEnMView1->imageCount(), 0);
  // The decode stopped there: the picture was never catalogued.
  ASSERT_TRUE(form->EasyTable1.open());
  EXPECT_EQ(form->EasyTable1.recordCount(), 0);
  form->EasyTable1.close();
}

}  // namespace
}  // namespace lvx::app
