// SPDX-License-Identifier: GPL-2.0-or-later
// The game as a desktop program starts: its command line, its settings file and where it keeps
// its files. With no display the game makes its files and then stops with its graphics message,
// which is as far as these tests need it to go.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/read_file.h"
#include "tests/temp_dir.h"
#include "xvfb/xvfb_session.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::readFile;
using testing::TempDir;

#ifdef MORVEX_GAME_PATH
const char* const kGame = MORVEX_GAME_PATH;
#else
const char* const kGame = nullptr;
#endif

constexpr uid_t kNobody = 65534;

struct GameRun {
    std::optional<int> status;
    std::string output, errors;
};

// The game run with args in cwd, HOME at home and the variables of set, with no display; as
// the user asUser when that is given and the tests run as root.
GameRun runGame(const std::vector<std::string>& args, const std::string& cwd,
                const std::string& home, const std::map<std::string, std::string>& set = {},
                std::optional<uid_t> asUser = std::nullopt) {
    TempDir outputDir;
    std::string gamePath = kGame;
    if (::geteuid() != 0) asUser.reset();
    if (asUser) {
        // A copy that the user can reach, wherever the build lies.
        gamePath = outputDir.file("morvex");
        std::filesystem::copy_file(kGame, gamePath);
        for (const std::string& dir : {cwd, home, outputDir.path()})
            if (::chown(dir.c_str(), *asUser, *asUser) != 0) return {};
    }
    std::vector<std::string> argv = {gamePath};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> variables = set;
    variables["HOME"] = home;
    variables["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> unset = {"DISPLAY",       "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                      "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                      "XCOMPOSECACHE"};
    ChildProcess game(argv, cwd, variables, unset, outputDir.file("stdout"),
                      outputDir.file("stderr"), asUser);
    GameRun run;
    run.status = game.waitForExit(5s);
    run.output = readFile(outputDir.file("stdout"));
    run.errors = readFile(outputDir.file("stderr"));
    return run;
}

// Every file and directory under dir, as paths relative to it.
std::vector<std::string> everything(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        out.push_back(std::filesystem::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

class Launch : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(kGame, nullptr) << "the game is not built"; }
    TempDir cwd_, home_;
};

struct AnswerCase {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string outputStart;  // of the standard output
    std::string errorsStart;  // of the standard error
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class Answers : public Launch, public ::testing::WithParamInterface<AnswerCase> {};

// These answer at once: no file is made, read or changed, and no window opens (without a display
// the game would say "Graphics not initialised" and end with status 1). Run as an ordinary user,
// for whom the game would keep a compose cache in the home directory once it opened its window.
TEST_P(Answers, WithoutTouchingAnyFile) {
    const AnswerCase& c = GetParam();
    home_.write("marker", "");
    const GameRun run = runGame(c.args, cwd_.path(), home_.path(), {}, kNobody);
    EXPECT_EQ(run.status, std::optional<int>(c.status));
    EXPECT_EQ(run.output.rfind(c.outputStart, 0), 0u) << run.output;
    EXPECT_EQ(run.errors.rfind(c.errorsStart, 0), 0u) << run.errors;
    EXPECT_EQ(everything(cwd_.path()), std::vector<std::string>{});
    EXPECT_EQ(everything(home_.path()), std::vector<std::string>{"marker"});
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Answers,
    ::testing::Values(
        AnswerCase{"Help", {"--help"}, 0, "usage: morvex [--help]", ""},
        AnswerCase{"HelpWithTheOtherOptions", {"--data-dir", "--help"}, 0, "usage: morvex", ""},
        AnswerCase{"Version", {"--version"}, 0, "morvex 1.0.0\n", ""},
        AnswerCase{"UnknownOption",
                   {"--frobnicate"},
                   2,
                   "",
                   "morvex: unknown option '--frobnicate'\nusage: morvex [--help]"},
        AnswerCase{"BadValue",
                   {"--data-dir", "x", "--volume", "loud"},
                   2,
                   "",
                   "morvex: volume is a whole number"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Launch, UsageIsOneLine) {
    const GameRun run = runGame({"-x"}, cwd_.path(), home_.path());
    EXPECT_EQ(run.status, std::optional<int>(2));
    const size_t firstLineEnd = run.errors.find('\n');
    ASSERT_NE(firstLineEnd, std::string::npos);
    const std::string usage = run.errors.substr(firstLineEnd + 1);
    EXPECT_EQ(usage.rfind("usage: morvex", 0), 0u) << usage;
    EXPECT_EQ(usage.find('\n'), usage.size() - 1) << usage;
}

struct PlaceCase {
    std::string name;
    std::vector<std::string> args;  // "~" in an argument stands for the home directory
    std::map<std::string, std::string> set;
    std::string filesIn;  // "." for the current directory, else under the home directory
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class FilesLive : public Launch, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(FilesLive, WhereTheStartAsksForThem) {
    const PlaceCase& c = GetParam();
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (const size_t tilde = a.find('~'); tilde != std::string::npos)
            a.replace(tilde, 1, home_.path());
        args.push_back(a);
    }
    std::map<std::string, std::string> set;
    for (const auto& [name, value] : c.set) set[name] = home_.path() + value;
    const GameRun run = runGame(args, cwd_.path(), home_.path(), set);
    EXPECT_EQ(run.status, std::optional<int>(1));
    EXPECT_EQ(run.output.rfind("Graphics not initialised", 0), 0u) << run.output << run.errors;
    const std::string dir = c.filesIn == "." ? cwd_.path() : home_.path() + "/" + c.filesIn;
    EXPECT_EQ(readFile(dir + "/hiscores.mvx").size(), 330u) << dir;
    if (c.filesIn != ".") {
        EXPECT_EQ(everything(cwd_.path()), std::vector<std::string>{})
            << "the current directory is left alone";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launch, FilesLive,
    ::testing::Values(
        PlaceCase{"FromATerminalInTheCurrentDirectory", {}, {}, "."},
        PlaceCase{"FromTheMenuInTheStandardPlace", {"--data-dir"}, {}, ".local/share/morvex"},
        PlaceCase{"InXdgDataHome", {"--data-dir"}, {{"XDG_DATA_HOME", "/data"}}, "data/morvex"},
        PlaceCase{"InTheDirectoryNamed", {"--data-dir", "~/my/games"}, {}, "my/games"},
        PlaceCase{"InTheDirectoryNamedWithEquals", {"--data-dir=~/mine"}, {}, "mine"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Launch, ADirectoryThatCannotBeMadeStopsTheGameWithItsReason) {
    home_.write("file", "");
    const GameRun run =
        runGame({"--data-dir", home_.file("file/morvex")}, cwd_.path(), home_.path());
    EXPECT_EQ(run.status, std::optional<int>(1));
    EXPECT_NE(run.errors.find("no directory for the game's files"), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.output, "") << "the game did not start";
}

TEST_F(Launch, TheSettingsFileNamesABadLineByItsNumberAndGoesOn) {
    std::filesystem::create_directories(home_.file(".config/morvex"));
    home_.write(".config/morvex/morvex.conf", "# mine\nvolume = 50\nvolume = 500\nscale = fit\n");
    const GameRun run = runGame({}, cwd_.path(), home_.path());
    EXPECT_EQ(run.errors.find("morvex: " + home_.file(".config/morvex/morvex.conf") +
                              ":3: volume is a whole number from 0 to 100, not '500'"),
              0u)
        << run.errors;
    EXPECT_EQ(run.errors.find(":2:"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(":4:"), std::string::npos) << run.errors;
    // And the game went on to start.
    EXPECT_EQ(run.output.rfind("Graphics not initialised", 0), 0u) << run.output;
}

}  // namespace
}  // namespace morvex
