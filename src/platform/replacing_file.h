// Replacing a file's contents so that a failure at any point leaves the old
// file exactly as it was: the new contents go to a file beside it, which is
// renamed over it once complete.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

/// A new file beside `path` that takes its place when committed. A file
/// already at `path` lends the new one its permission bits; a new file gets
/// `newFileMode` less the process's umask. A symbolic link at `path` keeps
/// pointing where it did: the file it names is the one replaced, and
/// created when the link leads to a name where nothing is yet (a loop of
/// links fails with ELOOP). Until
/// commit() succeeds, whatever is at `path` stays untouched, and the new
/// file is removed by abandon() or the destructor. A target that exists but
/// is no regular file (a device, a pipe) cannot be replaced: it is opened
/// and written directly.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { abandon(); }

    /// Creates the new file. FileErrorCause::none on success. With
    /// `refuseReadOnly`, a file at `path` that this process may not write is
    /// refused (accessDenied, errno EACCES), as opening it for writing would
    /// be, rather than replaced through its folder.
    FileErrorCause open(const std::string& path, mode_t newFileMode, bool refuseReadOnly = false);
    /// The new file, open for writing; -1 before open() or after the end.
    int descriptor() const { return fd_; }
    /// The file that commit() replaces (`path` with its links followed).
    const std::string& target() const { return target_; }
    /// Syncs the new file to disk, closes it and renames it over the target.
    /// On failure the new file is removed and the cause returned.
    FileErrorCause commit();
    /// Closes and removes the new file; the target stays as it was.
    void abandon();
    /// The errno of the last failure, 0 when there was none.
    int lastError() const { return lastError_; }

private:
    FileErrorCause failWith(int error);

    int fd_ = -1;
    int lastError_ = 0;
    bool direct_ = false;  ///< the target itself is open
    std::string target_;
    std::string temporary_;
};

/// Writes `bytes` into a ReplacingFile for `path` and commits it; new files
/// get 0600. FileErrorCause::none on success.
FileErrorCause ReplaceFileContents(const std::string& path, std::string_view bytes);

/// The process's file-creation mask.
mode_t CurrentUmask();

}  // namespace platform
