#pragma once
// A gallery run over a sandbox, with every window answered by a fake.

#include "gallery/gallery_collector.h"
#include "gallery/gallery_manifest.h"
#include "gallery/gallery_run.h"
#include "platform/file_search.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"
#include "support/fakes.h"
#include "support/gallery_fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

namespace lvx::gallery::testing {

namespace keys = settings::keys;

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Small pictures of one colour: their files stay below 1024 bytes, so their
// size texts ("0 KB") do not depend on the encoder's version.
inline QByteArray pngBytes(int w, int h, QColor c = QColor(40, 120, 200)) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return test::encodeWithQt(img, "png");
}
inline QByteArray jpegBytes(int w, int h, QColor c = QColor(200, 120, 40)) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return test::encodeWithQt(img, "jpg", 90);
}

class GalleryRunTest : public ::testing::Test {
 protected:
  void SetUp() override { lists.create(); }

  // The sandbox's files below `folder`, relative to it, sorted; the runs'
  // record of what they wrote (gallery_manifest.h) is left out.
  QStringList filesBelow(const QString& folder) const {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
      if (const QString f = it.next().mid(folder.size()); f != QLatin1String(kManifestName)) files << f;
    std::sort(files.begin(), files.end());
    return files;
  }

  void runGallery() { run.JfMenuItem40Click(source); }
  // The wizard's answer: the output folder.
  void outputTo(const QString& folder) { settings::write(store, keys::HtmlOutputDir, folder); }

  test::Sandbox box;
  MainState state;
  ProcessLists lists;
  settings::SettingsStore store;
  image::WorkImage work;
  test::ScriptedPump pump;
  FileSearch FSearch3{pump};
  GalleryCollector collector{FSearch3, lists};
  test::FakeWizard wizard;
  test::ScriptedProgressDialog progress{state};
  test::RecordingPrompts prompts;
  test::FakeDesktop desktop;
  test::ScriptedReplaceQuestion question;
  GalleryRun run{state.gallery, lists, store, work, collector, {wizard, progress, prompts, desktop, question}, pump};
  QString source = box.mkdir(QStringLiteral("Trip"));
  QString output = box.path() + QStringLiteral("gallery/");
};

}  // namespace lvx::gallery::testing
