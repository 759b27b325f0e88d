// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's command line:
//
//   morvex_bench --game PATH --logged-game PATH --effects PATH --sim PATH --peer PATH
//                --report FILE [--notes FILE] [--save FILE] [--before FILE] [--command TEXT]
//                [--peer-label TEXT] [--from FILE] [--pictures DIR] [--runs N] [--rounds N]
//                [--game-env NAME=VALUE]... [--sdl-floor PATH] [--only PART[,PART...]]
//
// PART is startup, cpu, play, latency, fall, tones or headless (play: the options screen, a
// piece falling and their floors only, without the peer). --logged-game is the game built with
// MORVEX_BENCH_LOG (times of key events and presents on its standard error); --save writes the
// figures as "key value" lines, which --before reads back to set a run's figures beside those of
// an earlier one; --from writes the report of saved figures again without measuring, or with
// --only after measuring those parts again over them; --notes is appended to the report;
// --pictures is where the pictures that prove what the peer showed are kept; --game-env sets a
// variable for every run of the game (an SDL hint, for one), never for the peer; --sdl-floor is
// the least SDL program that paints a window (sdl_floor.cpp), started beside the games.
#pragma once
#include <map>
#include <string>

namespace morvex::bench {

struct Options {
    std::string game, loggedGame, effects, sim, peer, report, notes, save, before, command, only,
        pictures, sdlFloor;
    std::string peerLabel = "the peer";
    std::string self;  // this program, which also runs as the floors' processes
    std::string from;  // figures saved by an earlier run: report them without measuring
    std::map<std::string, std::string> gameEnv;
    int runs = 7;
    int rounds = 3;

    // Whether the part is to be measured: every part when --only names none.
    bool wants(const std::string& part) const;
};

// False when a program or the report is not named; flags it does not know are passed over.
bool parseOptions(int argc, char** argv, Options& options);
// The programs as full paths, since they run in directories of their own.
void resolvePrograms(Options& options);

}  // namespace morvex::bench
