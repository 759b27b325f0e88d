// SPDX-License-Identifier: GPL-2.0-or-later
// Running a game under the benchmark's X server: its environment, waiting for its window, its
// first painted frame, its processor time over a stretch, and keys typed to it.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bench_process.h"
#include "x_client.h"

namespace morvex::bench {

// The environment of a game on the server, in that home: no sound device, no Wayland, the
// player's own caches; extra (the game's hints) on top.
std::map<std::string, std::string> gameEnvironment(
    const XServer& server, const std::string& home,
    const std::map<std::string, std::string>& extra = {});

// Waits for a window that was not among before to be mapped; false after timeoutMs.
bool waitForWindow(XClient& x, const std::vector<ScreenWindow>& before, ScreenWindow& found,
                   int timeoutMs = 10000);
// waitForWindow, then the pointer on the window's middle: without a window manager the keyboard
// goes to the window under the pointer.
bool waitForWindowUnderPointer(XClient& x, const std::vector<ScreenWindow>& before,
                               ScreenWindow& found);
// Process start to the first change of the screen that is not black; NaN after timeoutMs.
double firstPaintMs(XClient& x, const Process& process, int timeoutMs = 10000);
// The process's processor time over the next seconds of wall time, as a percentage of one core.
double cpuPercentOver(const Process& p, int seconds);
// The same for several processes over the same seconds, in their order.
std::vector<double> cpuPercentsOver(const std::vector<const Process*>& processes, int seconds);
// Taps the keys one after the other, gapMs apart.
void tapKeys(XClient& x, const std::vector<const char*>& keys, int gapMs);
// Runs xdotool on the server's display; true when it succeeds.
bool xdotool(const XServer& server, const std::string& arguments);

}  // namespace morvex::bench
