/*
 * Reads the command line in two passes. A raw check decides whether the process can answer without
 * a display, and a parse after the application object exists yields help, version, an error or a
 * run with one optional path. startTarget turns that path into a folder, a picture to frame or a
 * message. PictureToFrame is started with the picture and polled while the folder loads, then
 * finished once the load is over.
 */
#include "app/command_line.h"

#include "platform/fs.h"
#include "platform/product.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace lvx::app {

bool answerableWithoutDisplay(const QStringList& arguments) {
  static const QStringList kAsks = {QStringLiteral("-h"), QStringLiteral("-?"), QStringLiteral("--help"),
                                    QStringLiteral("--help-all"), QStringLiteral("-v"),
                                    QStringLiteral("--version")};
  bool options = false;
  // Index 0 is the program name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--")) break;  // what follows are paths
    if (kAsks.contains(arguments[i])) return true;
    // Any argument starting with a dash may belong to the window system, so it stops the early
    // answer.
    options = options || arguments[i].startsWith(QLatin1Char('-'));
  }
  // Only option-free lines are parsed early; "a b" fails as two paths and returns true, while "-x"
  // returns false and is left to the application object.
  return !options && parseCommandLine(arguments).action == CommandLine::Action::Fail;
}

CommandLine parseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Browses folders of pictures: a folder tree, a grid of cached thumbnails and a preview."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FOLDER|PICTURE"),
                               QStringLiteral("The folder to show, or a picture to show framed in its folder. "
                                              "Without it, the folder of the last run."),
                               QStringLiteral("[FOLDER | PICTURE]"));
  CommandLine result;
  if (!parser.parse(arguments)) {
    result.action = CommandLine::Action::Fail;
    // A newline is added so the printed error ends its line.
    result.text = parser.errorText() + QLatin1Char('\n');
    return result;
  }
  if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
    result.action = CommandLine::Action::ShowHelp;
    result.text = parser.helpText();
    return result;
  }
  if (parser.isSet(version)) {
    result.action = CommandLine::Action::ShowVersion;
    result.text = QStringLiteral("%1 %2\n").arg(QLatin1String(product::kName), product::version());
    return result;
  }
  const QStringList paths = parser.positionalArguments();
  // Several positional arguments are refused here, not by the parser.
  if (paths.size() > 1) {
    result.action = CommandLine::Action::Fail;
    result.text = QStringLiteral("Give one folder or picture at most.\n");
    return result;
  }
  if (!paths.isEmpty()) result.path = paths.first();
  return result;
}

StartTarget startTarget(const QString& path, const QString& workingFolder) {
  StartTarget target;
  if (path.isEmpty()) return target;
  // A relative path is joined to workingFolder and cleaned, so "../pics" from "/home/u/x" gives
  // "/home/u/pics"; an absolute path is kept.
  const QString absolute = QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
  const QFileInfo info(absolute);
  if (info.isDir()) {
    target.folder = withTrailingSlash(absolute);
  } else if (info.exists()) {
    target.folder = withTrailingSlash(info.absolutePath());
    target.picture = absolute;
  } else {
    target.message = QStringLiteral("The folder or picture\n%1\nwas not found.").arg(absolute);
  }
  return target;
}

QString firstStartFolder(const QString& picturesFolder, const QString& homeFolder) {
  // An empty or missing pictures folder falls back to home.
  if (!picturesFolder.isEmpty() && folderExists(picturesFolder)) return withTrailingSlash(picturesFolder);
  return withTrailingSlash(homeFolder);
}

QString firstStartFolder() {
  return firstStartFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath());
}

PictureToFrame::PictureToFrame(ShownFolder& shown, SelectionPreview& selection)
    : shown_(shown), selection_(selection) {}

void PictureToFrame::start(const QString& picture) {
  picture_ = picture;
  // The folder whose load the wait watches.
  folder_ = splitPath(picture).folder();
}

bool PictureToFrame::poll() {
  // Not waiting counts as done.
  if (!waiting()) return true;
  // Once the shown folder is gone, the wait is dropped.
  if (!shown_.alive()) {
    picture_.clear();
    return true;
  }
  if (shown_.folder() != folder_) return false;  // its folder's load has not begun
  const QString framed = shown_.selectedPath();
  if (!framed.isEmpty() && framed != picture_) {  // the user framed another picture
    picture_.clear();
    return true;
  }
  // Until the picture's cell exists, select fails and the wait goes on.
  if (!shown_.select(picture_)) return false;
  // Previews what was just selected, then ends the wait.
  selection_.imageSelect(shown_.selectedIndex());
  picture_.clear();
  return true;
}

QString PictureToFrame::finish() {
  // Any outcome that poll settles gives an empty result.
  if (poll()) return {};
  QString unshown = std::exchange(picture_, QString());
  // The picture is returned only when its folder is shown and nothing is framed, that is, when the
  // grid does not list it.
  if (shown_.folder() != folder_ || !shown_.selectedPath().isEmpty()) unshown.clear();
  return unshown;
}

}  // namespace lvx::app
