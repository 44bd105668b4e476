// Reading a small file of the program's own (highlight rules, settings) whole.
#pragma once

#include <string>

namespace platform {

/// Reads the regular file at `path` whole into `bytes`. A link to a regular
/// file is followed (a user may keep such files as links); a FIFO, socket,
/// device or folder is refused without blocking. False, with `bytes` empty,
/// when the file cannot be opened or read or memory runs out.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
