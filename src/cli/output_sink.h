// A buffered output that writes in large pieces, remembers the first write
// error, and replaces an output file only once it is complete.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/replacing_file.h"

namespace cli {

class OutputSink {
public:
    /// Bytes collected before they are written in one piece.
    static constexpr std::size_t FlushSize = 256 * 1024;

    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    /// Abandons an output file that was not committed.
    ~OutputSink();

    /// Uses standard output.
    void openStandardOutput();
    /// Writes into a new file beside `path` that replaces it at commit(); a
    /// file already at `path` stays as it is until then. False with error()
    /// set when the new file cannot be made.
    bool openFile(const std::string& path);

    int descriptor() const { return fd_; }
    const std::string& name() const { return name_; }

    /// The buffer to append to; flushed by maybeFlush() and flush().
    std::string& buffer() { return buffer_; }
    void write(std::string_view bytes) {
        buffer_.append(bytes);
        maybeFlush();
    }
    /// Writes once FlushSize bytes are collected; the first bytes at once,
    /// so that an output that takes nothing (a full device) or a reader that
    /// wants only the first line is known before the search goes on.
    void maybeFlush() {
        if (buffer_.size() >= FlushSize || written_ == 0) flush();
    }
    /// Writes everything collected. False after any write error.
    bool flush();

    /// The offset in the output of the next byte appended to the buffer.
    std::int64_t position() const {
        return start_ + written_ + static_cast<std::int64_t>(buffer_.size());
    }
    /// Bytes already given out can be changed later: the output is a
    /// regular file, not opened for appending.
    bool rewritable() const { return rewritable_; }
    /// Replaces the bytes at output offset `at` (below position()) with
    /// `bytes`, in the buffer or in the file.
    void overwrite(std::int64_t at, std::string_view bytes);

    /// Flushes; an output file then replaces the file it was opened for.
    /// False when anything failed.
    bool commit();
    /// Stops without replacing anything: an output file is removed, the
    /// file it was opened for stays as it was.
    void abandon();

    bool failed() const { return !error_.empty(); }
    /// The reader of a pipe went away: stop quietly.
    bool brokenPipe() const { return brokenPipe_; }
    /// A message naming the file and the cause.
    const std::string& error() const { return error_; }
    /// Records a failure outside the writes themselves (the first one counts).
    void fail(const std::string& message);

    /// Called before each write, e.g. to clear a progress line on the same terminal.
    std::function<void()> beforeWrite;

private:
    void failWrite(int error);

    int fd_ = -1;
    platform::ReplacingFile file_;  ///< the output file until it is committed
    bool toFile_ = false;
    bool brokenPipe_ = false;
    bool rewritable_ = false;
    std::int64_t start_ = 0;    ///< output offset of the first byte written
    std::int64_t written_ = 0;  ///< bytes written so far
    std::string name_;
    std::string buffer_;
    std::string error_;
};

}  // namespace cli
