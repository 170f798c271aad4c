/*
 * Decides where the program keeps the data it writes: beside a writable portable executable,
 * otherwise in a lumivex folder under the XDG data home. The choice rests on a single test,
 * whether a help file sits below ../share/lumivex/ relative to the program folder. The same layout
 * test also locates helper programs and the shipped help file. prepareDataFolder uses that
 * help-file lookup to create the data folder and refresh its copy of the help.
 */
#include "platform/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace lvx {

namespace {

// The help file is small (tens of kilobytes); a larger file is not ours.
constexpr qint64 kMaxHelpBytes = 16LL << 20;

// `ok` is false when the file cannot be opened or is larger than the cap; in both cases the result
// is an empty array.
QByteArray readSmallFile(const QString& path, bool* ok) {
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly) && f.size() <= kMaxHelpBytes;
  return *ok ? f.readAll() : QByteArray();
}

}  // namespace

QString xdgDataHome() {
  const QString set = qEnvironmentVariable("XDG_DATA_HOME");
  // cleanPath drops a doubled or trailing slash, so "/data//x/" becomes "/data/x" before the
  // single slash is added back.
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return withTrailingSlash(QDir::cleanPath(set));
  return withTrailingSlash(QDir::cleanPath(QDir::homePath() + QStringLiteral("/.local/share")));
}

bool folderWritable(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  // Creating a file needs both bits on the folder: X to reach its entries and W to add one.
  // access() checks the real user ID.
  return folderExists(folder) && ::access(name.constData(), W_OK | X_OK) == 0;
}

bool isInstalledProgram(const QString& programFolder) {
  return fileExists(withTrailingSlash(programFolder) + QLatin1String(kInstalledShareFolder) + QLatin1String(kHelpFileName));
}

QString dataFolder(const QString& programFolder) {
  const QString program = withTrailingSlash(programFolder);
  // A folder without the installed help layout counts as portable, but only if this process can
  // write it.
  if (!isInstalledProgram(program) && folderWritable(program)) return program;
  return xdgDataHome() + QLatin1String(kDataFolderName) + QLatin1Char('/');
}

QString helperProgram(const QString& name, const QString& programFolder) {
  const QString program = withTrailingSlash(programFolder);
  const QString beside = program + name;
  if (fileExists(beside)) return beside;
  const QString installed = QDir::cleanPath(program + QLatin1String(kInstalledHelperFolder) + name);
  // When neither path exists, the path beside the executable is returned rather than an empty
  // string.
  return fileExists(installed) ? installed : beside;
}

QString shippedHelpFile(const QString& programFolder) {
  const QString program = withTrailingSlash(programFolder);
  const QString installed = program + QLatin1String(kInstalledShareFolder) + QLatin1String(kHelpFileName);
  // The installed location is tried first, so it wins even when a help file also lies beside the
  // executable.
  if (fileExists(installed)) return QDir::cleanPath(installed);
  const QString beside = program + QLatin1String(kHelpFileName);
  return fileExists(beside) ? beside : QString();
}

bool prepareDataFolder(const QString& dataFolder, const QString& programFolder, QString* error) {
  if (error) error->clear();
  const QString data = withTrailingSlash(dataFolder);
  // canonicalFilePath resolves links and "..". When the data folder is the program folder itself,
  // nothing is created or copied, because the shipped help is already there.
  if (QFileInfo(data).canonicalFilePath() == QFileInfo(withTrailingSlash(programFolder)).canonicalFilePath()) return true;
  if (!forceDirectories(data)) {
    if (error) *error = QStringLiteral("The folder %1 could not be created.").arg(data);
    return false;
  }
  // The help copy follows the shipped file, so an upgrade brings new help.
  const QString shipped = shippedHelpFile(programFolder);
  if (shipped.isEmpty()) return true;
  bool ok = false;
  const QByteArray help = readSmallFile(shipped, &ok);
  if (!ok) return true;  // the help window says so when asked
  const QString copy = data + QLatin1String(kHelpFileName);
  bool haveCopy = false;
  // A missing, unreadable or oversized copy reads as empty with haveCopy false. So an empty
  // shipped file never matches a failed read, and the copy is rewritten.
  if (readSmallFile(copy, &haveCopy) == help && haveCopy) return true;
  QSaveFile out(copy);
  // QSaveFile writes to a temporary file and replaces the copy only on commit, so a failed write
  // leaves the old copy in place.
  if (!out.open(QIODevice::WriteOnly) || out.write(help) != help.size() || !out.commit()) {
    if (error) *error = QStringLiteral("The help file could not be copied to %1: %2").arg(copy, out.errorString());
    return false;
  }
  return true;
}

}  // namespace lvx
