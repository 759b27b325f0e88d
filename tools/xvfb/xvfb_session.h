// SPDX-License-Identifier: GPL-2.0-or-later
// A private X server, and programs run as child processes against it: for the window tests and
// for the benchmark alike.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace morvex::testing {

// True when the shell finds the program on the PATH.
inline bool programInstalled(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// CLOCK_MONOTONIC in microseconds, the clock of the game's benchmark log.
inline int64_t monotonicUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A child process with its own directory, environment changes and output files; killed, if it
// still runs, when this goes.
class ChildProcess {
  public:
    // set: variables to set; unset: variables to remove. stdout and stderr go to the two files.
    // runAs: a user (and group of the same number) to run as, which only root can ask for.
    ChildProcess(const std::vector<std::string>& argv, const std::string& directory,
                 const std::map<std::string, std::string>& set,
                 const std::vector<std::string>& unset, const std::string& stdoutFile,
                 const std::string& stderrFile, std::optional<uid_t> runAs = std::nullopt) {
        startedUs_ = monotonicUs();
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (runAs &&
            (::setgroups(0, nullptr) != 0 || ::setgid(*runAs) != 0 || ::setuid(*runAs) != 0))
            ::_exit(125);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const std::string& name : unset) ::unsetenv(name.c_str());
        for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // When fork was called: the start of the process as far as anyone can see it.
    int64_t startedUs() const { return startedUs_; }

    bool running() {
        reap();
        return pid_ > 0 && !status_;
    }

    // The exit status, or none if the process is still running after timeout (or was killed).
    std::optional<int> waitForExit(std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (running()) {
            if (std::chrono::steady_clock::now() >= until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }

    // Kills the process if it still runs.
    void stop() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        status_ = 128 + SIGKILL;
    }

  private:
    void reap() {
        if (pid_ <= 0 || status_) return;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_)
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

    pid_t pid_ = -1;
    int64_t startedUs_ = 0;
    std::optional<int> status_;
};

// Xvfb on a display number of its own choosing, so that servers running side by side never meet.
class XvfbServer {
  public:
    // The root window's background: the server's own; black (-br), so that the first thing a
    // program paints stands out; or white (-wr), which shows wherever a window is left unpainted.
    enum class Root { Default, Black, White };

    explicit XvfbServer(const std::string& screen = "1280x1024x24", Root root = Root::Default) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            std::vector<const char*> args = {"Xvfb", "-displayfd",   fd.c_str(),  "-screen",
                                             "0",    screen.c_str(), "-nolisten", "tcp"};
            if (root == Root::Black) args.push_back("-br");
            if (root == Root::White) args.push_back("-wr");
            args.push_back(nullptr);
            ::execvp(args[0], const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0) {
            char c;
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace morvex::testing
