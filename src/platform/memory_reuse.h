// How the process keeps memory it has freed.
#pragma once

#include <cstddef>

namespace platform {

/// Keeps up to `bytes` of freed memory for the next allocations instead of
/// giving it back to the system, and serves blocks up to that size from it:
/// a process that frees and takes large blocks over and over (records that
/// come and go in parts) then spares a page fault for every page.
void KeepFreedMemoryForReuse(std::size_t bytes);

/// Under a limit of address space (ulimit -v), has the threads share one
/// pool of memory: a pool of its own per thread reserves 64 MiB of address
/// space, and a pool that cannot be had is asked for again on every
/// allocation. Without such a limit it does nothing.
void FitAllocatorToAddressLimit();

}  // namespace platform
