// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a piece of a test in a child process, as the test runs or as an unprivileged user (nobody
// when the tests run as root, the user itself otherwise), so that the kernel's checks of
// permissions apply as they do for a player.
#pragma once
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace morvex::testing {

inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;

enum class User { AsTheTests, Unprivileged };

inline const char* nameOf(User user) {
    return user == User::AsTheTests ? "as the tests" : "unprivileged";
}

// The uid that User::Unprivileged runs with.
inline uid_t unprivilegedUid() {
    return ::geteuid() == 0 ? kNobodyUid : ::geteuid();
}
inline gid_t unprivilegedGid() {
    return ::geteuid() == 0 ? kNobodyGid : ::getegid();
}

// f returns a small status (0..255); the result is that status, or 1000 + the signal that ended
// the child, or -1 when the child could not be started or could not drop its privileges.
template <typename F>
int inChildProcess(User user, F f) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (user == User::Unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGid) != 0 ||
                ::setuid(kNobodyUid) != 0)
                ::_exit(255);
        }
        ::_exit(f() & 255);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    return code == 255 ? -1 : code;
}

// Runs f(0) to f(count - 1) in as many child processes of the tests' own user at once, and
// gives each one's result as inChildProcess does.
template <typename F>
std::vector<int> inChildProcessesAtOnce(int count, F f) {
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(f(i) & 255);
        children.push_back(pid);
    }
    std::vector<int> results;
    for (const pid_t pid : children) {
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            results.push_back(-1);
        else if (WIFSIGNALED(status))
            results.push_back(1000 + WTERMSIG(status));
        else
            results.push_back(WEXITSTATUS(status));
    }
    return results;
}

}  // namespace morvex::testing
