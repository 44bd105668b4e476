// Scanning one large file in ranges beside each other on helper threads.
#pragma once

#include <memory>

#include "core/search/content_scanner.h"
#include "core/search/parallel_search.h"

namespace search {

/// The splitter a search on `threads` threads gives its scans: a file of at
/// least limits.splitBytes is cut at line starts into up to `threads` ranges
/// (each of at least limits.rangeBytes); the file's own scanner reads the
/// first, a helper thread (at `priorityStep`) each further one, and the hits
/// reach the file in order with their line numbers moved on, in the parts
/// the file's own scan would have given. A range whose helper cannot be
/// started is read by the file's scanner in its turn.
std::unique_ptr<RangeSplitter> MakeFileRanges(const CompiledSearch& compiled, int threads,
                                              int priorityStep, const ParallelLimits& limits);

}  // namespace search
