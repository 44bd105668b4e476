// Reading a small file of the program's own whole, through the folder's
// descriptor so that paths of any length work.
#include "platform/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "platform/file_system.h"

namespace platform {
namespace {

constexpr std::size_t ReadStep = 64 * 1024;  // bytes

bool ReadAll(int fd, std::string& bytes, std::size_t limit) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > limit) return false;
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
            if (bytes.size() > limit) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit) {
    bytes.clear();
    // Not blocking on a FIFO; ReadAll refuses anything but a regular file.
    const int fd = OpenFileForReading(path);
    if (fd < 0) return false;
    const bool ok = ReadAll(fd, bytes, limit);
    CloseFile(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace platform
