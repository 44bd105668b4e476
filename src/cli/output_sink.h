// A buffered output file that writes in large pieces and remembers the
// first write error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cli {

class OutputSink {
public:
    /// Bytes collected before they are written in one piece.
    static constexpr std::size_t FlushSize = 256 * 1024;

    OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;
    ~OutputSink();

    /// Uses standard output.
    void openStandardOutput();
    /// Creates or replaces `path`. False with error() set when it cannot.
    bool openFile(const std::string& path);

    int descriptor() const { return fd_; }
    const std::string& name() const { return name_; }

    /// The buffer to append to; flushed by maybeFlush() and flush().
    std::string& buffer() { return buffer_; }
    void write(std::string_view bytes) { buffer_.append(bytes); maybeFlush(); }
    void maybeFlush() {
        if (buffer_.size() >= FlushSize) flush();
    }
    /// Writes everything collected. False after any write error.
    bool flush();
    /// Flushes and closes; false when any write failed.
    bool close();

    bool failed() const { return !error_.empty(); }
    /// The reader of a pipe went away: stop quietly.
    bool brokenPipe() const { return brokenPipe_; }
    /// A message naming the file and the cause.
    const std::string& error() const { return error_; }

    /// Called before each write, e.g. to clear a progress line on the same terminal.
    std::function<void()> beforeWrite;

private:
    void fail(int error);

    int fd_ = -1;
    bool ownsFd_ = false;
    bool brokenPipe_ = false;
    std::string name_;
    std::string buffer_;
    std::string error_;
};

}  // namespace cli
