// SPDX-License-Identifier: GPL-2.0-or-later
#include "bench_options.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace morvex::bench {

bool Options::wants(const std::string& part) const {
    // An empty list means no limit, so a run without --only measures each part asked about.
    if (only.empty()) return true;
    std::istringstream parts(only);
    // Whole names between commas are compared, so "startup,play" wants "play" but not "start";
    // spaces are not trimmed.
    for (std::string p; std::getline(parts, p, ',');)
        if (p == part) return true;
    return false;
}

namespace {

// --game-env NAME=VALUE; false when it has no "=".
bool addGameEnv(Options& options, const std::string& value) {
    const size_t eq = value.find('=');
    // An "=" in first place would leave the variable without a name, so it is refused like a
    // missing one.
    if (eq == std::string::npos || eq == 0) return false;
    // Only the first "=" splits: "A=b=c" sets A to "b=c", and "EMPTY=" stores an empty value. A
    // repeated name keeps its last value.
    options.gameEnv[value.substr(0, eq)] = value.substr(eq + 1);
    return true;
}

}  // namespace

bool parseOptions(int argc, char** argv, Options& options) {
    const std::map<std::string, std::string Options::*> texts = {
        {"--game", &Options::game},         {"--logged-game", &Options::loggedGame},
        {"--effects", &Options::effects},   {"--sim", &Options::sim},
        {"--peer", &Options::peer},         {"--report", &Options::report},
        {"--notes", &Options::notes},       {"--only", &Options::only},
        {"--pictures", &Options::pictures}, {"--peer-label", &Options::peerLabel},
        {"--from", &Options::from},         {"--save", &Options::save},
        {"--before", &Options::before},     {"--command", &Options::command},
        {"--sdl-floor", &Options::sdlFloor}};
    bool ok = true;
    // Arguments are read in pairs, so an unknown flag takes its value with it and a last flag
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (const auto text = texts.find(flag); text != texts.end())
            options.*(text->second) = value;
        else if (flag == "--runs")
            options.runs = std::atoi(value.c_str());
        else if (flag == "--rounds")
            options.rounds = std::atoi(value.c_str());
        else if (flag == "--game-env")
            ok = addGameEnv(options, value) && ok;
    }
    // One malformed --game-env fails the whole parse, even when later ones are good. The
    // --sdl-floor program may be left out.
    return ok && !options.game.empty() && !options.loggedGame.empty() && !options.effects.empty() &&
           !options.sim.empty() && !options.peer.empty() && !options.report.empty();
}

void resolvePrograms(Options& options) {
    for (std::string* path : {&options.game, &options.loggedGame, &options.effects, &options.sim,
                              &options.peer, &options.sdlFloor}) {
        if (path->empty()) continue;
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::canonical(*path, ec);
        // A path that cannot be resolved, such as a missing file, stays as given.
        if (!ec) *path = full.string();
    }
}

}  // namespace morvex::bench
