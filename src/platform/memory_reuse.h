// How the process keeps memory it has freed.
#pragma once

#include <cstddef>

namespace platform {

/// Keeps up to `bytes` of freed memory for the next allocations instead of
/// giving it back to the system, and serves blocks up to that size from it:
/// a process that frees and takes large blocks over and over (records that
/// come and go in parts) then spares a page fault for every page.
void KeepFreedMemoryForReuse(std::size_t bytes);

}  // namespace platform
