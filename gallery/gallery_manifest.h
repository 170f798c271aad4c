#pragma once
// What the gallery runs wrote into an output folder, so that a run never
// replaces a file it did not write itself: the hidden file
// ".lumivex-gallery" in the output folder holds one path per line, relative
// to the folder ("\" written "\\", a line break "\n").

#include <QSet>
#include <QString>
#include <QStringList>

namespace lvx::gallery {

inline constexpr char kManifestName[] = ".lumivex-gallery";

class GalleryManifest {
 public:
  // Reads the manifest of `outputFolder` (ending with "/"); none: empty.
  void load(const QString& outputFolder);

  // Those of `paths` (full paths in the output folder) that exist but that no
  // earlier run wrote, relative to the folder and sorted.
  QStringList foreign(const QStringList& paths) const;

  // The run means to write `paths`: it may replace them, and the manifest
  // names them from now on, before anything is written (a run that is
  // killed still knows its files as its own). False when it cannot be written.
  bool allow(const QStringList& paths);

  // Whether the run may write `path`: one it was allowed, one an earlier run
  // wrote, or one that does not exist. A path it may write is noted as
  // written by this run.
  bool mayWrite(const QString& path);

  // Rewrites the manifest: the earlier runs' files and this run's.
  bool save() const;

  // The manifest's lines as text, and back.
  static QByteArray encode(const QSet<QString>& relativePaths);
  static QSet<QString> decode(const QByteArray& bytes);

 private:
  QString relative(const QString& path) const { return path.mid(folder_.size()); }
  bool write(const QSet<QString>& entries) const;

  QString folder_;
  QSet<QString> earlier_;
  QSet<QString> allowed_;
  QSet<QString> written_;
};

}  // namespace lvx::gallery
