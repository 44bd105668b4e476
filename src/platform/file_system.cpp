// File and folder services on Linux: getdents64 listings read through a
// folder descriptor, openat for files, statx for file data.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/mount_table.h"

namespace platform {

namespace {

// Turns paths into descriptors and reaches files, listings and file data through them. A
// FolderListing is filled by open or openAt, which both end in readOpened; its descriptor stays
// open after success, so that listed names can be opened relative to the very folder that was
// read. File contents then come through ReadSome or ReadAt, which first ask a hook shared by the
// whole process, if one is set. Many failures are told through errno, so it is saved wherever a
// close comes between the failing call and the return. FullPath works on the text of a path alone,
// apart from asking for the current folder.
constexpr std::size_t ListingBufferSize = 32 * 1024;  // bytes per getdents64 call

// The record layout that the getdents64 system call writes, so the order and width of the fields
// must stay as they are. Records vary in length: d_reclen, which includes padding, leads to the
// next one, and d_name ends with a zero byte.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::regularFile;
    if (S_ISDIR(mode)) return EntryKind::folder;
    if (S_ISLNK(mode)) return EntryKind::symbolicLink;
    return EntryKind::other;
}

// Takes the kind from the listing where it can, which saves a system call per entry. Some file
// systems answer DT_UNKNOWN; only then is the entry itself asked, without following a link, so
// that a link is still reported as a link. An entry that has vanished by then counts as other.
EntryKind KindOfDirentType(int folderFd, const char* name, unsigned char type) {
    switch (type) {
        case DT_REG: return EntryKind::regularFile;
        case DT_DIR: return EntryKind::folder;
        case DT_LNK: return EntryKind::symbolicLink;
        case DT_UNKNOWN: {
            struct stat st;
            if (fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::other;
            return KindOfMode(st.st_mode);
        }
        default: return EntryKind::other;
    }
}

// Serves both names and open descriptors: with AT_EMPTY_PATH in `flags` and an empty name, `dirFd`
// itself is described. `data` is written only when statx succeeds.
bool FillFileData(int dirFd, const char* name, int flags, FileData& data) {
    struct statx sx;
    if (statx(dirFd, name, flags | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_CTIME | STATX_BTIME |
                  STATX_INO | STATX_NLINK,
              &sx) != 0) {
        return false;
    }
    data.size = static_cast<std::int64_t>(sx.stx_size);
    data.lastWrite = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    data.lastWriteNanoseconds = static_cast<long>(sx.stx_mtime.tv_nsec);
    data.lastAccess = static_cast<std::time_t>(sx.stx_atime.tv_sec);
    // Not every file system records a birth time; the mask tells whether this one did, and the
    // time of the last status change stands in otherwise.
    data.creation = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec)
                                                : static_cast<std::time_t>(sx.stx_ctime.tv_sec);
    // Joined into one dev_t, the form in which fstat gives st_dev.
    data.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    data.inode = static_cast<ino_t>(sx.stx_ino);
    data.isRegular = S_ISREG(sx.stx_mode);
    data.links = static_cast<std::int64_t>(sx.stx_nlink);
    return true;
}

// Opens `path` relative to `startFd` in pieces shorter than PATH_MAX, split at
// '/', so that folders deeper than the system's path limit still open.
int OpenInPieces(int startFd, std::string_view path, int lastFlags) {
    int fd = startFd;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = path.size();
        // PATH_MAX counts the closing zero byte, so a piece may have at most PATH_MAX - 1
        // characters. With 4096 and pos 0, the search starts at index 4094; a slash found there
        // gives a piece of 4095 characters.
        if (end - pos >= PATH_MAX) {
            end = path.rfind('/', pos + PATH_MAX - 2);
            if (end == std::string_view::npos || end <= pos) {
                if (fd != startFd) ::close(fd);
                errno = ENAMETOOLONG;
                return -1;
            }
            ++end;  // the piece keeps its '/'
        }
        const std::string piece(path.substr(pos, end - pos));
        const bool last = end == path.size();
        // The caller's flags hold for the last piece only: with O_NOFOLLOW, links in earlier
        // pieces are still followed.
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (last ? lastFlags : 0);
        const int next = openat(fd, piece.c_str(), flags);
        const int savedErrno = errno;
        // Each folder on the way is closed once the next is open, so at most two are held at a
        // time. `startFd` belongs to the caller and stays open.
        if (fd != startFd) ::close(fd);
        if (next < 0) {
            errno = savedErrno;
            return -1;
        }
        fd = next;
        pos = end;
    }
    return fd;
}

}  // namespace

FileErrorCause CauseOfErrno(int error) {
    switch (error) {
        case 0: return FileErrorCause::none;
        case ENOENT: return FileErrorCause::fileNotFound;
        case EACCES:
        case EPERM: return FileErrorCause::accessDenied;
        case EMFILE:
        case ENFILE: return FileErrorCause::tooManyOpenFiles;
        case ENOSPC:
        case EDQUOT: return FileErrorCause::diskFull;
        case ENAMETOOLONG:
        case ENOTDIR: return FileErrorCause::badPath;
        case EBADF: return FileErrorCause::invalidFile;
        default: return FileErrorCause::generic;
    }
}

// The copy has its own lifetime and must be closed separately, but it shares the file position
// with the original.
int DuplicateFolder(int folderFd) {
    return ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
}

int OpenFolderFd(const std::string& path, bool followLink) {
    // errno is not set here; FolderListing::open clears it beforehand for this case.
    if (path.empty()) return -1;
    const int lastFlags = followLink ? 0 : O_NOFOLLOW;
    if (path.size() < PATH_MAX) {
        return openat(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | lastFlags);
    }
    return OpenInPieces(AT_FDCWD, path, lastFlags);
}

// Climbs by opening chains of "../", at most AncestorLevelsPerOpen links at a time, each from the
// folder reached before. With a limit of n, 2n + 1 levels take three opens: n, n and 1. `folderFd`
// stays open, and the result is a new descriptor for the caller to close.
int OpenAncestorFolder(int folderFd, std::size_t levels) {
    if (levels == 0 || folderFd < 0) return -1;
    std::string up;
    int fd = folderFd;
    while (levels > 0) {
        const std::size_t step = std::min(levels, AncestorLevelsPerOpen);
        up.clear();
        for (std::size_t i = 0; i < step; ++i) up += "../";
        const int next = openat(fd, up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int savedErrno = errno;
        if (fd != folderFd) ::close(fd);
        if (next < 0) {
            errno = savedErrno;
            return -1;
        }
        fd = next;
        levels -= step;
    }
    return fd;
}

std::size_t FreeDescriptorCount() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    // Beyond a million the count of the open ones does not matter.
    constexpr rlim_t Plenty = 1 << 20;
    // The soft limit is the one that counts, as open fails there. With a limit of 1024 and
    // descriptors 0, 1 and 2 open, the loop counts 4 with its own, 3 remain after the correction,
    // and the result is 1021.
    const rlim_t most = limit.rlim_cur == RLIM_INFINITY ? Plenty : std::min(limit.rlim_cur, Plenty);
    std::size_t open = 0;
    const int fd = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;  // not even one more can be opened, or no /proc
    const std::unique_ptr<char[]> buffer(new char[ListingBufferSize]);
    for (;;) {
        const long count = syscall(SYS_getdents64, fd, buffer.get(), ListingBufferSize);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        for (long pos = 0; pos < count;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer.get() + pos);
            pos += entry->d_reclen;
            // Skips "." and ".."; the other names here are descriptor numbers.
            if (entry->d_name[0] != '.') ++open;
        }
    }
    ::close(fd);
    // The listing's own descriptor was among them.
    if (open > 0) --open;
    return most > open ? static_cast<std::size_t>(most - open) : 0;
}

void CloseFolder(int fd) {
    if (fd >= 0) ::close(fd);
}

int OpenFileForReading(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash stays with the folder, so that "/x" gives "/" and "x", not an empty folder.
    // Opening the folder first lets OpenFolderFd deal with paths beyond PATH_MAX.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return -1;
    }
    const int folderFd = OpenFolderFd(folder, true);
    if (folderFd < 0) return -1;
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting. Here a link as the last
    // name is followed, unlike in OpenListedFile.
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int savedErrno = errno;
    ::close(folderFd);
    errno = savedErrno;
    return fd;
}

FolderListing::~FolderListing() {
    close();
}

// May be called repeatedly. It leaves error_ alone, so readOpened can record a cause first and
// then close.
void FolderListing::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    entries_.clear();
}

// Ownership passes to the caller: with fd_ at -1, neither close nor the destructor touches the
// descriptor again. The entries stay.
int FolderListing::releaseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool FolderListing::open(const std::string& path, bool followLink) {
    close();
    // An empty path fails without setting errno; cleared here, it makes readOpened report ENOENT
    // rather than a leftover error.
    errno = 0;
    fd_ = OpenFolderFd(path, followLink);
    return readOpened(nullptr);
}

bool FolderListing::openAt(int folderFd, const std::string& name, bool followLink,
                           dev_t parentDevice) {
    close();
    if (folderFd < 0 || name.empty()) {
        error_ = folderFd < 0 ? EBADF : ENOENT;
        return false;
    }
    fd_ = openat(folderFd, name.c_str(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    return readOpened(&parentDevice);
}

// Expects the result of an open in fd_ and, if that failed, its errno still untouched.
// `realDevice` is a device whose file system need not be asked about again, or nullptr when none
// is known.
bool FolderListing::readOpened(const dev_t* realDevice) {
    error_ = 0;
    if (fd_ < 0) {
        error_ = errno != 0 ? errno : ENOENT;
        return false;
    }
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        error_ = errno;
        close();
        return false;
    }
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // fstatfs costs more than the rest of a small folder's listing on some
    // file systems (ext4 sums per-CPU counters); the answer belongs to the device.
    pseudo_ = (realDevice == nullptr || *realDevice != device_) && IsPseudoFileSystem(fd_, device_);
    // A pseudo file system counts as success with no entries, and the descriptor stays open.
    if (pseudo_) return true;

    // Not value-initialised: getdents64 writes what is read.
    const std::unique_ptr<char[]> buffer(new char[ListingBufferSize]);
    for (;;) {
        const long count = syscall(SYS_getdents64, fd_, buffer.get(), ListingBufferSize);
        if (count < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            // Also drops the entries read so far, so a failed listing is never mistaken for a
            // short one.
            close();
            return false;
        }
        if (count == 0) break;
        for (long pos = 0; pos < count;) {
            auto* entry = reinterpret_cast<LinuxDirent64*>(buffer.get() + pos);
            pos += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            entries_.push_back({name, KindOfDirentType(fd_, name, entry->d_type)});
        }
    }
    // The system gives names in no useful order; sorting makes the result repeatable.
    std::sort(entries_.begin(), entries_.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

int OpenListedFile(int folderFd, const std::string& name, FileErrorCause& cause) {
    // O_NONBLOCK: a FIFO swapped in after the listing must not block the open;
    // O_NOFOLLOW: a link swapped in is refused rather than followed.
    const int fd =
        openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // ELOOP is what O_NOFOLLOW yields for a link, and CauseOfErrno would call it generic.
        cause = errno == ELOOP ? FileErrorCause::invalidFile : CauseOfErrno(errno);
        return -1;
    }
    cause = FileErrorCause::none;
    return fd;
}

int OpenRegularFile(int folderFd, const std::string& name, FileData& data, FileErrorCause& cause) {
    const int fd = OpenListedFile(folderFd, name, cause);
    if (fd < 0) return -1;
    // Asks the open descriptor, not the name, so that `data` describes the very file that will be
    // read even if the name is replaced meanwhile.
    if (!FillFileData(fd, "", AT_EMPTY_PATH, data) || !data.isRegular) {
        ::close(fd);
        cause = FileErrorCause::invalidFile;
        return -1;
    }
    return fd;
}

// A link is described itself, not its target.
bool FileDataAt(int folderFd, const std::string& name, FileData& data) {
    return FillFileData(folderFd, name.c_str(), AT_SYMLINK_NOFOLLOW, data);
}

// Follows links, unlike FileDataAt; a link to nothing gives false.
bool LeadsToFolder(int folderFd, const std::string& name) {
    struct statx sx;
    if (statx(folderFd, name.c_str(), AT_NO_AUTOMOUNT, STATX_TYPE, &sx) != 0) return false;
    return S_ISDIR(sx.stx_mode);
}

bool FileDataOf(int fd, FileData& data) {
    return FillFileData(fd, "", AT_EMPTY_PATH, data);
}

bool FileDataOfPath(const std::string& path, FileData& data) {
    return FillFileData(AT_FDCWD, path.c_str(), 0, data);
}

namespace {
std::atomic<ReadHook> readHook{nullptr};

// What the read hook lets a read of `length` bytes at `offset` take: the
// length, possibly less, or -1 for a failed read.
long HookedLength(ReadHook hook, int fd, std::int64_t offset, std::size_t length) {
    const long allowed = hook(fd, offset, length);
    // Compared before the sign is tested, so that ReadThrough works whatever its value.
    if (allowed == ReadThrough) return static_cast<long>(length);
    if (allowed < 0) return -1;
    // For a length of 4096, an answer of 100 makes a short read and 9000 is cut to 4096, so the
    // buffer cannot overflow.
    return std::min(allowed, static_cast<long>(length));
}
}  // namespace

void SetReadHookForTests(ReadHook hook) {
    readHook.store(hook);
}

// Reads at the file position and moves it. The result may be less than `length` before the end of
// the file, 0 means the end, and -1 a failure.
long ReadSome(int fd, char* buffer, std::size_t length) {
    if (const ReadHook hook = readHook.load(std::memory_order_relaxed)) {
        const long allowed = HookedLength(hook, fd, ::lseek(fd, 0, SEEK_CUR), length);
        // The hook's 0 looks like the end of the file to the caller, and nothing is read.
        if (allowed <= 0) return allowed;
        length = static_cast<std::size_t>(allowed);
    }
    for (;;) {
        const ssize_t n = ::read(fd, buffer, length);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        return -1;
    }
}

// Leaves the file position alone, so threads can share a descriptor without disturbing each
// other's reads.
long ReadAt(int fd, char* buffer, std::size_t length, std::int64_t offset) {
    if (const ReadHook hook = readHook.load(std::memory_order_relaxed)) {
        const long allowed = HookedLength(hook, fd, offset, length);
        if (allowed <= 0) return allowed;
        length = static_cast<std::size_t>(allowed);
    }
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, length, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        return -1;
    }
}

void CloseFile(int fd) {
    if (fd >= 0) ::close(fd);
}

// Tests by opening, which needs read permission on the folder; no entry is read.
bool CanListFolder(const std::string& path) {
    const int fd = OpenFolderFd(path, true);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string CurrentFolder() {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        // Any error but a too small buffer, such as a current folder that has been removed, gives
        // the root.
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
}

// Resolves ".", ".." and repeated slashes by text alone, so links are not looked up and the path
// need not exist. "/a/./b//../c/" leaves the parts a and c and gives "/a/c/"; a closing slash is
// kept.
std::string FullPath(std::string_view path) {
    std::string joined;
    if (path.empty() || path.front() != '/') {
        joined = CurrentFolder();
        joined += '/';
    }
    joined += path;
    const bool trailingSlash = !path.empty() && (path.back() == '/');

    // These are views into `joined`, which must not change while they are in use.
    std::vector<std::string_view> parts;
    std::string_view rest(joined);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root ".." has nothing to remove and is dropped, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full;
    full.reserve(joined.size());
    for (std::string_view part : parts) {
        full += '/';
        full += part;
    }
    // With no parts left the result is the root, and the single test keeps "/" from becoming "//".
    if (full.empty() || trailingSlash) full += '/';
    return full;
}

}  // namespace platform
