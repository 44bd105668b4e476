// Reading a small file of the program's own (highlight rules, settings) whole.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// The most bytes ReadWholeFile takes unless told otherwise: far more than
/// any file of the program's own, far less than would exhaust memory.
inline constexpr std::size_t DefaultWholeFileLimit = 64 * 1024 * 1024;

/// Reads the regular file at `path` whole into `bytes`. A link to a regular
/// file is followed (a user may keep such files as links); a FIFO, socket,
/// device or folder is refused without blocking. False, with `bytes` empty,
/// when the file cannot be opened or read, holds more than `limit` bytes, or
/// memory runs out.
bool ReadWholeFile(const std::string& path, std::string& bytes,
                   std::size_t limit = DefaultWholeFileLimit);

}  // namespace platform
