// ReplaceFileContents: write beside, sync, rename over.
#include "settings/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace settings {

namespace {

// The file a path names once symbolic links are followed; the path itself
// when it is no link or the link leads nowhere.
std::string FileBehindLinks(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real != nullptr ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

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

// The rename is only durable once the folder's entry is on disk too. A
// folder that cannot be synced does not make the write fail: the new file
// is complete either way.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

platform::FileErrorCause ReplaceFileContents(const std::string& path, std::string_view bytes) {
    const std::string target = FileBehindLinks(path);
    std::string temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return platform::CauseOfErrno(errno);

    auto fail = [&](int error) {
        close(fd);
        unlink(temporary.c_str());
        return platform::CauseOfErrno(error != 0 ? error : EIO);
    };

    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd, old.st_mode & 0777) != 0) {
        return fail(errno);
    }
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (fsync(fd) != 0) return fail(errno);
    if (close(fd) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return platform::CauseOfErrno(error);
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        return platform::CauseOfErrno(error);
    }
    SyncFolder(FolderOf(target));
    return platform::FileErrorCause::none;
}

}  // namespace settings
