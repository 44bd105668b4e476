// Throwaway folder trees for the engine and command-line tests.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/search/messages.h"

namespace testing_support {

/// A fresh folder under the temporary folder, removed with everything in it
/// when the object goes away. Paths given to its functions are relative to it.
class TestTree {
public:
    TestTree();
    /// A fresh folder in folder `parent` instead of the temporary folder.
    explicit TestTree(const std::string& parent);
    ~TestTree();
    TestTree(const TestTree&) = delete;
    TestTree& operator=(const TestTree&) = delete;

    /// The folder itself, ending in '/'.
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + relative; }

    /// Writes a file (creating its folders) with exactly `bytes`.
    void file(const std::string& relative, const std::string& bytes) const;
    void folder(const std::string& relative) const;

private:
    std::string root_;
};

/// Removes folder `name` of the folder open as `parentFd` and everything in it,
/// iteratively with *at calls and one descriptor at a time (down by name, up
/// by "..", checked against the device and inode seen going down), so that
/// trees of any depth go. Unreadable folders are made readable first. False
/// when something could not be removed.
bool RemoveFolderAt(int parentFd, const std::string& name);

/// A chain of `depth` nested folders, each named `name`, made inside folder
/// `top` with mkdirat/openat, so that no path length limit applies. `atLevel`
/// is called for every level with the folder's descriptor and its level
/// (1 = the first folder of the chain) to add files or folders there. The
/// chain is removed by RemoveFolderAt when the object goes away, also when a
/// test fails. ok() is false when the chain could not be made.
class DeepChain {
public:
    using LevelMaker = void (*)(int folderFd, std::size_t level, void* data);
    DeepChain(const std::string& top, std::size_t depth, const std::string& name = "d",
              LevelMaker atLevel = nullptr, void* data = nullptr);
    ~DeepChain();
    DeepChain(const DeepChain&) = delete;
    DeepChain& operator=(const DeepChain&) = delete;

    bool ok() const { return ok_; }

private:
    std::string top_;
    std::string name_;
    bool ok_ = false;
};

/// A folder on a memory file system (/dev/shm) where there is one to write
/// in, else the temporary folder: a tree of a hundred thousand folders is made
/// and removed there in a second instead of tens of seconds on a journalling
/// disk file system.
std::string FastTemporaryFolder();

/// Writes file `name` holding `bytes` in the folder open as `folderFd`.
bool WriteFileAt(int folderFd, const std::string& name, const std::string& bytes);

/// A message target that queues what it receives, like a window's queue.
class QueueTarget : public search::MessageTarget {
public:
    explicit QueueTarget(std::size_t batchLimit = 0) : batchLimit_(batchLimit) {}
    void post(search::Message message) override;
    void send(search::Message message) override;
    std::size_t hitBatchLimit() const override { return batchLimit_; }

    /// Waits until a message with `number` has arrived (at most `timeoutMs`).
    bool waitFor(int number, int timeoutMs);
    /// Waits until a status text equal to `text` has arrived.
    bool waitForStatus(const std::string& text, int timeoutMs);
    /// Everything received so far, in order.
    std::vector<search::Message> take();

private:
    std::size_t batchLimit_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<search::Message> queue_;
};

/// One line per message, for order checks: "status P", "heading P",
/// "file P (n hits)", "done".
std::vector<std::string> Describe(const std::vector<search::Message>& messages);

/// Runs a whole search on a worker thread and returns what it posted.
std::vector<search::Message> RunSearch(const std::string& patterns, const std::string& text,
                                       const std::string& folders, bool subfolders = true,
                                       bool caseSensitive = false, bool oem = false,
                                       std::size_t batchLimit = 0);

/// The file records (isFile) among the messages.
std::vector<const search::FileResult*> FileRecords(const std::vector<search::Message>& messages);

}  // namespace testing_support
