// SPDX-License-Identifier: GPL-2.0-or-later
// What the rounds of processor time and memory share: the X server the games run on, the client
// that watches it, their directories and the samples taken so far; and the steps of a round.
#pragma once
#include <functional>
#include <string>

#include "bench_options.h"
#include "figures.h"
#include "game_run.h"
#include "scratch.h"
#include "x_floor.h"

namespace morvex::bench {

struct CpuRun {
    explicit CpuRun(const Options& o)
        : options(o),
          x(server.display()),
          gameDir(scratch.dir("game")),
          peerHome(scratch.dir("home")),
          effectsDir(scratch.dir("effects")) {}

    const Options& options;
    XServer server;
    // The options screen's floors run beside the game, each on a server of its own.
    XServer xFloorServer, sdlFloorServer;
    XClient x;
    ScratchDir scratch;
    const std::string gameDir, peerHome, effectsDir;
    Samples samples;

    void add(const std::string& key, double value) { samples[key].push_back(value); }
    // The game's environment on this run's server, with the hints asked for.
    std::map<std::string, std::string> gameEnv(const XServer& on, const std::string& home) const {
        return gameEnvironment(on, home, options.gameEnv);
    }
};

// How long the game's frames are recorded for the floor that shows them again.
constexpr int64_t kFloorRecordingUs = 4000000;

// The game started with these arguments and, once its window shows and the pointer has been on
// it for a second, measured; nothing when no window comes.
void withGame(CpuRun& run, const std::vector<std::string>& arguments,
              const std::function<void(Process&, const ScreenWindow&)>& measure);
// The options screen, then a game started with Enter and its first piece left to fall: their
// CPU and peak memory. The options screen's frames are recorded first, and its floors shown on
// servers of their own meanwhile are measured over the same seconds as the game, so that what
// else the machine does then weighs on the game and its floors alike.
void measureOptionsAndFall(CpuRun& run);
// What the floor that shows the script's frames costs, on the server the game used (x_floor.h);
// the game has gone.
double xFloorPercent(CpuRun& run, const XServer& server, const FloorScript& script);
// The options screen in full screen on a screen of 2560x2048, and its floor (window_sizes.cpp).
void measureLargeWindow(CpuRun& run);
// The options screen minimised by a window manager (window_sizes.cpp).
void measureMinimised(CpuRun& run);
// The peer's menu and its play, with the pictures that prove it played (peer_bench.cpp).
void measurePeer(CpuRun& run, bool keepPictures);

}  // namespace morvex::bench
