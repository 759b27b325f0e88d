// The benchmark's processes: starting a program with its own directory, environment and output
// files, and reading its processor time and peak memory from /proc.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace morvex::bench {

// CLOCK_MONOTONIC in microseconds, the clock of the game's benchmark log.
inline int64_t monotonicUs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The user the benchmark's programs run as: run by root, it starts them as nobody, the ordinary
// user a player is (libX11, for one, keeps no caches for root); otherwise as itself.
inline std::optional<uid_t> playerUid() {
    if (::geteuid() != 0) return std::nullopt;
    return 65534;
}

class Process {
  public:
    // Starts argv in directory with the variables of set added (an empty value removes one);
    // standard output and standard error go to the two files.
    Process(const std::vector<std::string>& argv, const std::string& directory,
            const std::map<std::string, std::string>& set, const std::string& stdoutFile,
            const std::string& stderrFile) {
        startedUs_ = monotonicUs();
        pid_ = ::fork();
        if (pid_ != 0) return;
        if (const std::optional<uid_t> uid = playerUid())
            if (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)
                ::_exit(125);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : set) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // When fork was called: the start of the process as far as anyone can see it.
    int64_t startedUs() const { return startedUs_; }

    bool running() {
        if (pid_ <= 0 || done_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) done_ = true;
        return !done_;
    }
    // Waits up to timeoutMs for the process to end by itself.
    bool waitForExit(int timeoutMs) {
        for (int waited = 0; running(); waited += 10) {
            if (waited >= timeoutMs) return false;
            sleepMs(10);
        }
        return true;
    }
    void stop() {
        if (!running()) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        done_ = true;
    }

    // User and system time so far, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The fields after the command name, which is in parentheses and may hold spaces.
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoll(field);
            if (i == 15) {
                stime = std::stoll(field);
                break;
            }
        }
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // The peak resident size so far (VmHWM), in kB.
    long peakResidentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

  private:
    pid_t pid_ = -1;
    int64_t startedUs_ = 0;
    bool done_ = false;
};

}  // namespace morvex::bench
