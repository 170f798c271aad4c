// The gallery run's thumbnails made ahead on worker threads: the output tree
// is byte for byte the one a run on one thread writes.

#include "gallery_run_fixture.h"

#include "platform/image/thumbnail_pipeline.h"

#include <QDir>

#include <map>

namespace lvx::gallery {
namespace {

using testing::GalleryRunTest;
using testing::readAll;
namespace keys = settings::keys;

// Each case runs with the HtmlFormat setting taken from GetParam: "1" or "2", as listed in the
// INSTANTIATE line at the end. Elsewhere in these tests "2" gives .jpg thumbnails and "1" gives
// .gif ones, so both encoders are compared.
class GalleryAhead : public GalleryRunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Maps each output file to its bytes, keyed by its path relative to the output folder.
  // filesBelow leaves out the manifest, so two runs can be compared with a single map equality.
  std::map<QString, QByteArray> outputTree() const {
    std::map<QString, QByteArray> out;
    for (const QString& f : filesBelow(output)) out[f] = readAll(output + f);
    return out;
  }
  // Sets the core count back to 0 after each case, so a count this test forced does not carry into
  // the next test.
  void TearDown() override { setCoresForTests(0); }
};

TEST_P(GalleryAhead, AParallelRunWritesWhatAOneThreadRunWrites) {
  settings::write(store, keys::HtmlFormat, QString::fromLatin1(GetParam()));
  box.mkdir(QStringLiteral("Trip/Sub"));
  const QList<std::pair<const char*, QSize>> pictures = {
      {"Trip/a.jpg", {640, 480}},   {"Trip/b.jpg", {300, 200}},  {"Trip/c.jpg", {120, 90}},
      {"Trip/d.png", {400, 300}},   {"Trip/e.jpg", {480, 640}},  {"Trip/Sub/f.jpg", {1600, 1200}},
      {"Trip/Sub/g.gif", {90, 60}}, {"Trip/Sub/h.jpg", {800, 100}}, {"Trip/Sub/i.bmp", {200, 150}},
      {"Trip/Sub/j.jpg", {1000, 750}}};
  image::WorkImage w;
  for (int i = 0; i < pictures.size(); ++i) {
    // Each picture gets its own red channel, 20 * i, which runs from 0 to 180. No two thumbnails
    // are alike, so a picture written under the wrong name would change the bytes.
    w.setImage(test::makePicture(pictures[i].second.width(), pictures[i].second.height(), QColor(20 * i, 90, 160)));
    ASSERT_TRUE(w.saveToFile(box.path() + QString::fromLatin1(pictures[i].first)).ok);
  }
  outputTo(output);

  setCoresForTests(1);
  runGallery();
  const auto alone = outputTree();
  // Each picture yields at least a copy and a page, so ten pictures give at least 20 files. A
  // smaller tree would mean the reference run failed, and comparing against it would prove little.
  ASSERT_GE(alone.size(), 20u);

  // Removes the first run's tree, so every file compared afterwards was written by the three-core
  // run and none was left over from the first.
  ASSERT_TRUE(QDir(output).removeRecursively());
  setCoresForTests(3);
  // The counter is process-wide, so it is read before the run. Only the difference afterwards
  // belongs to this run.
  const ThumbnailPipeline::Taken before = ThumbnailPipeline::takenInProcess();
  runGallery();
  EXPECT_EQ(outputTree(), alone);
  // At least 6 of the ten pictures must show up in this run's encode count, on top of the
  // byte-for-byte equality checked above.
  EXPECT_GE(ThumbnailPipeline::takenInProcess().encodes - before.encodes, 6);
}

INSTANTIATE_TEST_SUITE_P(GifAndJpeg, GalleryAhead, ::testing::Values("1", "2"));

}  // namespace
}  // namespace lvx::gallery
