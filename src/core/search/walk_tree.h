// The tree a search on several threads builds as it lists folders: each
// folder a node with its matching files' slots and its subfolders, each
// place with its position in the order a search on one thread posts in.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/search/messages.h"

namespace search::parallel {

/// A file slot's state; only its scanning thread changes it.
enum SlotState : int {
    Untaken,   // not claimed yet
    Scanning,  // its status may be posted; its parts may come
    Done,      // its records are complete
    Dropped    // the search was cancelled before it was scanned
};

/// A node's state; only its listing thread changes it.
enum NodeState : int {
    Unlisted,  // its listing waits on the stack
    Listing,   // its status may be posted
    Listed,    // its files, subfolders and errors are complete
    Skipped    // the search was cancelled before it was listed
};

/// One matching file of a listed folder.
struct FileSlot {
    std::string name;
    std::atomic<int> state{Untaken};
    // Written by its thread before it stores Done.
    bool cutShort = false;         // the scan ended because the search was cancelled
    std::vector<Message> records;  // the records after the last part
    std::size_t recordHits = 0;    // their hits, counted in hitsWaiting_
    // Parts handed over while the file is scanned; guarded by the walk's mutex.
    std::vector<Message> parts;
    std::size_t partHits = 0;  // their hits, counted in hitsWaiting_
    // Its thread waits for room: the poster wakes it when it comes to it.
    std::atomic<bool> waitsForRoom{false};
};

/// A folder of the walk, or a file named as a top folder with its folder.
struct FolderNode {
    FolderNode* parent = nullptr;
    // Its place in the order: its parent's with its index among the parent's
    // tasks (0 for the files, then the subfolders from 1) appended.
    std::vector<std::uint32_t> place;
    std::string path;        // as in the messages: a top folder ends in '/', others not
    std::string name;        // its name in its parent; empty for a top entry
    bool namedFile = false;  // a top entry naming a file: `path` is its folder
    std::atomic<int> state{Unlisted};
    // Written by its listing thread before it stores Listed.
    bool cutShort = false;  // the listing stopped because the search was cancelled
    int error = 0;          // it could not be listed (shown as an error row)
    std::unique_ptr<FileSlot[]> files;
    std::size_t fileCount = 0;
    // The next file to be claimed, on a cache line of its own: every thread
    // that has joined the folder changes it for every file.
    alignas(64) std::atomic<std::size_t> nextFile{0};
    alignas(64) std::atomic<std::size_t> joined{0};  // threads claiming its files
    bool filesTaskGone = false;  // its files' task has left the stack; under the walk's mutex
    std::vector<std::unique_ptr<FolderNode>> children;
    dev_t device = 0;
    // The descriptor its files and subfolders are opened from, or -1 when
    // they open it by its path; closed once the last of them is done with it.
    int fd = -1;
    bool fdCounted = false;  // its descriptor is counted in the budget
    std::atomic<std::size_t> uses{0};
};

/// A task on the stack: a node's listing, or its files to claim.
struct Task {
    FolderNode* node = nullptr;
    bool files = false;  // its files; else its listing
};

/// Whether task `a` comes after task `b` in the one-thread order: the place
/// of a node's files is the node's with a 0 appended, after the node itself
/// and before its subfolders.
inline bool Later(const Task& a, const Task& b) {
    const std::vector<std::uint32_t>& x = a.node->place;
    const std::vector<std::uint32_t>& y = b.node->place;
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (x[i] != y[i]) return x[i] > y[i];
    }
    // One node lies inside the other: the outer one, its listing and its
    // files (index 0) come before every subfolder (indices from 1).
    if (x.size() != y.size()) return x.size() > y.size();
    return a.files && !b.files;
}
}  // namespace search::parallel
