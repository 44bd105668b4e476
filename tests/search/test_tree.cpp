// TestTree and QueueTarget.
#include "search/test_tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "search/folder_walk.h"
#include "search/search_worker.h"

namespace testing_support {

namespace fs = std::filesystem;

TestTree::TestTree() {
    std::string templ = (fs::temp_directory_path() / "deltrove-test-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    if (made == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = std::string(made) + "/";
}

TestTree::~TestTree() {
    std::error_code ignored;
    // Folders made unreadable by a test must become removable again.
    for (auto it = fs::recursive_directory_iterator(
             root_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
}

void TestTree::folder(const std::string& relative) const { fs::create_directories(path(relative)); }

void TestTree::file(const std::string& relative, const std::string& bytes) const {
    const fs::path full = path(relative);
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full.string());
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
            if (m.number == search::WM_SEARCH_STATUS && *m.text == text) return true;
        }
        return false;
    });
}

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
    worker.thread().join();
    return target.take();
}

std::vector<const search::FileResult*> FileRecords(const std::vector<search::Message>& messages) {
    std::vector<const search::FileResult*> files;
    for (const auto& m : messages) {
        if (m.number == search::WM_SEARCH_RESULT && m.result->isFile) files.push_back(m.result.get());
    }
    return files;
}

}  // namespace testing_support
