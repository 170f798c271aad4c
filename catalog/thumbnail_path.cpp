#include "catalog/catalog_table.h"
#include "platform/fs.h"

#include <QCryptographicHash>

namespace lvx::catalog {

namespace {

// The longest name a folder entry may have, in bytes.
constexpr int kNameMax = 255;
constexpr char kPrefix[] = "Thmb_";
constexpr char kSuffix[] = ".jpg";

// A thumbnail's own name. A picture name too long for the prefix and suffix
// keeps its beginning and gets a hash of the whole name, so that it stays
// unique (letter-case twins included) and within the limit. The record's
// "Filestore" holds the name, so lookups never recompute it.
QString thumbnailName(const QString& pictureName) {
  const QString plain = QLatin1String(kPrefix) + pictureName + QLatin1String(kSuffix);
  if (plain.toUtf8().size() <= kNameMax) return plain;
  const QString hash = QString::fromLatin1(
      QCryptographicHash::hash(pictureName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  const int budget = kNameMax - int(sizeof kPrefix - 1) - 1 - hash.size() - int(sizeof kSuffix - 1);
  QString head;
  int bytes = 0;
  for (qsizetype i = 0; i < pictureName.size();) {
    // Whole characters only (a surrogate pair counts as one).
    const qsizetype len = pictureName.at(i).isHighSurrogate() && i + 1 < pictureName.size() ? 2 : 1;
    const QString ch = pictureName.mid(i, len);
    const int chBytes = int(ch.toUtf8().size());
    if (bytes + chBytes > budget) break;
    head += ch;
    bytes += chBytes;
    i += len;
  }
  return QLatin1String(kPrefix) + head + QLatin1Char('~') + hash + QLatin1String(kSuffix);
}

}  // namespace

QString thumbnailPathFor(const QString& programFolder, const QString& picturePath, bool createFolders) {
  const PathParts parts = splitPath(picturePath);
  QString folder = withTrailingSlash(programFolder) + QLatin1String("ThumbNails/");
  // The picture's directory below ThumbNails/, without its leading "/" and
  // without empty parts (a doubled "/" in the picture's path).
  for (const QString& part : parts.directory.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    folder += part + QLatin1Char('/');
  if (createFolders && !folderExists(folder)) forceDirectories(folder);
  return folder + thumbnailName(parts.name + parts.extension);
}

}  // namespace lvx::catalog
