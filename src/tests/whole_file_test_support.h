// SPDX-License-Identifier: GPL-2.0-or-later
// For the tests of reads that must never wait: the read runs in a child process that an alarm
// ends after a time limit of its own, so that a read that hangs fails its test instead of
// hanging the tests.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace morvex::testing {

// What f returned (0 to 255) in a child process, or nothing when the child did not end by itself
// within limitSeconds.
template <typename F>
std::optional<int> resultWithin(unsigned limitSeconds, F f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(limitSeconds);
        ::_exit(f());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace morvex::testing
