// A test fixture for a failing drive: while it lives, the reads of one file
// through the platform layer fail from an offset on. A read reaching that
// offset comes back short, the next one fails with EIO.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace testing_support {

class FailingReads {
public:
    FailingReads(const std::string& path, std::int64_t from) {
        struct stat data {};
        if (stat(path.c_str(), &data) == 0) inode().store(data.st_ino);
        failFrom().store(from);
        platform::SetReadHookForTests(Read);
    }
    ~FailingReads() { platform::SetReadHookForTests(nullptr); }
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

private:
    // The hook is a plain function, asked from any thread: its state is static.
    static std::atomic<ino_t>& inode() {
        static std::atomic<ino_t> value{0};
        return value;
    }
    static std::atomic<std::int64_t>& failFrom() {
        static std::atomic<std::int64_t> value{0};
        return value;
    }
    static long Read(int fd, std::int64_t offset, std::size_t length) {
        struct stat data {};
        if (fstat(fd, &data) != 0 || data.st_ino != inode().load()) return platform::ReadThrough;
        const std::int64_t from = failFrom().load();
        if (offset >= from) {
            errno = EIO;
            return -1;
        }
        return static_cast<long>(
            std::min<std::int64_t>(static_cast<std::int64_t>(length), from - offset));
    }
};

}  // namespace testing_support
