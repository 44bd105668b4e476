// TestTree and QueueTarget.
#include "search/test_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/search/folder_walk.h"
#include "core/search/search_worker.h"

namespace testing_support {

namespace fs = std::filesystem;

// Gives the search tests folders and files on disk, removes them afterwards, and gathers what a
// search reports. TestTree works with full paths, while DeepChain and RemoveFolderAt move from
// folder to folder through open descriptors, so a chain may grow deeper than a path can be long.
// In QueueTarget one mutex guards the queue: the worker's thread puts messages in, and the test's
// thread waits for them and takes them. RunSearch joins the steps from request to finished thread,
// and Describe and FileRecords turn its messages into something a test can compare.
TestTree::TestTree() : TestTree(fs::temp_directory_path().string()) {}

TestTree::TestTree(const std::string& parent) {
    std::string templ = (fs::path(parent) / "deltrove-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. The result
    // points into that buffer and is copied into root_, with a closing slash so that names can be
    // appended.
    char* made = mkdtemp(templ.data());
    if (made == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = std::string(made) + "/";
}

// File system errors are collected in `ignored` and dropped, because a destructor must not throw.
TestTree::~TestTree() {
    std::error_code ignored;
    // Folders made unreadable by a test must become removable again.
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are left out, since changing permissions follows a link and would touch its
        // target, perhaps outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            // The rights are added before the iterator moves on, as that is the moment it opens
            // this folder.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    // The walk yields what lies below the root but not the root itself.
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

void TestTree::folder(const std::string& relative) const {
    fs::create_directories(path(relative));
}

void TestTree::file(const std::string& relative, const std::string& bytes) const {
    const fs::path full = path(relative);
    // Missing parents are made here, so a test need not call folder() first.
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full.string());
}

namespace {

// O_NOFOLLOW makes opening a link fail, so the removal never walks through a link into another
// tree.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The layout in which the getdents64 system call fills the buffer. Order and sizes of the fields
// must match the kernel's. Names differ in length, so d_reclen leads from one record to the next.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Removes every entry of the folder open as `fd` that is not a folder and
// returns the name of its first subfolder (empty when none is left) and how
// many subfolders it holds. False when the folder cannot be read.
bool EmptyButFolders(int fd, std::string& subfolder, std::size_t& subfolders, bool& removedAll) {
    subfolder.clear();
    subfolders = 0;
    // The same descriptor is listed again after a subfolder was removed without being entered.
    // Without the rewind that listing would begin at the old end and find nothing.
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    alignas(8) char buffer[8192];
    for (;;) {
        const long count = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (count < 0) return false;
        if (count == 0) return true;
        for (long pos = 0; pos < count;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + pos);
            // Advances before the entry is looked at, so that the `continue` below cannot stay on
            // the same record.
            pos += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            bool isFolder = entry->d_type == DT_DIR;
            // Some file systems do not report the type, so it is asked for here, without following
            // links.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isFolder = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (isFolder) {
                // One name is enough, as the caller enters one subfolder at a time. The count
                // tells it whether others remain.
                if (subfolders++ == 0) subfolder = name;
                continue;
            }
            if (unlinkat(fd, name, 0) != 0) removedAll = false;
        }
    }
}

}  // namespace

// Works in a loop with one folder open at a time, so depth costs neither stack nor descriptors.
// Each round deletes the files of the current folder and enters its first subfolder; where none is
// left, it goes up through ".." and removes the folder it came from. For n/a/b it lists n, a and
// b, then removes b from a, a from n, and last n from its parent.
bool RemoveFolderAt(int parentFd, const std::string& name) {
    struct Level {
        std::string name;
        dev_t device;
        ino_t inode;
        bool onlySubfolder;  ///< the only entry left in its parent
    };
    int fd = openat(parentFd, name.c_str(), FolderFlags);
    // A file or a link does not open with these flags and is unlinked instead. A missing name
    // gives false.
    if (fd < 0) return unlinkat(parentFd, name.c_str(), 0) == 0;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    std::vector<Level> levels;  // the folders below `name` the removal is inside of
    const dev_t topDevice = st.st_dev;
    const ino_t topInode = st.st_ino;
    bool removedAll = true;
    bool listed = false;  // the folder at fd is known to be empty
    std::string subfolder;
    std::size_t subfolders = 0;
    for (;;) {
        // A test may have locked it; an unchanged mode is not written again.
        if (fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
            fchmod(fd, st.st_mode | S_IRWXU);
        if (!listed && !EmptyButFolders(fd, subfolder, subfolders, removedAll)) break;
        if (!listed && !subfolder.empty()) {
            const int next = openat(fd, subfolder.c_str(), FolderFlags);
            if (next < 0 || fstat(next, &st) != 0) {
                if (next >= 0) close(next);
                // Neither listable nor removable as a folder: give up on it.
                if (unlinkat(fd, subfolder.c_str(), AT_REMOVEDIR) != 0) break;
                continue;
            }
            // Device and inode are noted to recognise this folder on the way back. With two
            // subfolders the count is 2, so the parent is listed again after the first is gone,
            // which finds the second.
            levels.push_back({subfolder, st.st_dev, st.st_ino, subfolders == 1 && removedAll});
            close(fd);
            fd = next;
            continue;
        }
        if (levels.empty()) break;
        const Level removed = std::move(levels.back());
        levels.pop_back();
        // ".." is resolved from the folder still open, so that one may be closed only afterwards.
        const int up = openat(fd, "..", FolderFlags);
        close(fd);
        fd = up;
        // After the pop, the last level is the parent just reached, or the top folder when none is
        // left.
        const dev_t device = levels.empty() ? topDevice : levels.back().device;
        const ino_t inode = levels.empty() ? topInode : levels.back().inode;
        // If the folder was moved meanwhile, ".." leads elsewhere, and removing by name there
        // would hit a foreign folder.
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
            if (fd >= 0) close(fd);
            return false;  // the tree moved while it was removed
        }
        if (unlinkat(fd, removed.name.c_str(), AT_REMOVEDIR) != 0) removedAll = false;
        // A folder whose only entry was the one just removed need not be listed again.
        listed = removed.onlySubfolder;
    }
    close(fd);
    // Giving up inside the loop can leave removedAll true. The result is still false then, because
    // a folder that holds something cannot be removed.
    return removedAll && unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

std::string FastTemporaryFolder() {
    struct statfs info;
    // The name alone does not prove that the folder lies in memory, so the file system type is
    // checked as well. Otherwise the usual temporary folder serves.
    if (access("/dev/shm", W_OK | X_OK) == 0 && statfs("/dev/shm", &info) == 0 &&
        info.f_type == TMPFS_MAGIC) {
        return "/dev/shm";
    }
    return fs::temp_directory_path().string();
}

bool WriteFileAt(int folderFd, const std::string& name, const std::string& bytes) {
    const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // close stands first so that it runs after a failed or short write too.
    return close(fd) == 0 && written;
}

// Each level has the same name and is made relative to the one above, which is then closed. A
// failure returns before ok_ is set, and the destructor still removes the levels made so far.
DeepChain::DeepChain(const std::string& top, std::size_t depth, const std::string& name,
                     LevelMaker atLevel, void* data)
    : top_(top), name_(name) {
    int fd = open(top.c_str(), FolderFlags);
    if (fd < 0) return;
    for (std::size_t level = 1; level <= depth; ++level) {
        const int next =
            mkdirat(fd, name.c_str(), 0755) == 0 ? openat(fd, name.c_str(), FolderFlags) : -1;
        close(fd);
        fd = next;
        if (fd < 0) return;
        // The callback borrows the descriptor of the new folder and must leave it open, as the
        // next level is made in it. Levels count from 1 to depth.
        if (atLevel != nullptr) atLevel(fd, level, data);
    }
    close(fd);
    ok_ = true;
}

DeepChain::~DeepChain() {
    const int fd = open(top_.c_str(), FolderFlags);
    if (fd < 0) return;
    // Removing the first level takes the whole chain with it, while the top folder stays.
    RemoveFolderAt(fd, name_);
    close(fd);
}

void QueueTarget::post(search::Message message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
    arrived_.notify_all();
}

void QueueTarget::send(search::Message message) {
    // Sent messages are handled before anything still queued.
    std::lock_guard lock(mutex_);
    queue_.push_front(std::move(message));
    arrived_.notify_all();
}

// The condition is tested before the first wait and after each wake-up, over the whole queue, so a
// message that came earlier counts too. Nothing is taken out. False means that the time ran out.
bool QueueTarget::waitFor(int number, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& m : queue_) {
            if (m.number == number) return true;
        }
        return false;
    });
}

bool QueueTarget::waitForStatus(const std::string& text, int timeoutMs) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& m : queue_) {
            // The number is tested first, because the text is dereferenced and belongs to status
            // messages.
            if (m.number == search::WM_SEARCH_STATUS && *m.text == text) return true;
        }
        return false;
    });
}

// Moves the messages out in queue order. A later call returns just what arrived since.
std::vector<search::Message> QueueTarget::take() {
    std::lock_guard lock(mutex_);
    std::vector<search::Message> all;
    for (auto& m : queue_) all.push_back(std::move(m));
    queue_.clear();
    return all;
}

std::vector<std::string> Describe(const std::vector<search::Message>& messages) {
    std::vector<std::string> lines;
    for (const auto& m : messages) {
        switch (m.number) {
            case search::WM_SEARCH_STATUS: lines.push_back("status " + *m.text); break;
            case search::WM_SEARCH_DONE: lines.push_back("done"); break;
            case search::WM_SEARCH_RESULT:
                if (m.result->isFile) {
                    lines.push_back("file " + m.result->path + " (" +
                                    std::to_string(m.result->hits.count()) + " hits)");
                } else {
                    lines.push_back("heading " + m.result->path);
                }
                break;
            // An unexpected number still gives a line, so it shows up when a test compares the
            // list.
            default: lines.push_back("message " + std::to_string(m.number));
        }
    }
    return lines;
}

std::vector<search::Message> RunSearch(const std::string& patterns, const std::string& text,
                                       const std::string& folders, bool subfolders,
                                       bool caseSensitive, bool oem, std::size_t batchLimit) {
    search::JobRequest request;
    request.patternText = patterns;
    request.searchText = text;
    request.folderText = folders;
    request.includeSubfolders = subfolders;
    request.caseSensitive = caseSensitive;
    request.oemText = oem;
    search::SearchJob job(request);
    EXPECT_TRUE(search::PrepareJob(job)) << job.errorText;
    QueueTarget target(batchLimit);
    search::SearchWorker worker(job, target);
    worker.start(2);
    // Once the thread has ended the queue is complete, and the local job and target are no longer
    // in use when they are destroyed.
    worker.thread().join();
    return target.take();
}

// Leaves out headings. The pointers are borrowed from the messages, so the vector passed in must
// outlive their use.
std::vector<const search::FileResult*> FileRecords(const std::vector<search::Message>& messages) {
    std::vector<const search::FileResult*> files;
    for (const auto& m : messages) {
        if (m.number == search::WM_SEARCH_RESULT && m.result->isFile)
            files.push_back(m.result.get());
    }
    return files;
}

}  // namespace testing_support
