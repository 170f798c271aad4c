#pragma once
// The command line, `lumivex [FOLDER | PICTURE]`: what to open at start-up
// instead of the remembered folder, and --help and --version.

#include "catalog/shown_folder.h"
#include "browser/selection.h"

#include <QString>
#include <QStringList>

namespace lvx::app {

struct CommandLine {
  enum class Action { Run, ShowHelp, ShowVersion, Fail };
  Action action = Action::Run;
  QString text;  // what to print for ShowHelp, ShowVersion and Fail
  QString path;  // the FOLDER or PICTURE as given; empty when none
};

// True when the arguments can be answered without a display (the window
// system is not even started): they ask for help or the version, or they
// are wrong and hold no option the window system might take (two paths).
bool answerableWithoutDisplay(const QStringList& arguments);

// Parses the arguments (the program name first), after the window system
// took its own options out.
CommandLine parseCommandLine(const QStringList& arguments);

// What the start-up opens for the path of the command line.
struct StartTarget {
  QString folder;   // selected instead of "LastDir", with a trailing "/"; empty: "LastDir"
  QString picture;  // framed and previewed in it once its cell is shown; empty: none
  QString message;  // told to the user (the path does not exist); "LastDir" opens
};

// A folder opens itself; a file opens its folder with the file framed; a
// path that names nothing gives a message. Relative paths start at
// `workingFolder`.
StartTarget startTarget(const QString& path, const QString& workingFolder);

// The folder a first start shows (no "LastDir" yet): the user's pictures
// folder when it exists, else the home folder.
QString firstStartFolder(const QString& picturesFolder, const QString& homeFolder);
// The same for this user: the XDG pictures folder, or home.
QString firstStartFolder();

// Frames and previews the picture of the command line as soon as the folder
// load shows its cell. The user's own choice wins: a picture framed or a
// folder selected meanwhile ends the wait.
class PictureToFrame {
 public:
  PictureToFrame(ShownFolder& shown, SelectionPreview& selection);

  void start(const QString& picture);
  bool waiting() const { return !picture_.isEmpty(); }
  // Called while the load serves messages: frames the picture once its cell
  // is there. True when the wait is over.
  bool poll();
  // The load is over: frames the picture if it can, else stops waiting.
  // Returns the picture when the shown folder is its folder but the grid
  // does not show it (a type the grid does not list): the caller opens it
  // another way. Empty otherwise.
  QString finish();

 private:
  ShownFolder& shown_;
  SelectionPreview& selection_;
  QString picture_;
  QString folder_;
};

}  // namespace lvx::app
