// Output descriptors on Linux: write(2), pwrite(2), poll(2) and O_TMPFILE.
#include "platform/file_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

// Gives callers whole writes, tests of what a descriptor can do, and scratch files, as thin layers
// over Linux calls. The two writers loop until the view is empty, so a short write goes on where
// it stopped; after a failure some bytes may already be out. IsRewritableFile tells whether
// writing at an offset will work on a descriptor, and uses PositionOf to rule out those without a
// position.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool WriteAllAt(int fd, std::string_view bytes, std::int64_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

std::int64_t PositionOf(int fd) {
    const off_t position = lseek(fd, 0, SEEK_CUR);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

void WidenPipe(int fd, std::size_t bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
    const int current = fcntl(fd, F_GETPIPE_SZ);
    // A pipe that is already large enough is left alone, because F_SETPIPE_SZ can also shrink one.
    if (current < 0 || static_cast<std::size_t>(current) >= bytes) return;
    // Refused beyond the system's limit for unprivileged processes: the pipe
    // then keeps its size, which is only slower.
    (void)fcntl(fd, F_SETPIPE_SZ, static_cast<int>(bytes));
}

bool IsRewritableFile(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int flags = fcntl(fd, F_GETFL);
    // pwrite on a file opened for appending appends on Linux.
    return flags >= 0 && (flags & O_APPEND) == 0 && PositionOf(fd) >= 0;
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

int TerminalColumns(int fd) {
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

bool ReaderHasGone(int fd) {
    pollfd probe{fd, POLLOUT, 0};
    // The timeout of 0 makes this a mere look.
    if (poll(&probe, 1, 0) != 1) return false;
    return (probe.revents & POLLERR) != 0;
}

std::string ScratchFolder() {
    const char* folder = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is passed over.
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

int CreateScratchFile() {
    const std::string folder = ScratchFolder();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only these three errors lead to the named file; others, such as EACCES, go to the caller.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // A file system without nameless files: a named one, removed at once.
    std::string name = folder + "/deltrove-XXXXXX";
    // mkostemp writes the chosen name over the X's, and unlink needs that name.
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) unlink(name.c_str());
    return named;
}

}  // namespace platform
