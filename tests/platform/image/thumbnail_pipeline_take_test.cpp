// What the window's work image takes from a worker: the decode comes with the
// memory budget its own decode would have given it, and a wait for a large
// picture a worker is still on asks the interrupt, so a stop ends it.

#include "platform/image/interrupt.h"
#include "platform/image/thumbnail_pipeline.h"
#include "platform/image/work_image.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lvx::image {
namespace {

using namespace std::chrono_literals;

// A JPEG of width x height in `box`.
QString writeJpeg(const test::Sandbox& box, const char* name, int width, int height) {
  WorkImage w;
  w.setImage(test::makePicture(width, height));
  const QString path = box.file(QString::fromLatin1(name));
  EXPECT_TRUE(w.saveToFile(path).ok);
  return path;
}

template <typename Ready>
void waitUntil(Ready ready) {
  for (int i = 0; i < 2000 && !ready(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(ready());
}

TEST(ThumbnailPipelineTake, ATakenDecodeHasTheBudgetOfTheWindowThreadsOwnDecode) {
  test::Sandbox box;
  for (const QSize size : {QSize(64, 48), QSize(2400, 1800)}) {
    const QString path = writeJpeg(box, "p.jpg", size.width(), size.height());
    WorkImage own;
    ASSERT_TRUE(own.loadFromFile(path).ok);

    std::atomic<bool> done{false};
    ThumbnailPipeline pipeline(1, 1, [&](WorkImage& work, const QString& p, const ThumbnailPipeline::Hold&) {
      work.loadFromFile(p);
      done = true;
    });
    pipeline.prepare(path);
    waitUntil([&] { return pipeline.isReady(path); });

    WorkImage window;
    window.setImage(test::makePicture(8, 8));  // a budget left from before
    const WorkAheadScope scope(window, &pipeline);
    ASSERT_TRUE(window.loadFromFile(path).ok);
    EXPECT_EQ(pipeline.taken().decodes, 1) << size.width();
    EXPECT_EQ(window.budget(), own.budget()) << size.width();
    EXPECT_EQ(window.resampleFits(QSize(100, 75)), own.resampleFits(QSize(100, 75))) << size.width();
  }
}

TEST(ThumbnailPipelineTake, AWaitForALargePictureAWorkerIsOnStopsWhenTheInterruptSaysStop) {
  test::Sandbox box;
  const QString path = writeJpeg(box, "large.jpg", 2000, 2000);  // 4 megapixels: its decode asks the interrupt
  std::atomic<bool> started{false}, release{false};
  ThumbnailPipeline pipeline(1, 1, [&](WorkImage& work, const QString& p, const ThumbnailPipeline::Hold&) {
    started = true;
    while (!release) std::this_thread::sleep_for(1ms);
    work.loadFromFile(p);
  });
  pipeline.prepare(path);
  waitUntil([&] { return started.load(); });

  // Should the wait not ask the interrupt, the worker is let go after a while
  // and the decode is taken: the test then fails instead of hanging.
  std::atomic<bool> watchdogFired{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 400 && !release; ++i) std::this_thread::sleep_for(5ms);
    if (!release.exchange(true)) watchdogFired = true;
  });

  int polls = 0;
  // The check before the wait goes on; the next one (during the wait) stops.
  Interrupt interrupt([&] { return ++polls >= 2; }, 0ms);
  WorkImage window;
  const WorkAheadScope aheadScope(window, &pipeline);
  const InterruptScope interruptScope(window, interrupt);
  const Status status = window.loadFromFile(path);
  release = true;
  watchdog.join();

  EXPECT_FALSE(watchdogFired);
  EXPECT_TRUE(status.isInterrupted());
  EXPECT_TRUE(window.isEmpty());
  EXPECT_GE(polls, 2);
  EXPECT_EQ(pipeline.taken().decodes, 0);
}

}  // namespace
}  // namespace lvx::image
