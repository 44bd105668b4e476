// Where the program's files live: the program folder and the per-user folder.
#pragma once

#include <string>

namespace platform {

/// The folder of the running executable, ending in '/'.
std::string ProgramFolder();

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
