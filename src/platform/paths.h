// Where the program's files live: the program folder and the per-user folder.
#pragma once

#include <string>

namespace platform {

/// The folder of the running executable, ending in '/'.
std::string ProgramFolder();

/// The folder of the files shipped with the program (hilight.txt, the help
/// files, a Deltro.cfg for every user), ending in '/': the installed data
/// folder beside the executable's folder (`<program folder>/../share/deltrove/`
/// for the usual layout) when it exists, else the program folder itself, as
/// in the build folder. Found from the executable's own location only, never
/// from the current folder or the environment; empty when that location
/// cannot be read, so that no data file is found then.
std::string DataFolder();

/// DataFolder's choice for an executable in `programFolder` (an absolute
/// folder without symbolic links, ending in '/'): `programFolder` joined with
/// `relativeDataFolder` and ".." resolved, when that is a folder, else
/// `programFolder`.
std::string DataFolderOf(const std::string& programFolder, const std::string& relativeDataFolder);

/// The per-user folder for writable data: $XDG_CONFIG_HOME/deltrove/, or
/// ~/.config/deltrove/ when XDG_CONFIG_HOME is not set; ends in '/'. Not
/// created here.
std::string UserDataFolder();

/// Creates `folder` and its parents as needed (mode 0700 for new ones).
/// False when it does not exist afterwards.
bool MakeFolders(const std::string& folder);

/// Whether a regular file exists at `path`.
bool FileExists(const std::string& path);

}  // namespace platform
