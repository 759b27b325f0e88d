// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's processes: a program started as the player with its own directory, environment
// and output files, and its processor time and peak memory read from /proc.
#pragma once
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "xvfb/xvfb_session.h"

namespace morvex::bench {

using testing::monotonicUs;

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The user the benchmark's programs run as: run by root, it starts them as nobody, the ordinary
// user a player is (libX11, for one, keeps no caches for root); otherwise as itself.
inline std::optional<uid_t> playerUid() {
    if (::geteuid() != 0) return std::nullopt;
    return 65534;
}

class Process : public testing::ChildProcess {
  public:
    // Starts argv in directory, as the player, with the variables of set added (an empty value
    // removes one); standard output and standard error go to the two files.
    Process(const std::vector<std::string>& argv, const std::string& directory,
            const std::map<std::string, std::string>& set, const std::string& stdoutFile,
            const std::string& stderrFile)
        : ChildProcess(argv, directory, valuesOf(set), emptiesOf(set), stdoutFile, stderrFile,
                       playerUid()) {}

    // Waits up to timeoutMs for the process to end by itself.
    bool waitForExit(int timeoutMs) {
        return ChildProcess::waitForExit(std::chrono::milliseconds(timeoutMs)).has_value();
    }

    // The processor time of all its threads so far, those that have ended too, in seconds: its
    // CPU-time clock, to the nanosecond. Where that cannot be read, user plus system time from
    // /proc, which the kernel gives in ticks of 10 ms.
    double cpuSeconds() const {
        clockid_t clock;
        timespec t{};
        if (::clock_getcpuclockid(pid(), &clock) == 0 && ::clock_gettime(clock, &t) == 0)
            return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
        return tickSeconds();
    }
    // The peak resident size so far (VmHWM), in kB.
    long peakResidentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid()) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
        return -1;
    }

  private:
    // User and system time so far, in seconds.
    double tickSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid()) + "/stat");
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
    static std::map<std::string, std::string> valuesOf(
        const std::map<std::string, std::string>& set) {
        std::map<std::string, std::string> values;
        for (const auto& [name, value] : set)
            if (!value.empty()) values[name] = value;
        return values;
    }
    static std::vector<std::string> emptiesOf(const std::map<std::string, std::string>& set) {
        std::vector<std::string> names;
        for (const auto& [name, value] : set)
            if (value.empty()) names.push_back(name);
        return names;
    }
};

}  // namespace morvex::bench
