// SPDX-License-Identifier: GPL-2.0-or-later
// The structural rules of the source tree, read from the includes of every file:
// - the game's layers only look down: platform < playfield < play, screens < app, and play and
//   screens do not include each other; the program object and its records (app/program.h,
//   app/records.h) are the one thing of app that every game layer above the platform may include;
//   the platform includes nothing of the game;
// - the hosts (src/hosts/window, headless, web, and what they share in src/hosts/shared) sit on top
//   of the game, and no game file includes a host; only the window host includes SDL, only the
//   web host emscripten; the shared folder includes no host of its own;
// - test support (src/testing, *_test_support.h) is for tests, tools and benchmarks alone;
// - a game source file has a header of its own name and includes it first.
// Tools and benchmarks may include anything but SDL and emscripten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace morvex {
namespace {

namespace fs = std::filesystem;

const fs::path kTop = MORVEX_SOURCE_DIR;

struct Include {
    std::string target;  // as written between the quotes or angle brackets
    bool angled = false;
    int line = 0;
};

std::vector<Include> includesOf(const fs::path& file) {
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, directive)) found.push_back({m[2], m[1] == "<", line});
    }
    return found;
}

// The part of the tree a file belongs to, by its path from the top: "platform", "playfield",
// "play", "screens", "app", "host:window", "host:headless", "host:web",
// "host:shared", "testing", "tools".
std::string partOf(const std::string& path) {
    for (const char* host : {"window", "headless", "web", "shared"})
        if (path.rfind(std::string("src/hosts/") + host + "/", 0) == 0)
            return std::string("host:") + host;
    for (const char* layer : {"platform", "playfield", "play", "screens", "app", "testing"})
        if (path.rfind(std::string("src/") + layer + "/", 0) == 0) return layer;
    return "tools";
}

bool isTest(const std::string& path) {
    return path.find("_test.cpp") != std::string::npos ||
           path.find("_test_support.h") != std::string::npos;
}

// May a file of part `from` include one of part `to`? (Both game layers.)
bool layerMayInclude(const std::string& from, const std::string& to, const std::string& target) {
    static const std::map<std::string, int> rank = {
        {"platform", 0}, {"playfield", 1}, {"play", 2}, {"screens", 2}, {"app", 3}};
    if (from == to) return true;
    if (from != "platform" && (target == "app/program.h" || target == "app/records.h")) return true;
    return rank.at(to) < rank.at(from);
}

// The rule a file's include breaks, or nothing.
std::optional<std::string> brokenRule(const std::string& path, const Include& inc) {
    const std::string from = partOf(path);
    const bool sdl = inc.target.rfind("SDL", 0) == 0;
    const bool web = inc.target.rfind("emscripten", 0) == 0;
    if (sdl && from != "host:window") return "only the window host includes SDL";
    if (web && from != "host:web") return "only the web host includes emscripten";
    if (inc.angled) return std::nullopt;
    const std::string to = partOf("src/" + inc.target);
    if (to == "tools") return std::nullopt;  // a header beside the file, in tools or bench
    const bool fromGame = from == "platform" || from == "playfield" || from == "play" ||
                          from == "screens" || from == "app";
    if (to == "testing" || inc.target.find("_test_support.h") != std::string::npos)
        return fromGame && !isTest(path) ? std::optional<std::string>("test support is for tests")
                                         : std::nullopt;
    if (from == "host:shared" && to.rfind("host:", 0) == 0 && to != "host:shared")
        return std::optional<std::string>("what the hosts share includes no host");
    if (!fromGame) return std::nullopt;  // hosts, tools and benchmarks see the whole game
    if (to.rfind("host:", 0) == 0)
        return isTest(path) && to == "host:headless"
                   ? std::nullopt
                   : std::optional<std::string>("the game includes no host");
    if (isTest(path)) return std::nullopt;
    if (!layerMayInclude(from, to, inc.target)) return from + " may not include " + to;
    return std::nullopt;
}

std::vector<std::string> sourcesUnder(const std::vector<std::string>& folders) {
    std::vector<std::string> paths;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(kTop / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                paths.push_back(fs::relative(entry.path(), kTop).generic_string());
        }
    return paths;
}

TEST(Layers, EveryIncludeKeepsTheRulesOfTheTree) {
    const std::vector<std::string> paths = sourcesUnder({"src", "tools", "bench"});
    ASSERT_GT(paths.size(), 100u);
    for (const std::string& path : paths)
        for (const Include& inc : includesOf(kTop / path))
            if (const auto rule = brokenRule(path, inc))
                ADD_FAILURE() << path << ":" << inc.line << " includes " << inc.target << ": "
                              << *rule;
}

TEST(Layers, EveryGameSourceIncludesItsOwnHeaderFirst) {
    for (const std::string& path : sourcesUnder({"src"})) {
        if (path.size() < 4 || path.substr(path.size() - 4) != ".cpp" || isTest(path)) continue;
        if (fs::path(path).filename() == "main.cpp") continue;
        const std::string header = path.substr(4, path.size() - 8) + ".h";
        const std::vector<Include> includes = includesOf(kTop / path);
        EXPECT_TRUE(fs::exists(kTop / "src" / header)) << path << " has no header " << header;
        EXPECT_TRUE(!includes.empty() && includes.front().target == header)
            << path << " does not include " << header << " first";
    }
}

// The rules themselves, on made-up includes: each must be able to fail.
TEST(Layers, TheRulesRefuseWhatTheyShould) {
    struct Case {
        const char* path;
        const char* target;
        bool angled;
        bool allowed;
    };
    const Case cases[] = {
        {"src/platform/pc_keyboard.cpp", "app/records.h", false, false},
        {"src/platform/pc_keyboard.cpp", "platform/key_codes.h", false, true},
        {"src/playfield/piece_catalogue.cpp", "screens/game_over.h", false, false},
        {"src/playfield/cells.cpp", "app/program.h", false, true},
        {"src/playfield/cells.cpp", "app/main_loop.h", false, false},
        {"src/play/turn_loop.cpp", "playfield/cells.h", false, true},
        {"src/play/turn_loop.cpp", "screens/options_screen.h", false, false},
        {"src/screens/spinners.cpp", "play/amoeba.h", false, false},
        {"src/app/main_loop.cpp", "screens/options_screen.h", false, true},
        {"src/app/main_loop.cpp", "hosts/headless/headless_host.h", false, false},
        {"src/play/amoeba_test.cpp", "hosts/headless/headless_host.h", false, true},
        {"src/play/amoeba.cpp", "testing/temp_dir.h", false, false},
        {"src/platform/screen_services.cpp", "SDL.h", true, false},
        {"src/hosts/window/sdl_video.cpp", "SDL.h", true, true},
        {"src/hosts/shared/program_timeline.cpp", "SDL.h", true, false},
        {"src/hosts/shared/key_repeat.cpp", "hosts/window/sdl_host.h", false, false},
        {"src/hosts/shared/key_repeat.cpp", "hosts/shared/desktop_settings.h", false, true},
        {"src/platform/pc_keyboard.cpp", "hosts/shared/key_repeat.h", false, false},
        {"src/hosts/headless/sim_runner.cpp", "app/main_loop.h", false, true},
        {"src/hosts/window/sdl_host.cpp", "emscripten.h", true, false},
        {"tools/bot/game_bot.cpp", "screens/high_score_file.h", false, true},
        {"bench/effects_bench.cpp", "SDL.h", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!brokenRule(c.path, {c.target, c.angled, 1}), c.allowed)
            << c.path << " -> " << c.target;
}

}  // namespace
}  // namespace morvex
