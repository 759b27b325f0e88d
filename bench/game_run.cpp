// SPDX-License-Identifier: GPL-2.0-or-later
#include "game_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace morvex::bench {

// Sets up, watches and drives a game on an X server. The caller lists the windows first, then
// starts the game and waits for one whose id is not in that list; this order tells the new window
// from the old. Keys are typed once the pointer is on it.
std::map<std::string, std::string> gameEnvironment(
    const XServer& server, const std::string& home,
    const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> env = {
        {"DISPLAY", server.display()}, {"HOME", home},          {"XDG_CACHE_HOME", ""},
        {"SDL_AUDIODRIVER", "dummy"},  {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    // Comes last, so that an extra value replaces a default of the same name.
    for (const auto& [name, value] : extra) env[name] = value;
    return env;
}

bool waitForWindow(XClient& x, const std::vector<ScreenWindow>& before, ScreenWindow& found,
                   int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        for (const ScreenWindow& w : x.windows()) {
            const bool old = std::any_of(before.begin(), before.end(),
                                         [&](const ScreenWindow& b) { return b.id == w.id; });
            if (!old) {
                found = w;
                return true;
            }
        }
        sleepMs(5);
    }
    return false;
}

bool waitForWindowUnderPointer(XClient& x, const std::vector<ScreenWindow>& before,
                               ScreenWindow& found) {
    if (!waitForWindow(x, before, found)) return false;
    x.pointTo(found.x + found.width / 2, found.y + found.height / 2);
    return true;
}

double firstPaintMs(XClient& x, const Process& process, int timeoutMs) {
    // The limit runs from this call, but the result counts from the process's start, so it can
    // exceed timeoutMs.
    const int64_t until = monotonicUs() + timeoutMs * 1000LL;
    while (monotonicUs() < until)
        for (const Damage& d : x.damages(100000))
            if (x.anyLit(d)) return (d.seenUs - process.startedUs()) / 1000.0;
    return NAN;
}

double cpuPercentOver(const Process& p, int seconds) {
    return cpuPercentsOver({&p}, seconds).front();
}

std::vector<double> cpuPercentsOver(const std::vector<const Process*>& processes, int seconds) {
    std::vector<double> before;
    for (const Process* p : processes) before.push_back(p->cpuSeconds());
    const int64_t t0 = monotonicUs();
    sleepMs(seconds * 1000);
    // Divides by the measured time, since a sleep can run over: 0.5 s of processor time in 2 s
    // gives 25.
    const double wallS = (monotonicUs() - t0) / 1e6;
    std::vector<double> percents;
    // before[i] belongs to processes[i], as both loops follow the list's order.
    for (size_t i = 0; i < processes.size(); ++i)
        percents.push_back(100.0 * (processes[i]->cpuSeconds() - before[i]) / wallS);
    return percents;
}

void tapKeys(XClient& x, const std::vector<const char*>& keys, int gapMs) {
    for (const char* key : keys) {
        x.tap(key);
        sleepMs(gapMs);
    }
}

bool xdotool(const XServer& server, const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + server.display() + " xdotool " + arguments + " >/dev/null 2>&1";
    // Zero means that the shell ran and the command succeeded; with the output discarded, this
    // result is the only sign of failure.
    return std::system(command.c_str()) == 0;
}

}  // namespace morvex::bench
