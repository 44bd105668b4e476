// Running part of a test as an unprivileged user, so that modes that keep a
// user out (an unreadable folder) keep the test out even when it runs as root.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "search/test_tree.h"

namespace testing_support {

// Runs `work` as an unprivileged user and returns what it produced. When the
// tests run as root, `work` runs in a child process that has dropped to user
// and group 65534 ("nobody"); it then may only use the file system.
// Sets `skipReason` instead when no unprivileged run is possible. A child
// that has not ended after `guardMs` is killed and the test fails.
inline std::string RunUnprivileged(const TestTree& tree, const std::function<std::string()>& work,
                                   std::string& skipReason, int guardMs = 60000) {
    if (geteuid() != 0) return work();
    // The tree must be reachable for the other user.
    if (chmod(tree.root().c_str(), 0755) != 0) {
        skipReason = "cannot open the test tree to other users";
        return {};
    }
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        skipReason = "no pipe";
        return {};
    }
    const pid_t child = fork();
    if (child < 0) {
        skipReason = "fork failed";
        return {};
    }
    if (child == 0) {
        close(channel[0]);
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(77);
        if (access(tree.root().c_str(), R_OK | X_OK) != 0) _exit(78);
        const std::string result = work();
        const char* p = result.data();
        std::size_t left = result.size();
        while (left > 0) {
            const ssize_t n = write(channel[1], p, left);
            if (n <= 0) _exit(79);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{channel[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(channel[0], chunk, sizeof chunk);
        if (n <= 0) break;
        result.append(chunk, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (timedOut) {
        ADD_FAILURE() << "the unprivileged search did not end";
        return {};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        skipReason = "cannot drop root privileges to user 65534";
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 78) {
        skipReason = "the test tree is not reachable for user 65534";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the unprivileged search failed, wait status " << status;
    }
    return result;
}

}  // namespace testing_support
