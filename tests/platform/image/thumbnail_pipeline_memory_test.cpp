// What pictures made ahead may hold: a bound in bytes whatever the number of
// cores, and nothing begun past a picture too large to be made ahead until
// the loop has passed it (the loop then decodes it with nothing held beside it).

#include "platform/image/thumbnail_pipeline.h"
#include "platform/image/work_image.h"

#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace lvx::image {
namespace {

using namespace std::chrono_literals;

template <typename Ready>
void waitUntil(Ready ready) {
  for (int i = 0; i < 2000 && !ready(); ++i) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(ready());
}

std::vector<QString> writeJpegs(const test::Sandbox& box, int count, QSize size) {
  WorkImage w;
  w.setImage(test::makePicture(size.width(), size.height()));
  std::vector<QString> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back(box.file(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
    EXPECT_TRUE(w.saveToFile(paths.back()).ok);
  }
  return paths;
}

TEST(ThumbnailPipelineMemory, WhatIsMadeAheadStaysWithinItsBoundWhateverTheCores) {
  test::Sandbox box;
  // 17 pictures of 9 MB each as decoded, all named at once to 8 workers:
  // about 170 MB if nothing held them back.
  const std::vector<QString> paths = writeJpegs(box, 17, QSize(1500, 1500));
  ThumbnailPipeline pipeline(8, 17, [](WorkImage& work, const QString& p, const ThumbnailPipeline::Hold& hold) {
    const Params params = work.paramsFromFile(p);
    if (hold(QSize(params.width, params.height))) work.loadFromFile(p);
  });
  for (const QString& p : paths) pipeline.prepare(p);
  waitUntil([&] { return pipeline.isReady(paths[0]); });
  std::this_thread::sleep_for(300ms);  // the others settle
  EXPECT_GT(pipeline.bytesHeld(), 0);

  WorkImage window;
  const WorkAheadScope scope(window, &pipeline);
  for (const QString& p : paths) {
    pipeline.reached(p);
    ASSERT_TRUE(window.loadFromFile(p).ok) << p.toStdString();  // made ahead, or by the loop itself
    EXPECT_EQ(window.image().size(), QSize(1500, 1500));
    EXPECT_LE(pipeline.bytesHeld(), ThumbnailPipeline::kMaxBytesAhead);
  }
  EXPECT_LE(pipeline.mostBytesHeld(), ThumbnailPipeline::kMaxBytesAhead);
  EXPECT_GE(pipeline.taken().decodes, 5);  // the bound still leaves several ahead
}

TEST(ThumbnailPipelineMemory, NothingPastAPictureTooLargeToMakeAheadBeginsBeforeTheLoopPassesIt) {
  test::Sandbox box;
  const std::vector<QString> paths = writeJpegs(box, 4, QSize(64, 48));
  const QString& huge = paths[1];
  std::mutex mutex;
  std::set<QString> begun;
  // One worker, so that which pictures it begins does not depend on timing.
  ThumbnailPipeline pipeline(1, 4, [&](WorkImage& work, const QString& p, const ThumbnailPipeline::Hold& hold) {
    {
      const std::lock_guard lock(mutex);
      begun.insert(p);
    }
    // The second picture says it is 20 megapixels as decoded.
    if (hold(p == huge ? QSize(5000, 4000) : QSize(64, 48))) work.loadFromFile(p);
  });
  const auto wasBegun = [&](const QString& p) {
    const std::lock_guard lock(mutex);
    return begun.count(p) == 1;
  };
  for (const QString& p : paths) pipeline.prepare(p);
  waitUntil([&] { return pipeline.isReady(paths[0]) && pipeline.isReady(huge); });

  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(wasBegun(paths[2]));
  pipeline.reached(huge);  // the loop decodes it now, by itself
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(wasBegun(paths[2]));
  EXPECT_EQ(pipeline.bytesHeld(), 0);

  pipeline.reached(paths[2]);  // passed: the work ahead goes on
  waitUntil([&] { return pipeline.isReady(paths[3]); });
}

}  // namespace
}  // namespace lvx::image
