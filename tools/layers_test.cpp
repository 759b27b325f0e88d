// SPDX-License-Identifier: GPL-2.0-or-later
// The structural rules of the source tree, read from the includes of every file and followed
// through the headers it includes, so that a file breaks a rule through any chain of includes:
// - the game's layers only look down: platform < playfield < play, screens < app, and play and
//   screens do not include each other; each layer sees the program object through its own part
//   of it (playfield/playfield_records.h, play/play_records.h, screens/screen_records.h);
//   the platform includes nothing of the game;
// - the hosts (src/hosts/window, headless, web, and what they share in src/hosts/shared) sit on top
//   of the game, and no game file includes a host; only the window host (and the benchmark's
//   least SDL program) includes SDL, only the web host emscripten; the shared folder includes no
//   host of its own;
// - test support (src/tests) is for tests, tools and benchmarks alone; a game
//   test may use the headless host, and with it whatever the headless host uses;
// - a game source file has a header of its own name and includes it first.
// Tools and benchmarks may include anything but SDL and emscripten.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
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
// "host:shared", "tests", "tools".
std::string partOf(const std::string& path) {
    for (const char* host : {"window", "headless", "web", "shared"})
        if (path.rfind(std::string("src/hosts/") + host + "/", 0) == 0)
            return std::string("host:") + host;
    for (const char* layer : {"platform", "playfield", "play", "screens", "app", "tests"})
        if (path.rfind(std::string("src/") + layer + "/", 0) == 0) return layer;
    return "tools";
}

bool isTest(const std::string& path) {
    return path.find("_test.cpp") != std::string::npos || path.rfind("src/tests/", 0) == 0;
}

// May a file of part `from` include one of part `to`? (Both game layers.)
bool layerMayInclude(const std::string& from, const std::string& to) {
    static const std::map<std::string, int> rank = {
        {"platform", 0}, {"playfield", 1}, {"play", 2}, {"screens", 2}, {"app", 3}};
    if (from == to) return true;
    return rank.at(to) < rank.at(from);
}

// A game test may use the headless host, and so whatever the headless host is made of.
bool testMayUseHost(const std::string& path, const std::string& to) {
    return isTest(path) && (to == "host:headless" || to == "host:shared");
}

// A host that path uses whole: what that host's files include is judged in those files, since
// a benchmark may drive the window host, and a game test the headless one.
bool usesHostWhole(const std::string& path, const std::string& to) {
    return testMayUseHost(path, to) || (partOf(path) == "tools" && to.rfind("host:", 0) == 0);
}

// The rule a file's include breaks, or nothing.
const std::string kSdlFloor = "bench/sdl_floor.cpp";

std::optional<std::string> brokenRule(const std::string& path, const Include& inc) {
    const std::string from = partOf(path);
    const bool sdl = inc.target.rfind("SDL", 0) == 0;
    const bool web = inc.target.rfind("emscripten", 0) == 0;
    // The benchmark's floor under the start-up is the least program that shows a window through
    // SDL, beside the game: SDL is what it measures.
    if (sdl && from != "host:window" && path != kSdlFloor)
        return "only the window host includes SDL";
    if (web && from != "host:web") return "only the web host includes emscripten";
    if (inc.angled) return std::nullopt;
    const std::string to = partOf("src/" + inc.target);
    if (to == "tools") return std::nullopt;  // a header beside the file, in tools or bench
    const bool fromGame = from == "platform" || from == "playfield" || from == "play" ||
                          from == "screens" || from == "app";
    if (to == "tests")
        return fromGame && !isTest(path) ? std::optional<std::string>("test support is for tests")
                                         : std::nullopt;
    if (from == "host:shared" && to.rfind("host:", 0) == 0 && to != "host:shared")
        return std::optional<std::string>("what the hosts share includes no host");
    if (!fromGame) return std::nullopt;  // hosts, tools and benchmarks see the whole game
    if (to.rfind("host:", 0) == 0)
        return testMayUseHost(path, to) ? std::nullopt
                                        : std::optional<std::string>("the game includes no host");
    if (isTest(path)) return std::nullopt;
    if (!layerMayInclude(from, to)) return from + " may not include " + to;
    return std::nullopt;
}

// Every file's includes, by its path from the top.
using IncludeGraph = std::map<std::string, std::vector<Include>>;

// The file of the graph that a quoted include of `from` names: "dir/x.h" from src/, else beside
// the including file, else from tools/ (the tools' include folder); empty for any other (a system
// or a generated header).
std::string resolve(const IncludeGraph& graph, const std::string& from, const Include& inc) {
    if (inc.angled) return "";
    const fs::path beside = (fs::path(from).parent_path() / inc.target).lexically_normal();
    for (const std::string& file :
         {"src/" + inc.target, beside.generic_string(), "tools/" + inc.target})
        if (graph.count(file) != 0) return file;
    return "";
}

struct Break {
    std::string chain;  // how path reaches the include, one step after another
    std::string rule;
};

// Every include that path reaches, itself or through the headers it includes, that breaks a rule
// for path. A header reached twice is followed once.
std::vector<Break> brokenRules(const std::string& path, const IncludeGraph& graph) {
    std::vector<Break> found;
    std::set<std::string> seen{path};
    const std::function<void(const std::string&, const std::string&)> follow =
        [&](const std::string& file, const std::string& chain) {
            const auto it = graph.find(file);
            if (it == graph.end()) return;
            for (const Include& inc : it->second) {
                const std::string step = (chain.empty() ? path + ":" : chain + ", which at line ") +
                                         std::to_string(inc.line) + " includes " + inc.target;
                if (const auto rule = brokenRule(path, inc)) found.push_back({step, *rule});
                const std::string next = resolve(graph, file, inc);
                if (next.empty() || usesHostWhole(path, partOf(next))) continue;
                if (seen.insert(next).second) follow(next, step);
            }
        };
    follow(path, "");
    return found;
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
    IncludeGraph graph;
    for (const std::string& path : paths) graph[path] = includesOf(kTop / path);
    for (const std::string& path : paths)
        for (const Break& broken : brokenRules(path, graph))
            ADD_FAILURE() << broken.chain << ": " << broken.rule;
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

// The rules themselves, on made-up chains of includes: each must be able to fail. A chain is the
// file's include, then that header's include, and so on; "<...>" is an angled include.
TEST(Layers, TheRulesRefuseWhatTheyShould) {
    struct Case {
        const char* path;
        std::vector<std::string> chain;
        bool allowed;
    };
    const Case cases[] = {
        {"src/platform/pc_keyboard.cpp", {"playfield/game_records.h"}, false},
        {"src/platform/pc_keyboard.cpp", {"platform/key_codes.h"}, true},
        {"src/playfield/piece_catalogue.cpp", {"screens/game_over.h"}, false},
        {"src/playfield/cells.cpp", {"app/program.h"}, false},
        {"src/playfield/cells.cpp", {"app/main_loop.h"}, false},
        {"src/playfield/cells.cpp",
         {"playfield/playfield_records.h", "playfield/game_records.h"},
         true},
        {"src/playfield/cells.cpp", {"playfield/playfield_records.h", "play/amoeba.h"}, false},
        {"src/playfield/cells.cpp",
         {"playfield/cells.h", "playfield/playfield_records.h", "screens/options_screen.h"},
         false},
        {"src/playfield/game_screen.h", {"platform/screen_services.h", "app/program.h"}, false},
        {"src/platform/screen_services.cpp",
         {"platform/screen_services.h", "platform/text_drawing.h", "playfield/cell_geometry.h"},
         false},
        {"src/play/turn_loop.cpp", {"playfield/cells.h"}, true},
        {"src/play/turn_loop.cpp", {"play/play_records.h", "playfield/playfield_records.h"}, true},
        {"src/play/turn_loop.cpp", {"screens/options_screen.h"}, false},
        {"src/play/turn_loop.cpp", {"play/play_records.h", "screens/screen_records.h"}, false},
        {"src/play/turn_loop.cpp", {"app/program.h"}, false},
        {"src/screens/spinners.cpp", {"play/amoeba.h"}, false},
        {"src/screens/spinners.cpp", {"screens/spinners.h", "screens/x.h", "play/amoeba.h"}, false},
        {"src/screens/spinners.cpp", {"screens/screen_records.h", "app/records.h"}, false},
        {"src/app/main_loop.cpp", {"screens/options_screen.h"}, true},
        {"src/app/main_loop.cpp", {"app/program.h", "play/play_records.h", "play/amoeba.h"}, true},
        {"src/app/main_loop.cpp", {"hosts/headless/headless_host.h"}, false},
        {"src/app/main_loop.cpp", {"app/program.h", "hosts/shared/key_repeat.h"}, false},
        {"src/play/amoeba_test.cpp", {"hosts/headless/headless_host.h"}, true},
        {"src/play/amoeba_test.cpp", {"hosts/headless/headless_host.h", "hosts/shared/x.h"}, true},
        {"src/play/amoeba_test.cpp", {"hosts/window/sdl_host.h"}, false},
        {"src/play/amoeba_test.cpp", {"tests/play_test_support.h", "hosts/web/web_host.h"}, false},
        {"src/play/amoeba.cpp", {"tests/temp_dir.h"}, false},
        {"src/play/amoeba.cpp", {"play/amoeba.h", "tests/play_test_support.h"}, false},
        {"src/platform/screen_services.cpp", {"<SDL.h>"}, false},
        {"src/platform/screen_services.cpp", {"platform/host.h", "<SDL.h>"}, false},
        {"src/hosts/window/sdl_video.cpp", {"<SDL.h>"}, true},
        {"src/hosts/shared/program_timeline.cpp", {"<SDL.h>"}, false},
        {"src/hosts/shared/program_timeline.cpp", {"hosts/shared/x.h", "<SDL.h>"}, false},
        {"src/hosts/shared/key_repeat.cpp", {"hosts/window/sdl_host.h"}, false},
        {"src/hosts/shared/key_repeat.cpp", {"app/main_loop.h", "hosts/headless/x.h"}, false},
        {"src/hosts/shared/key_repeat.cpp", {"hosts/shared/desktop_settings.h"}, true},
        {"src/platform/pc_keyboard.cpp", {"hosts/shared/key_repeat.h"}, false},
        {"src/hosts/headless/sim_runner.cpp", {"app/main_loop.h"}, true},
        {"src/hosts/window/sdl_host.cpp", {"<emscripten.h>"}, false},
        {"src/hosts/web/web_host.cpp", {"hosts/web/web_host.h", "<emscripten.h>"}, true},
        {"tools/bot/game_bot.cpp", {"screens/high_score_file.h"}, true},
        {"tools/bot/game_bot.cpp", {"bot/game_bot.h", "<SDL.h>"}, false},
        {"bench/effects_bench.cpp", {"hosts/window/sdl_host.h", "<SDL.h>"}, true},
        {"src/hosts/headless/sim_runner.cpp", {"hosts/window/sdl_host.h", "<SDL.h>"}, false},
        {"bench/effects_bench.cpp", {"<SDL.h>"}, false},
        {"bench/sdl_floor.cpp", {"<SDL.h>"}, true},
        {"bench/x_floor.cpp", {"<SDL.h>"}, false},
    };
    for (const Case& c : cases) {
        // The graph of the chain: the file includes the first header, which includes the next.
        IncludeGraph graph;
        std::string file = c.path;
        for (const std::string& step : c.chain) {
            const bool angled = step.front() == '<';
            const Include inc{angled ? step.substr(1, step.size() - 2) : step, angled, 1};
            graph[file] = {inc};
            file = "src/" + inc.target;
        }
        std::string chain;
        for (const std::string& step : c.chain) chain += " -> " + step;
        EXPECT_EQ(brokenRules(c.path, graph).empty(), c.allowed) << c.path << chain;
    }
}

}  // namespace
}  // namespace morvex
