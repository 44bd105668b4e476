// Throwaway folder trees for the engine and command-line tests.
#pragma once

#include <memory>
#include <mutex>
#include <condition_variable>
#include <deque>
#include <string>
#include <vector>

#include "search/messages.h"

namespace testing_support {

/// A fresh folder under the temporary folder, removed with everything in it
/// when the object goes away. Paths given to its functions are relative to it.
class TestTree {
public:
    TestTree();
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
