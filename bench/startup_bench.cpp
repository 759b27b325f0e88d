// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: process start to the first painted frame, watched on the whole screen, for four
// programs in turn: the game in a home it has started in before (the warm start), the benchmark
// build of it (whose log gives its first present too), the peer, and the game's first start, in
// a home of its own each time; and, when given, the least SDL program that paints a window of the
// game's size (sdl_floor.cpp), the floor under the game's start-up.
#include <cmath>
#include <cstdio>

#include "game_log.h"
#include "game_run.h"
#include "parts.h"
#include "scratch.h"

namespace morvex::bench {

namespace {

enum Program { Warm, Logged, Peer, First, SdlFloor, kPrograms };

struct StartUpSamples {
    std::vector<double> warm, logged, loggedPaint, peer, first, sdlFloor;
};

// The time of the first present in the benchmark build's log, from the process's start.
double firstPresentMs(const std::string& log, const Process& p) {
    for (const LogLine& line : readLog(log))
        if (line.kind == LogLine::Present) return (line.us - p.startedUs()) / 1000.0;
    return NAN;
}

// Starts the program, waits for its first painted frame and ends it; the figures go into s.
void startOnce(const Options& options, const XServer& server, XClient& x, const ScratchDir& scratch,
               Program which, const std::string& home, StartUpSamples* s) {
    x.forgetDamages();
    const std::string& program = which == Peer       ? options.peer
                                 : which == Logged   ? options.loggedGame
                                 : which == SdlFloor ? options.sdlFloor
                                                     : options.game;
    const auto env = gameEnvironment(server, home,
                                     which == Peer ? decltype(options.gameEnv){} : options.gameEnv);
    Process p({program}, home, env, scratch.file("out"), scratch.file("err"));
    const double paint = firstPaintMs(x, p);
    sleepMs(200);
    p.stop();
    sleepMs(300);
    if (!s) return;
    if (which == Warm) s->warm.push_back(paint);
    if (which == Peer) s->peer.push_back(paint);
    if (which == First) s->first.push_back(paint);
    if (which == SdlFloor) s->sdlFloor.push_back(paint);
    if (which == Logged) {
        s->loggedPaint.push_back(paint);
        s->logged.push_back(firstPresentMs(scratch.file("err"), p));
    }
}

}  // namespace

void measureStartUp(const Options& options, Figures& figures) {
    std::printf("start-up: %d runs of each, after one to warm up\n", options.runs);
    XServer server;
    XClient x(server.display());
    if (!x.ready()) {
        std::fprintf(stderr, "no X server for the start-up runs\n");
        return;
    }
    ScratchDir scratch;
    const std::string gameDir = scratch.dir("game"), peerHome = scratch.dir("home");
    StartUpSamples s;
    for (int run = 0; run <= options.runs; ++run) {
        // Each run starts the four in another order, so that none always follows the same one.
        for (int turn = 0; turn < kPrograms; ++turn) {
            const auto which = static_cast<Program>((run + turn) % kPrograms);
            if (which == SdlFloor && options.sdlFloor.empty()) continue;
            const std::string home = which == Peer    ? peerHome
                                     : which == First ? scratch.dir("first" + std::to_string(run))
                                                      : gameDir;
            startOnce(options, server, x, scratch, which, home, run == 0 ? nullptr : &s);
        }
    }
    putSpread(figures, "startup.game.ms", s.warm);
    putSpread(figures, "startup.first.ms", s.first);
    putSpread(figures, "startup.logged.present.ms", s.logged);
    putSpread(figures, "startup.logged.paint.ms", s.loggedPaint);
    putSpread(figures, "startup.peer.ms", s.peer);
    putSpread(figures, "startup.sdlfloor.ms", s.sdlFloor);
}

}  // namespace morvex::bench
