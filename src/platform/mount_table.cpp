// Mount table parsing and the pseudo file system checks.
#include "platform/mount_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/file_system.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 21> PseudoTypes = {
    "proc",      "sysfs",       "devtmpfs", "devpts",   "cgroup",   "cgroup2",    "debugfs",
    "tracefs",   "securityfs",  "pstore",   "bpf",      "configfs", "fusectl",    "mqueue",
    "hugetlbfs", "binfmt_misc", "autofs",   "efivarfs", "nsfs",     "rpc_pipefs", "selinuxfs"};

// Magic numbers of the pseudo file systems as fstatfs reports them. devtmpfs
// reports the magic of tmpfs, so it is told apart by its device (below).
constexpr std::array<unsigned long, 20> PseudoMagics = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x42494e4d,  // binfmt_misc
    0x0187,      // autofs
    0xde5e81e4,  // efivarfs
    0x6e736673,  // nsfs
    0x67596969,  // rpc_pipefs
    0xf97cff8c,  // selinuxfs
};

std::string DecodeOctalEscapes(std::string_view field) {
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// Devices of the devtmpfs mounts, read once.
const std::set<dev_t>& DevtmpfsDevices() {
    static std::once_flag once;
    static std::set<dev_t> devices;
    std::call_once(once, [] {
        for (const MountEntry& entry : ReadMountTable()) {
            if (entry.type != "devtmpfs") continue;
            struct statx sx;
            if (statx(AT_FDCWD, entry.mountPoint.c_str(), AT_NO_AUTOMOUNT, STATX_TYPE, &sx) == 0) {
                devices.insert(makedev(sx.stx_dev_major, sx.stx_dev_minor));
            }
        }
    });
    return devices;
}

bool IsOneOf(std::string_view type, std::initializer_list<std::string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The first byte of `path`, or 0 when it cannot be read.
char FirstByteOf(const std::string& path) {
    const int fd = OpenFileForReading(path);
    if (fd < 0) return 0;
    char byte = 0;
    if (ReadSome(fd, &byte, 1) != 1) byte = 0;
    CloseFile(fd);
    return byte;
}

// The kernel's name of the block device `device` ("sdb1" for /dev/sdb1, also
// through a link such as /dev/disk/by-label/...), or empty when it names none.
std::string BlockDeviceName(const std::string& device) {
    if (device.rfind("/dev/", 0) != 0) return {};
    std::string path = device;
    if (char* resolved = realpath(device.c_str(), nullptr)) {
        path = resolved;
        free(resolved);
    }
    const std::size_t slash = path.rfind('/');
    return path.substr(slash + 1);
}

// The disk that holds partition `name`, by the kernel's naming: sdb1 on
// sdb, nvme0n1p2 on nvme0n1, mmcblk0p1 on mmcblk0. Empty for no partition name.
std::string DiskOfPartition(const std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    if (end == name.size() || end == 0) return {};
    if (name[end - 1] == 'p' && end >= 2 && name[end - 2] >= '0' && name[end - 2] <= '9') --end;
    return name.substr(0, end);
}

// Whether block device `name` is removable: its own flag for a whole disk,
// the flag of the disk that holds it for a partition. sysfs folders are only
// opened, never listed (listings skip pseudo file systems).
bool IsRemovableBlockDevice(const std::string& name, const std::string& sysBlock) {
    if (name.empty() || name == "." || name == "..") return false;
    std::string folder = sysBlock;
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (CanListFolder(folder + name)) return FirstByteOf(folder + name + "/removable") == '1';
    const std::string disk = DiskOfPartition(name);
    if (disk.empty() || !CanListFolder(folder + disk + '/' + name)) return false;
    return FirstByteOf(folder + disk + "/removable") == '1';
}

bool IsSystemFolder(const std::string& mountPoint) {
    for (const char* top : {"/proc/", "/sys/", "/dev/"}) {
        if (mountPoint.rfind(top, 0) == 0) return true;
    }
    return false;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> table;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::string_view fields[3];
        int found = 0;
        while (found < 3 && !line.empty()) {
            const std::size_t start = line.find_first_not_of(' ');
            if (start == std::string_view::npos) break;
            line.remove_prefix(start);
            const std::size_t stop = line.find(' ');
            fields[found++] = line.substr(0, stop);
            line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
        }
        if (found < 3) continue;
        MountEntry entry{DecodeOctalEscapes(fields[0]), DecodeOctalEscapes(fields[1]),
                         std::string(fields[2])};
        if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') continue;
        if (entry.mountPoint.back() != '/') entry.mountPoint += '/';
        table.push_back(std::move(entry));
    }
    return table;
}

std::vector<MountEntry> ReadMountTable() {
    std::ifstream in("/proc/self/mounts", std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMountTable(text.str());
}

bool IsPseudoFileSystemType(std::string_view type) {
    return std::find(PseudoTypes.begin(), PseudoTypes.end(), type) != PseudoTypes.end();
}

bool IsPseudoFileSystem(int fd, dev_t device) {
    struct statfs info;
    if (fstatfs(fd, &info) == 0) {
        const auto magic = static_cast<unsigned long>(info.f_type) & 0xffffffffUL;
        if (std::find(PseudoMagics.begin(), PseudoMagics.end(), magic) != PseudoMagics.end()) {
            return true;
        }
    }
    return DevtmpfsDevices().count(device) != 0;
}

std::vector<std::string> DriveRoots(const std::vector<MountEntry>& table) {
    std::vector<std::string> roots;
    for (const MountEntry& entry : table) {
        if (IsPseudoFileSystemType(entry.type) || IsSystemFolder(entry.mountPoint)) continue;
        if (std::find(roots.begin(), roots.end(), entry.mountPoint) != roots.end()) continue;
        roots.push_back(entry.mountPoint);
    }
    return roots;
}

DriveType DriveTypeOf(const MountEntry& entry, const std::string& sysBlock) {
    if (IsOneOf(entry.type, {"iso9660", "udf"})) return DriveType::cdRom;
    if (IsOneOf(entry.type, {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"})) {
        return DriveType::network;
    }
    if (IsOneOf(entry.type, {"tmpfs", "ramfs"})) return DriveType::ramDisk;
    if (IsRemovableBlockDevice(BlockDeviceName(entry.device), sysBlock)) {
        return DriveType::removable;
    }
    return DriveType::fixed;
}

std::vector<Drive> ListDrives(const std::vector<MountEntry>& table, const std::string& sysBlock) {
    std::vector<Drive> drives;
    for (const std::string& root : DriveRoots(table)) {
        if (!CanListFolder(root)) continue;
        // The entry mounted last over this point is the one that shows there.
        const MountEntry* top = nullptr;
        for (const MountEntry& entry : table) {
            if (entry.mountPoint == root) top = &entry;
        }
        if (top == nullptr || IsPseudoFileSystemType(top->type)) continue;
        drives.push_back({root, DriveTypeOf(*top, sysBlock)});
    }
    return drives;
}

std::vector<Drive> ListDrives() {
    return ListDrives(ReadMountTable());
}

std::string DriveOfFolder(const std::vector<std::string>& mountPoints, std::string_view folder) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    std::string best;
    for (const std::string& mountPoint : mountPoints) {
        if (mountPoint.size() > best.size() && path.rfind(mountPoint, 0) == 0) best = mountPoint;
    }
    return best;
}

}  // namespace platform
