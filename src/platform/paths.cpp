// Program and per-user folders on Linux.
#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/file_system.h"

// Where the installed data folder lies relative to the installed executables;
// the build gives it from its install folders.
#ifndef DELTROVE_DATA_FROM_PROGRAM
#define DELTROVE_DATA_FROM_PROGRAM "../share/deltrove/"
#endif

namespace platform {

namespace {

// The executable's folder from /proc/self/exe, which the kernel keeps
// absolute and free of symbolic links; nothing when it cannot be read.
std::optional<std::string> ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return std::nullopt;
        // readlink cuts a long path short without an error and adds no terminator, so a result
        // that fills the buffer may be incomplete; the loop then retries with twice the room.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos) return std::nullopt;
            return path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string ProgramFolder() {
    // value_or evaluates its argument first, so CurrentFolder() runs even when the executable's
    // folder is known. DataFolder has no such fallback.
    return ExecutableFolder().value_or(CurrentFolder() + "/");
}

std::string DataFolderOf(const std::string& programFolder, const std::string& relativeDataFolder) {
    // Joined as text: the program folder has no symbolic links, so ".." there
    // is the parent folder.
    std::string folder = programFolder;
    // Each pass takes one part: "/opt/x/bin/" with "../share/deltrove/" goes to "/opt/x/",
    // "/opt/x/share/" and "/opt/x/share/deltrove/". The folder ends in '/' after every step.
    std::size_t pos = 0;
    while (pos < relativeDataFolder.size()) {
        std::size_t end = relativeDataFolder.find('/', pos);
        if (end == std::string::npos) end = relativeDataFolder.size();
        const std::string part = relativeDataFolder.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // The search starts before the trailing '/', so it finds the slash that ends the
            // parent. At "/" a ".." changes nothing.
            if (folder.size() > 1) folder.erase(folder.rfind('/', folder.size() - 2) + 1);
        } else {
            folder += part + '/';
        }
    }
    return IsFolder(folder) ? folder : programFolder;
}

std::string DataFolder() {
    const std::optional<std::string> program = ExecutableFolder();
    return program ? DataFolderOf(*program, DELTROVE_DATA_FROM_PROGRAM) : std::string();
}

std::string UserDataFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // A relative or empty value counts as unset, so the result doesn't depend on the current
    // folder.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        // Without a usable HOME, the password database entry for the real user ID decides, and
        // /tmp when there is none.
        if (home == nullptr || home[0] == 0) {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr ? entry->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    if (base.empty() || base.back() != '/') base += '/';
    return base + "deltrove/";
}

bool MakeFolders(const std::string& folder) {
    std::string path;
    std::size_t pos = 0;
    while (pos < folder.size()) {
        // Searching from pos + 1 steps over the slash found last: "/a/b" makes "/a", then "/a/b".
        const std::size_t slash = folder.find('/', pos + 1);
        path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
        pos = slash == std::string::npos ? folder.size() : slash;
        if (path.empty()) continue;
        // EEXIST also comes back when a plain file has the name, which is why the stat below has
        // the final say. An empty folder skips the loop and fails there.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a folder or device
    // does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace platform
