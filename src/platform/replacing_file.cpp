// ReplacingFile: write beside, sync, rename over.
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file_output.h"

namespace platform {

namespace {

std::string FolderOf(const std::string& path);

// The file a path names once symbolic links are followed: the path itself
// when it is no link. A link that leads to a name where nothing is yet
// names that file, which is then created there, as a shell's '>' creates
// it; the link stays. False with errno set for a loop of links.
bool FileBehindLinks(const std::string& path, std::string& file) {
    constexpr int MaxLinks = 40;  // the kernel's own limit for one lookup
    file = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (links == MaxLinks) {
            errno = ELOOP;
            return false;
        }
        std::string next(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t length = readlink(file.c_str(), next.data(), next.size());
        if (length <= 0) break;
        next.resize(static_cast<std::size_t>(length));
        // A relative link is taken from the folder that holds it.
        file = next.front() == '/' ? next : FolderOf(file) + "/" + next;
    }
    if (file == path) return true;
    // The file's folder named plainly, so that the new file beside it lands
    // in the same folder whatever links the path passes through.
    const std::string folder = FolderOf(file);
    std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    if (real == nullptr) return true;  // opening it reports why
    const std::string name = file.substr(file.rfind('/') + 1);
    file = std::string(real.get()) + (std::strcmp(real.get(), "/") == 0 ? "" : "/") + name;
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The rename is only durable once the folder's entry is on disk too. A
// folder that cannot be synced does not make the write fail: the new file
// is complete either way.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace

mode_t CurrentUmask() {
    // Linux reports the mask in /proc without changing it; umask() is the
    // fallback, set back at once.
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

FileErrorCause ReplacingFile::failWith(int error) {
    lastError_ = error != 0 ? error : EIO;
    abandon();
    return CauseOfErrno(lastError_);
}

FileErrorCause ReplacingFile::open(const std::string& path, mode_t newFileMode,
                                   bool refuseReadOnly) {
    abandon();
    lastError_ = 0;
    if (!FileBehindLinks(path, target_)) return failWith(errno);
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return failWith(errno);
        direct_ = true;
        return FileErrorCause::none;
    }
    if (exists && refuseReadOnly && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        return failWith(errno);
    }
    temporary_ = target_ + ".XXXXXX";
    fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temporary_.clear();
        return failWith(errno);
    }
    const mode_t mode = exists ? old.st_mode & 0777 : newFileMode & ~CurrentUmask() & 0777;
    if (fchmod(fd_, mode) != 0) return failWith(errno);
    return FileErrorCause::none;
}

FileErrorCause ReplacingFile::commit() {
    if (fd_ < 0) return FileErrorCause::invalidFile;
    if (!direct_ && fsync(fd_) != 0) return failWith(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return failWith(errno);
    if (direct_) {
        direct_ = false;
        return FileErrorCause::none;
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) return failWith(errno);
    temporary_.clear();
    SyncFolder(FolderOf(target_));
    return FileErrorCause::none;
}

void ReplacingFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    direct_ = false;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

FileErrorCause ReplaceFileContents(const std::string& path, std::string_view bytes) {
    ReplacingFile file;
    const FileErrorCause opened = file.open(path, 0600);
    if (opened != FileErrorCause::none) return opened;
    if (!WriteAll(file.descriptor(), bytes)) {
        const int error = errno != 0 ? errno : EIO;
        file.abandon();
        return CauseOfErrno(error);
    }
    return file.commit();
}

}  // namespace platform
