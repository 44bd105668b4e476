// Writing to output descriptors: whole writes, writes at an offset, a
// reader that has gone, and scratch files that vanish when closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// Writes all of `bytes` to `fd`, retrying on EINTR. False with errno set.
bool WriteAll(int fd, std::string_view bytes);

/// Writes all of `bytes` at `offset` without moving the file position.
/// False with errno set.
bool WriteAllAt(int fd, std::string_view bytes, std::int64_t offset);

/// The current position of `fd`, or -1 when it has none (pipes, terminals).
std::int64_t PositionOf(int fd);

/// A regular file not opened for appending: what has been written to it can
/// be changed later with WriteAllAt.
bool IsRewritableFile(int fd);

/// When `fd` is a pipe, asks for a buffer of at least `bytes` (within what
/// the system lets a process ask for), so that a writer handing over large
/// pieces waits for its reader less often. Anything else is left as it is.
void WidenPipe(int fd, std::size_t bytes);

inline constexpr int StandardOutput = 1;  ///< descriptor of standard output
inline constexpr int StandardError = 2;   ///< descriptor of standard error

/// Whether `fd` is a terminal.
bool IsTerminal(int fd);

/// The width of terminal `fd` in columns, or 0 when it does not say.
int TerminalColumns(int fd);

/// A pipe or socket whose reader has closed its end; never waits.
bool ReaderHasGone(int fd);

/// A new, nameless file in $TMPDIR (else /tmp) for data that does not fit in
/// memory; it vanishes when closed. -1 with errno set when none can be made.
int CreateScratchFile();

/// The folder CreateScratchFile uses.
std::string ScratchFolder();

}  // namespace platform
