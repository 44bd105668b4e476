// A search on several threads whose messages are exactly those of a search
// on one thread, in the same order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/search/content_scanner.h"
#include "core/search/search_worker.h"

namespace search {

/// The most scanner threads a search uses.
inline constexpr int MaxSearchThreads = 16;
/// The most a search uses unasked: beyond this many, one poster and one walk
/// cannot keep more scanners busy, and they only contend (docs/PERFORMANCE.md).
inline constexpr int DefaultSearchThreads = 8;

/// The number of scanner threads for a request of `requested`, within
/// 1..MaxSearchThreads; 0 or less asks for one per core, at most
/// DefaultSearchThreads.
int SearchThreadCount(int requested);

/// How much a search on several threads holds in flight.
struct ParallelLimits {
    /// Files handed out but not yet posted.
    std::size_t filesInFlight = 1024;
    /// Hits waiting in files that are not the next to be posted; a scanner
    /// whose file is not next waits while more are waiting.
    std::size_t hitsWaiting = 16 * 1024;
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

/// Walks every top folder of the job on the calling thread and scans the
/// matching files on `threads` scanner threads (at the job's priority step),
/// while one more thread posts to the target, in the order a search on one
/// thread posts: each folder's status; each file's status, its folder's
/// heading before the first listed file of the folder, and its record or
/// parts. Once the cancel flag is set, the walk and the scanners stop within
/// a block; what is posted is, in order, what one thread would have posted up
/// to the file that was cut short (which keeps the hits found so far).
/// Returns when everything has been posted and every thread has ended.
///
/// Fewer scanners run when the system gives fewer threads or the process may
/// open too few descriptors for them: the descriptors the process may still
/// open are shared out between the walk's kept folders, the scanners' files
/// and the copies of the folders of the files in flight, and the walk waits
/// for a copy to be given back rather than go beyond. A file that still
/// cannot be opened for want of a descriptor waits for one to be freed, and
/// is an error hit only when none is. Returns false, having done nothing,
/// when not even one scanner and the poster could be started, or too few
/// descriptors are left for them: the caller then searches on its own thread.
bool RunParallelWalk(SearchThreadParams& params, const CompiledSearch& compiled, int threads,
                     const ParallelLimits& limits = {});

}  // namespace search
