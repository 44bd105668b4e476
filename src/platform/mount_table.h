// The mount table: drive roots, drive types and pseudo file systems.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
    std::string device;
    std::string mountPoint;  ///< ends in '/'
    std::string type;
};

/// Parses a mount table in the format of /proc/self/mounts (octal escapes
/// such as \040 decoded). Unreadable or malformed lines are skipped.
std::vector<MountEntry> ParseMountTable(std::string_view text);

/// The entries of /proc/self/mounts; empty when it cannot be read.
std::vector<MountEntry> ReadMountTable();

/// proc, sysfs, devtmpfs, devpts, cgroup and the other file systems that hold
/// no user files and are never walked.
bool IsPseudoFileSystemType(std::string_view type);

/// Whether the folder open as `fd` on device `device` lies on a pseudo file system.
bool IsPseudoFileSystem(int fd, dev_t device);

/// Mount points of the real file systems, in table order, each once.
std::vector<std::string> DriveRoots(const std::vector<MountEntry>& table);

}  // namespace platform
