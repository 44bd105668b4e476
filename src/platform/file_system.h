// File and folder services of the platform: listing folders in a fixed
// order, opening regular files safely, file data, full paths.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Why a file operation failed, independent of errno values.
enum class FileErrorCause {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    diskFull,
};

FileErrorCause CauseOfErrno(int error);

/// The kind of a folder entry as the listing reports it (links are not followed).
enum class EntryKind { regularFile, folder, symbolicLink, other };

struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::other;
};

/// Data of one file.
struct FileData {
    std::int64_t size = 0;
    std::time_t lastWrite = 0;      ///< mtime
    long lastWriteNanoseconds = 0;  ///< of mtime, within its second
    std::time_t lastAccess = 0;     ///< atime
    std::time_t creation = 0;       ///< birth time where recorded, else ctime
    dev_t device = 0;
    ino_t inode = 0;
    bool isRegular = false;
    std::int64_t links = 1;  ///< names the file has; 0 once an open file is deleted
};

/// An open folder: its entries sorted by name bytes, and a descriptor that
/// files inside it are opened through, so that paths of any length work.
class FolderListing {
public:
    FolderListing() = default;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    ~FolderListing();

    /// Opens and reads folder `path` ('.' and '..' are never reported).
    /// False when it cannot be listed. `followLink` lets a named folder be a link.
    bool open(const std::string& path, bool followLink);
    /// Opens and reads folder `name` (one name, no '/') of the folder open as
    /// `folderFd`, so that the cost does not grow with the depth of the folder.
    /// `parentDevice` is the device of that folder, known not to lie on a
    /// pseudo file system: a folder on the same device lies on the same file
    /// system, so only a folder on another device is checked.
    bool openAt(int folderFd, const std::string& name, bool followLink, dev_t parentDevice);
    void close();

    /// Hands the open descriptor to the caller, who closes it; the entries stay.
    int releaseDescriptor();

    const std::vector<FolderEntry>& entries() const { return entries_; }
    int descriptor() const { return fd_; }
    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    /// The folder lies on a pseudo file system (proc, sysfs, ...), never entered.
    bool onPseudoFileSystem() const { return pseudo_; }
    /// The errno of the last open or openAt that returned false, else 0.
    int error() const { return error_; }

private:
    bool readOpened(const dev_t* realDevice);

    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool pseudo_ = false;
    int error_ = 0;
    std::vector<FolderEntry> entries_;
};

/// Opens file `name` of the folder open as `folderFd`, which its listing
/// reported as a regular file, for reading without asking for its data. A
/// link swapped in since is refused (invalidFile); a FIFO or device swapped
/// in opens without blocking, for the caller to find out (ReadAt refuses a
/// FIFO; FileDataOf tells the kind). Returns the descriptor, or -1 with
/// `cause` set.
int OpenListedFile(int folderFd, const std::string& name, FileErrorCause& cause);

/// Opens regular file `name` of the folder open as `folderFd` for reading.
/// Never opens a FIFO, socket, device or link: the name is opened without
/// following links and without blocking, and the opened file is checked again.
/// Returns the descriptor, or -1 with `cause` set (invalidFile for a file that
/// is not regular). `data` receives the file's data on success.
int OpenRegularFile(int folderFd, const std::string& name, FileData& data, FileErrorCause& cause);

/// Data of `name` in the folder open as `folderFd`, without following links.
bool FileDataAt(int folderFd, const std::string& name, FileData& data);

/// Whether `name` in the folder open as `folderFd` is a folder or a link that
/// leads to one (links followed, no automount triggered).
bool LeadsToFolder(int folderFd, const std::string& name);

/// Data of an open file.
bool FileDataOf(int fd, FileData& data);

/// Data of the file at `path`, links followed.
bool FileDataOfPath(const std::string& path, FileData& data);

/// Reads up to `length` bytes; retries on EINTR. Returns the count, 0 at the
/// end of the file, -1 on error.
long ReadSome(int fd, char* buffer, std::size_t length);

/// Reads up to `length` bytes at `offset` without moving the file position.
long ReadAt(int fd, char* buffer, std::size_t length, std::int64_t offset);

/// For tests: a function that ReadSome and ReadAt ask before every read of
/// `length` bytes at `offset` (for ReadSome the file's position) of `fd`. It
/// returns the most bytes the read may take (0: the file ends here), or -1
/// with errno set for a read that fails; ReadThrough for the read as it is.
/// It may wait, as a slow device would. nullptr (the default) asks nobody.
using ReadHook = long (*)(int fd, std::int64_t offset, std::size_t length);
inline constexpr long ReadThrough = -2;
void SetReadHookForTests(ReadHook hook);

void CloseFile(int fd);

/// Whether `path` can be opened for listing (the folder existence probe).
bool CanListFolder(const std::string& path);

/// The process's current folder.
std::string CurrentFolder();

/// `path` as a full path, made lexically: joined to the current folder,
/// "." and ".." resolved as text, a trailing '/' kept.
std::string FullPath(std::string_view path);

/// Opens the file at `path`, of any length, for reading: the folder through
/// OpenFolderFd, then the name inside it. Links are followed; a FIFO without
/// a writer does not block the open. The caller checks what it opened. -1
/// with errno set on failure.
int OpenFileForReading(const std::string& path);

/// Opens a folder of any path length as a descriptor (O_DIRECTORY); -1 on failure.
int OpenFolderFd(const std::string& path, bool followLink);

/// A second descriptor of the open folder `folderFd` (closed on exec), or -1.
int DuplicateFolder(int folderFd);

/// The most levels OpenAncestorFolder climbs with one openat ("../" each).
inline constexpr std::size_t AncestorLevelsPerOpen = 1024;

/// Opens the folder `levels` (at least 1) above the folder open as `folderFd`
/// by "../../..", in pieces of at most AncestorLevelsPerOpen levels, so the
/// cost is linear in `levels`; -1 on failure. The result is whatever folder
/// those names lead to now: a caller that needs a particular folder compares
/// its device and inode (FileDataOf).
int OpenAncestorFolder(int folderFd, std::size_t levels);

/// How many more descriptors the process may open now: its limit of open
/// files (the soft one) less the descriptors open at the moment.
std::size_t FreeDescriptorCount();

/// Closes a folder descriptor; -1 is ignored.
void CloseFolder(int fd);

}  // namespace platform
