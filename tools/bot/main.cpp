// SPDX-License-Identifier: GPL-2.0-or-later
// morvex-bot: the soak runs. "morvex-bot games N" plays N checked games through the options
// screen; "morvex-bot storm N" sends N random keys across every screen. Both take --seed S and
// --dir DIR (an empty directory is made when none is given) and end with status 0 when every
// check held.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/shared/sim_script.h"
#include "key_storm.h"
#include "soak.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: morvex-bot games N | storm N [--seed S] [--dir DIR]\n");
    return 2;
}

std::string freshDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvex-bot-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

struct Command {
    std::string what;  // "games" or "storm"
    long count = 0;
    uint32_t seed = 1;
    std::string dir;
};

// False on a flag it does not know, or a seed out of range.
bool parseCommand(int argc, char** argv, Command& command) {
    command.what = argv[1];
    command.count = std::strtol(argv[2], nullptr, 10);
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            // As every program of the game takes a seed: 0 to 4294967295, in decimal.
            const std::optional<uint32_t> seed = morvex::parseSeed(argv[i + 1]);
            if (!seed) return false;
            command.seed = *seed;
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            command.dir = argv[i + 1];
        } else {
            return false;
        }
    }
    return true;
}

// Wall-clock seconds since the run began, for the progress lines.
class Stopwatch {
  public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::vector<std::string> playGames(const Command& command, const Stopwatch& clock) {
    morvex::bot::SoakSettings settings;
    settings.directory = command.dir;
    settings.games = static_cast<int>(command.count);
    settings.seed = command.seed;
    long done = 0;
    settings.progress = [&](const morvex::bot::GameReport& r) {
        if (++done % 50 == 0)
            std::printf("%ld games, %.0f s; last: %s, %d pieces, score %d\n", done, clock.seconds(),
                        morvex::bot::describe(r.options).c_str(), r.pieces, r.score);
        std::fflush(stdout);
    };
    const morvex::bot::SoakFigures figures = morvex::bot::playGames(settings);
    std::printf("games: %s; %.0f s\n", morvex::bot::summary(figures).c_str(), clock.seconds());
    return figures.failures;
}

std::vector<std::string> runStorm(const Command& command, const Stopwatch& clock) {
    const morvex::bot::StormFigures figures =
        morvex::bot::runKeyStorm(command.dir, command.count, command.seed);
    std::printf("storm: %s; %.0f s\n", morvex::bot::summary(figures).c_str(), clock.seconds());
    return figures.failures;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    if (argc < 3 || !parseCommand(argc, argv, command)) return usage();
    if (command.what != "games" && command.what != "storm") return usage();
    const bool madeDirectory = command.dir.empty();
    if (madeDirectory) command.dir = freshDirectory();
    const Stopwatch clock;
    const std::vector<std::string> failures =
        command.what == "games" ? playGames(command, clock) : runStorm(command, clock);
    for (const std::string& f : failures) std::printf("FAILED: %s\n", f.c_str());
    if (madeDirectory) std::filesystem::remove_all(command.dir);
    return failures.empty() ? 0 : 1;
}
