// Reading a small file of the program's own whole, through the folder's
// descriptor so that paths of any length work.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform/file_system.h"

namespace platform {
namespace {

constexpr std::size_t ReadStep = 64 * 1024;  // bytes

bool ReadAll(int fd, std::string& bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    try {
        if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
        // Read to the real end: the file may have grown since fstat.
        for (;;) {
            const std::size_t used = bytes.size();
            bytes.resize(used + ReadStep);
            const long n = ReadSome(fd, bytes.data() + used, ReadStep);
            if (n < 0) return false;
            bytes.resize(used + static_cast<std::size_t>(n));
            if (n == 0) return true;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    const int folderFd = OpenFolderFd(folder, true);
    if (folderFd < 0) return false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat refuses it after.
    const int fd = openat(folderFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    CloseFile(folderFd);
    if (fd < 0) return false;
    const bool ok = ReadAll(fd, bytes);
    CloseFile(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace platform
