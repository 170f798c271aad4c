/*
 * Builds the browser harness: the constructor makes the program and pictures folders in the
 * sandbox, opens the catalog there and wires the fake tree's callbacks to the folder loader, so
 * select() runs a real folder load. Catalog queries reopen the table first, and
 * forgetCatalogAndThumbnails closes it and deletes its files so a second run starts empty.
 */
#include "support/browser_harness.h"

#include "platform/image/jpeg.h"

#include <QDir>
#include <QFile>

namespace lvx::test {

BrowserHarness::BrowserHarness(const QString& programFolderOverride)
    : programFolder(programFolderOverride.isEmpty() ? sandbox.mkdir(QStringLiteral("prog"))
                                                    : programFolderOverride),
      pictures(sandbox.mkdir(QStringLiteral("pics"))),
      browser(state, lists, table, work, settings,
              BrowserPorts{tree, grid, preview, status, progress, pump, pump, pump, prompts, clipboard, screenCursor,
                           warning, renameDialog, propertiesDialog, orphanDialog, folderWatcher},
              programFolder) {
  lists.create();
  catalog::openCatalogAtStartup(table, programFolder);
  tree.onChanging = [this] { loader.selectionChanging(); };
  tree.onChange = [this] { loader.selectionChanged(); };
}

BrowserHarness::~BrowserHarness() { table.close(); }

QString BrowserHarness::addPicture(const QString& name, int width, int height, QColor tint) {
  return addPicture(name, makePicture(width, height, tint));
}

QString BrowserHarness::addPicture(const QString& name, const QImage& img) {
  const QString path = pictures + name;
  image::WorkImage w;
  w.setImage(img);
  w.setJpegQuality(90);
  // When the work image cannot save, Qt encodes the picture in the format named by the text after
  // the last dot, e.g. "icon.ICO" gives "ico"; the path is returned even if nothing was written.
  if (!w.saveToFile(path).ok) {
    // Formats without a writer of ours (ICO): Qt writes them.
    const QString ext = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(encodeWithQt(img, ext.toLatin1().constData()));
  }
  return path;
}

void BrowserHarness::forgetCatalogAndThumbnails() {
  // The table is closed before its files are deleted; the WAL, shared-memory and journal side
  // files go too, so no earlier state survives.
  table.close();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    QFile::remove(programFolder + catalog::CatalogTable::kFileName + suffix);
  QDir(programFolder + "ThumbNails").removeRecursively();
  pump = ScriptedPump();
  prompts.messages.clear();
}

int BrowserHarness::recordCount() {
  table.open();
  return table.recordCount();
}

std::optional<catalog::Record> BrowserHarness::record(const QString& path) {
  table.open();
  // Exact lookup with no locate options; a miss gives nothing.
  if (!table.locate(path, catalog::LocateOptions::none())) return std::nullopt;
  return table.current();
}

// An invalid, empty size when the file does not load.
QSize pictureSize(const QString& path) {
  image::WorkImage w;
  if (!w.loadFromFile(path).ok) return {};
  return w.image().size();
}

}  // namespace lvx::test
