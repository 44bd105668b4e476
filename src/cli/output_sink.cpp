// OutputSink on the platform's output services.
#include "cli/output_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_output.h"

namespace cli {

// Appended bytes collect in one buffer, which flush() hands to a descriptor: standard output or
// the new file held by file_. The first error recorded sticks; from then on flush() drops what was
// collected and commit() gives up the file instead of replacing the target. start_ and written_
// mark where the buffer begins in the output, which overwrite() needs to choose between memory and
// file.
OutputSink::~OutputSink() {
    abandon();
}

void OutputSink::openStandardOutput() {
    fd_ = STDOUT_FILENO;
    toFile_ = false;
    name_ = "standard output";
    rewritable_ = platform::IsRewritableFile(fd_);
    start_ = rewritable_ ? platform::PositionOf(fd_) : 0;
    buffer_.reserve(FlushSize + 64 * 1024);
    // A pipe that takes a few flushes at once lets the search go on while
    // the reader catches up.
    platform::WidenPipe(fd_, 4 * FlushSize);
}

bool OutputSink::openFile(const std::string& path) {
    name_ = path;
    // A file the user may not write is refused, as opening it was; it is not
    // replaced through its folder.
    if (file_.open(path, 0666, true) != platform::FileErrorCause::none) {
        failWrite(file_.lastError());
        return false;
    }
    fd_ = file_.descriptor();
    toFile_ = true;
    rewritable_ = platform::IsRewritableFile(fd_);
    start_ = 0;
    buffer_.reserve(FlushSize + 64 * 1024);
    return true;
}

void OutputSink::fail(const std::string& message) {
    if (error_.empty()) error_ = message;
}

void OutputSink::failWrite(int error) {
    if (!error_.empty()) return;
    if (error == EPIPE) brokenPipe_ = true;
    error_ = "cannot write " + name_ + ": " + std::strerror(error);
}

bool OutputSink::flush() {
    if (failed()) {
        buffer_.clear();
        return false;
    }
    if (buffer_.empty()) return true;
    if (beforeWrite) beforeWrite();
    if (platform::WriteAll(fd_, buffer_)) {
        written_ += static_cast<std::int64_t>(buffer_.size());
    } else {
        failWrite(errno);
    }
    buffer_.clear();
    return !failed();
}

void OutputSink::overwrite(std::int64_t at, std::string_view bytes) {
    if (failed()) return;
    const std::int64_t buffered = start_ + written_;
    // With start_ 100 and written_ 50 the buffer begins at offset 150: offset 160 is index 10 in
    // memory, offset 120 is already written.
    if (at >= buffered) {
        buffer_.replace(static_cast<std::size_t>(at - buffered), bytes.size(), bytes);
        return;
    }
    if (!platform::WriteAllAt(fd_, bytes, at)) failWrite(errno);
}

bool OutputSink::commit() {
    if (fd_ < 0) return !failed();
    flush();
    if (toFile_) {
        if (failed()) {
            file_.abandon();
        } else {
            if (file_.commit() != platform::FileErrorCause::none) failWrite(file_.lastError());
        }
    }
    // A second commit() then returns at the top, with the outcome already recorded.
    fd_ = -1;
    return !failed();
}

void OutputSink::abandon() {
    if (toFile_) file_.abandon();
    fd_ = -1;
    buffer_.clear();
}

}  // namespace cli
