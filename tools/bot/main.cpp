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
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string what = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    uint32_t seed = 1;
    std::string dir;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        } else if (std::strcmp(argv[i], "--dir") == 0) {
            dir = argv[i + 1];
        } else {
            return usage();
        }
    }
    const bool madeDirectory = dir.empty();
    if (madeDirectory) dir = freshDirectory();
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<std::string> failures;
    if (what == "games") {
        morvex::bot::SoakSettings settings;
        settings.directory = dir;
        settings.games = static_cast<int>(count);
        settings.seed = seed;
        long done = 0;
        settings.progress = [&](const morvex::bot::GameReport& r) {
            if (++done % 50 == 0)
                std::printf("%ld games, %.0f s; last: %s, %d pieces, score %d\n", done, seconds(),
                            morvex::bot::describe(r.options).c_str(), r.pieces, r.score);
            std::fflush(stdout);
        };
        const morvex::bot::SoakFigures figures = morvex::bot::playGames(settings);
        std::printf("games: %s; %.0f s\n", morvex::bot::summary(figures).c_str(), seconds());
        failures = figures.failures;
    } else if (what == "storm") {
        const morvex::bot::StormFigures figures = morvex::bot::runKeyStorm(dir, count, seed);
        std::printf("storm: %s; %.0f s\n", morvex::bot::summary(figures).c_str(), seconds());
        failures = figures.failures;
    } else {
        return usage();
    }
    for (const std::string& f : failures) std::printf("FAILED: %s\n", f.c_str());
    if (madeDirectory) std::filesystem::remove_all(dir);
    return failures.empty() ? 0 : 1;
}
