// KeepFreedMemoryForReuse on the GNU C library's allocator.
#include "platform/memory_reuse.h"

#include <malloc.h>
#include <sys/resource.h>

#include <climits>

namespace platform {

void KeepFreedMemoryForReuse(std::size_t bytes) {
    // mallopt takes an int, so 3 GiB is capped at INT_MAX instead of turning negative.
    const int limit = bytes > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
    // Setting this also stops glibc from adjusting both thresholds itself.
    mallopt(M_TRIM_THRESHOLD, limit);
    mallopt(M_MMAP_THRESHOLD, limit);
}

void FitAllocatorToAddressLimit() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    // Arenas that already exist stay, so call this before threads start allocating.
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace platform
