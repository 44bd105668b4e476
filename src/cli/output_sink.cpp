// OutputSink on POSIX write(2).
#include "cli/output_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {

OutputSink::~OutputSink() { close(); }

void OutputSink::openStandardOutput() {
    fd_ = STDOUT_FILENO;
    ownsFd_ = false;
    name_ = "standard output";
    buffer_.reserve(FlushSize + 64 * 1024);
}

bool OutputSink::openFile(const std::string& path) {
    name_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    ownsFd_ = true;
    buffer_.reserve(FlushSize + 64 * 1024);
    return true;
}

void OutputSink::fail(int error) {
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
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return !failed();
}

bool OutputSink::close() {
    if (fd_ < 0) return !failed();
    flush();
    if (ownsFd_ && ::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    return !failed();
}

}  // namespace cli
