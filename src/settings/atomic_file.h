// Replacing a file's contents so that a failure at any point leaves the old
// file exactly as it was.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace settings {

/// Writes `bytes` to a new file with a unique name beside `path`, syncs it to
/// disk and renames it over `path`. A file already at `path` lends the new one
/// its permission bits; a new file gets 0600. A symbolic link at `path` keeps
/// pointing where it did: the file it names is the one replaced. On failure
/// the new file is removed, whatever was at `path` is untouched, and the
/// cause is returned; FileErrorCause::none on success.
platform::FileErrorCause ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace settings
