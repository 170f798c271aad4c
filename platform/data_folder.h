#pragma once
// Where the program keeps what it writes: the catalog, the thumbnails, the
// settings file and its copy of the help file. Every use of "the program
// folder" for these goes through dataFolder().
//
// A portable copy (the executable in a folder of its own that the user can
// write, as in the build folder that `make run` starts) keeps everything
// beside the executable. An installed program, or one whose folder cannot be
// written, keeps it in $XDG_DATA_HOME/lumivex/ instead.

#include "platform/fs.h"

#include <QString>

namespace lvx {

inline constexpr char kDataFolderName[] = "lumivex";
inline constexpr char kHelpFileName[] = "lumivex.hlp";
// Where an installed program's shared files and helper programs lie,
// relative to its bin/ folder.
inline constexpr char kInstalledShareFolder[] = "../share/lumivex/";
inline constexpr char kInstalledHelperFolder[] = "../libexec/lumivex/";

// $XDG_DATA_HOME with a trailing "/"; $HOME/.local/share/ when the variable
// is unset, empty or not an absolute path (as the XDG base directories say).
QString xdgDataHome();

// True when the folder exists and this process may create files in it.
bool folderWritable(const QString& folder);

// True when the executable in `programFolder` is an installed one: the
// install put its help file below ../share/lumivex/.
bool isInstalledProgram(const QString& programFolder);

// The data folder, with a trailing "/": `programFolder` when it is a portable
// copy that can be written, else $XDG_DATA_HOME/lumivex/.
// NOTE: an installed program never writes beside itself, even when run by a
// user (root) who could write into bin/.
QString dataFolder(const QString& programFolder = executableFolder());

// A helper program of ours: beside the executable in a portable copy, below
// ../libexec/lumivex/ when installed.
QString helperProgram(const QString& name, const QString& programFolder = executableFolder());

// The help file the program was shipped with: beside the executable in a
// portable copy, below ../share/lumivex/ when installed; empty when neither.
QString shippedHelpFile(const QString& programFolder);

// Creates the data folder when it is not the program folder and brings its
// copy of the help file up to date with the shipped one. False (and `error`)
// when the folder cannot be made; the program then browses from what it finds.
bool prepareDataFolder(const QString& dataFolder, const QString& programFolder, QString* error);

}  // namespace lvx
