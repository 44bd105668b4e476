// The mount table: drive roots, drive types, the drive of a folder and
// pseudo file systems.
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

/// Mount points of the real file systems, in table order, each once; never
/// one under /proc, /sys or /dev, whatever its file-system type.
std::vector<std::string> DriveRoots(const std::vector<MountEntry>& table);

/// What kind of medium a drive is, which decides its picture.
enum class DriveType { removable, fixed, network, cdRom, ramDisk };

/// A mount point the user can pick, with its kind.
struct Drive {
    std::string mountPoint;  ///< ends in '/'
    DriveType type = DriveType::fixed;
};

/// The kind of the file system of `entry`: iso9660 and udf are CD-ROMs; nfs,
/// nfs4, cifs, smb3 and sshfs network drives; tmpfs and ramfs RAM disks; a
/// block device that `sysBlock`/<disk>/removable (a partition's disk for a
/// partition) marks with 1 is removable; everything else is fixed.
DriveType DriveTypeOf(const MountEntry& entry, const std::string& sysBlock = "/sys/block/");

/// The drives of `table`: DriveRoots in table order, without those that
/// cannot be listed. A mount
/// point mounted over takes the type of its last (topmost) entry.
std::vector<Drive> ListDrives(const std::vector<MountEntry>& table,
                              const std::string& sysBlock = "/sys/block/");

/// The drives of this machine (ListDrives of ReadMountTable).
std::vector<Drive> ListDrives();

/// The mount point among `mountPoints` (each ending in '/') that holds the
/// full path `folder`: the longest one that is a whole-component prefix of
/// it. Empty when none is.
std::string DriveOfFolder(const std::vector<std::string>& mountPoints, std::string_view folder);

}  // namespace platform
