// A search on several threads whose messages are exactly those of a search
// on one thread, in the same order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/search/content_scanner.h"
#include "core/search/search_worker.h"

namespace search {

/// The most threads a search walks and scans on.
inline constexpr int MaxSearchThreads = 64;

/// The number of threads for a request of `requested`, within
/// 1..MaxSearchThreads; 0 or less asks for one per core the process may use.
int SearchThreadCount(int requested);

/// How much a search on several threads holds in flight.
struct ParallelLimits {
    /// Folders and files taken by a thread but not yet posted.
    std::size_t filesInFlight = 4096;
    /// Hits waiting for the poster in files that are not the next to be
    /// posted; a thread whose file is not next waits while more are waiting,
    /// and takes no new file.
    std::size_t hitsWaiting = 256 * 1024;
    /// Hits of the file next to be posted that wait for the poster before
    /// its thread waits.
    std::size_t frontHits = 16 * 1024;
    /// A file of at least this many bytes is scanned in ranges beside each
    /// other, each of at least `rangeBytes`.
    std::int64_t splitBytes = std::int64_t{8} << 20;
    std::int64_t rangeBytes = std::int64_t{2} << 20;
    /// Hits a range behind the one being handed over holds before it waits.
    std::size_t rangeHits = 16 * 1024;
};

/// The folder descriptors a walk on one thread keeps (WalkContext::keptFolders)
/// when the process may open `free` more descriptors (platform::FreeDescriptorCount).
std::size_t KeptFoldersFor(std::size_t free);

/// Walks every top folder of the job and scans the matching files on
/// `threads` threads (at the job's priority step), which take folders to
/// list and runs of files to scan in the order a search on one thread meets
/// them, while one more thread posts to the target in exactly that order:
/// each folder's status; each file's status, its folder's heading before the
/// first listed file of the folder, and its record or parts. Once the cancel
/// flag is set, the threads stop within a block; what is posted is, in
/// order, what one thread would have posted up to the folder or file that was
/// cut short (a file keeps the hits found so far). Returns when everything
/// has been posted and every thread has ended.
///
/// Fewer threads run when the system gives fewer or the process may open
/// too few descriptors for them: the descriptors the process may still open
/// are shared out between the threads (a folder listed and a file scanned
/// each) and the listed folders kept open for their files and subfolders;
/// beyond those, a folder is opened again by its path. A file that still
/// cannot be opened for want of a descriptor waits for one to be freed, and
/// is an error hit only when none is. Returns false, having posted nothing,
/// when not even one thread and the poster could be started, or too few
/// descriptors are left for them: the caller then searches on its own thread.
bool RunParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled, int threads,
                     const ParallelLimits& limits = {});

}  // namespace search
