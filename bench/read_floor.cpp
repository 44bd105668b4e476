// read_floor: the least work any tool must do to search a tree on one
// thread: walk the folders, open every regular file, read it in 32 KiB
// blocks into one buffer, close it. With --lf it also counts the line feeds
// of every block with memchr, as a search that numbers its lines at least
// has to.
//
//     read_floor [--lf] PATH...
//
// Prints the number of files and bytes read (and line feeds) on one line.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BlockSize = 32 * 1024;

struct Totals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t lineFeeds = 0;
};

bool countLineFeeds = false;
alignas(64) char buffer[BlockSize];

std::uint64_t CountLf(const char* p, std::size_t n) {
    std::uint64_t count = 0;
    const char* end = p + n;
    while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++count;
        p = static_cast<const char*>(lf) + 1;
    }
    return count;
}

void ReadFile(int fd, Totals& totals) {
    ++totals.files;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, BlockSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        totals.bytes += static_cast<std::uint64_t>(got);
        if (countLineFeeds) totals.lineFeeds += CountLf(buffer, static_cast<std::size_t>(got));
    }
}

void Walk(int dirFd, Totals& totals) {
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) {
            subfolders.emplace_back(name);
        } else if (type == DT_REG) {
            const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) continue;
            ReadFile(fd, totals);
            ::close(fd);
        }
    }
    for (const std::string& name : subfolders) {
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) Walk(fd, totals);
    }
    ::closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
    Totals totals;
    int paths = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lf") == 0) {
            countLineFeeds = true;
            continue;
        }
        ++paths;
        const int fd = ::open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "read_floor: cannot open %s: %s\n", argv[i], std::strerror(errno));
            return 2;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            Walk(fd, totals);
        } else {
            ReadFile(fd, totals);
            ::close(fd);
        }
    }
    if (paths == 0) {
        std::fputs("usage: read_floor [--lf] PATH...\n", stderr);
        return 2;
    }
    std::printf("%llu files, %llu bytes", static_cast<unsigned long long>(totals.files),
                static_cast<unsigned long long>(totals.bytes));
    if (countLineFeeds)
        std::printf(", %llu line feeds", static_cast<unsigned long long>(totals.lineFeeds));
    std::printf("\n");
    return 0;
}
