// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: what it asks for, where the files are to live and the settings it gives.
#include "hosts/shared/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvex {
namespace {

using Action = CommandLine::Action;
using Settings = std::vector<std::pair<std::string, std::string>>;

// One command line and what parseCommandLine should make of it. The rows below fill the fields by
// position, so a new field belongs at the end, with a default; a row can then stop at its last
// field that differs from the defaults.
struct LineCase {
    std::string name;
    std::vector<std::string> args;
    Action action;
    bool dataDirGiven = false;
    std::string dataDir{};
    Settings settings{};
    std::string recordFile{};
    std::string replayFile{};
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failure would print the bytes of the struct instead of the row's name.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLines : public ::testing::TestWithParam<LineCase> {};

// Runs once for each row of the table below.
TEST_P(CommandLines, AreReadAsThePlayerMeantThem) {
    const LineCase& c = GetParam();
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    // The text must be there exactly when the action is Mistake, so Help and Version are checked
    // for an empty one too.
    EXPECT_EQ(line.mistake.empty(), c.action != Action::Mistake) << line.mistake;
    // After a mistake the other fields hold whatever was read up to then, and the rows do not pin
    // that down: for "RecordAReplay" both file names are already set when the mistake is found.
    if (c.action == Action::Mistake) return;
    EXPECT_EQ(line.dataDirGiven, c.dataDirGiven);
    EXPECT_EQ(line.dataDir, c.dataDir);
    // Compares the order and the repeats as well as the values: "EverySettingInOrder" gives the
    // volume twice and expects both pairs, 0 before 100.
    EXPECT_EQ(line.settings, c.settings);
    EXPECT_EQ(line.recordFile, c.recordFile);
    EXPECT_EQ(line.replayFile, c.replayFile);
}

// The lambda at the end makes each row's name part of its test's name, so names must be unique and
// hold no spaces or punctuation. Rows that look alike differ in who takes the next word:
// "--data-dir" leaves "--fullscreen" alone because of its dash, while "--fullscreen" takes no
// value, so the "now" after it is judged as an argument and refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLines,
    ::testing::Values(
        LineCase{"NothingPlaysInTheCurrentDirectory", {}, Action::Play},
        LineCase{"Help", {"--help"}, Action::Help},
        LineCase{"Version", {"--version"}, Action::Version},
        LineCase{"HelpWinsOverWhatFollows", {"--help", "--nonsense"}, Action::Help},
        LineCase{"AMistakeBeforeHelpIsAMistake", {"--nonsense", "--help"}, Action::Mistake},
        LineCase{"DataDirAloneIsTheStandardPlace", {"--data-dir"}, Action::Play, true, ""},
        LineCase{"DataDirWithADirectory", {"--data-dir", "/srv/x"}, Action::Play, true, "/srv/x"},
        LineCase{"DataDirWithEquals", {"--data-dir=rel/x"}, Action::Play, true, "rel/x"},
        LineCase{"DataDirBeforeAnOption",
                 {"--data-dir", "--fullscreen"},
                 Action::Play,
                 true,
                 "",
                 {{"fullscreen", "yes"}}},
        LineCase{"EverySettingInOrder",
                 {"--scale", "integer", "--volume=0", "--key-repeat", "off", "--fullscreen",
                  "--volume", "100"},
                 Action::Play,
                 false,
                 "",
                 {{"scale", "integer"},
                  {"volume", "0"},
                  {"key-repeat", "off"},
                  {"fullscreen", "yes"},
                  {"volume", "100"}}},
        LineCase{
            "RecordToAFile", {"--record", "game.sim"}, Action::Play, false, "", {}, "game.sim"},
        LineCase{"RecordWithEquals", {"--record=-x.sim"}, Action::Play, false, "", {}, "-x.sim"},
        LineCase{"RecordWithoutAFile", {"--record"}, Action::Mistake},
        LineCase{"RecordWithAnEmptyName", {"--record="}, Action::Mistake},
        LineCase{"ReplayAFile",
                 {"--replay", "game.sim", "--data-dir", "d"},
                 Action::Play,
                 true,
                 "d",
                 {},
                 "",
                 "game.sim"},
        LineCase{"ReplayWithoutAFile", {"--replay"}, Action::Mistake},
        LineCase{"ReplayWithAnEmptyName", {"--replay="}, Action::Mistake},
        LineCase{"RecordAReplay", {"--replay", "a.sim", "--record", "b.sim"}, Action::Mistake},
        LineCase{"UnknownOption", {"--frobnicate"}, Action::Mistake},
        LineCase{"ShortOption", {"-h"}, Action::Mistake},
        LineCase{"APlainWord", {"hiscores.mvx"}, Action::Mistake},
        LineCase{"AWordAfterAnOption", {"--fullscreen", "now"}, Action::Mistake},
        LineCase{"MissingValue", {"--volume"}, Action::Mistake},
        LineCase{"VolumeOutOfRange", {"--volume", "101"}, Action::Mistake},
        LineCase{"BadScale", {"--scale=double"}, Action::Mistake},
        LineCase{"BadRepeat", {"--key-repeat", "fast"}, Action::Mistake},
        LineCase{"FullscreenWithAValue", {"--fullscreen=no"}, Action::Mistake},
        LineCase{"EmptyDataDirWithEquals", {"--data-dir="}, Action::Mistake}),
    [](const auto& info) { return info.param.name; });

// What a mistake says, with what the player typed shown without its control bytes.
TEST(CommandLineMistakes, SayWhatWasWrongInPrintableText) {
    // The literal "\x9b" "31m" is split because a hex escape swallows all the hex digits that
    // follow, and 3 and 1 would join it. In the last case the argument has 102 characters and 60
    // are shown: the two dashes and 58 of the x's, then "...".
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--\x1b]0;x\x07"}, "unknown option '--\\x1b]0;x\\x07'"},
        {{"\x1b[2J"}, "unexpected argument '\\x1b[2J'"},
        {{"--scale", "\x9b" "31m"}, "scale is fit or integer, not '\\x9b31m'"},
        {{"--fullscreen=no"}, "--fullscreen takes no value"},
        {{"--volume"}, "--volume needs a value"},
        {{"--record="}, "--record is given no value"},
        {{"--data-dir="}, "--data-dir= names no DIR"},
        {{"--" + std::string(100, 'x')}, "unknown option '--" + std::string(58, 'x') + "...'"},
    };
    for (const auto& [args, mistake] : cases) {
        const CommandLine line = parseCommandLine(args);
        // The expected text is added to the failure message to tell which case of the loop it was.
        EXPECT_EQ(line.action, Action::Mistake) << mistake;
        EXPECT_EQ(line.mistake, mistake);
    }
}

TEST(CommandLineTexts, UsageIsOneLineAndHelpNamesEveryOption) {
    const std::string usage = usageLine();
    // The first newline must also be the last character, which rules out a second line.
    EXPECT_EQ(usage.find('\n'), usage.size() - 1);
    const std::string help = helpText();
    // rfind from position 0 finds a match at the very start or none, so this asks that the help
    // begin with the usage line.
    EXPECT_EQ(help.rfind(usage, 0), 0u);
    // This list is written by hand and not taken from desktopOptions(), so a new option is covered
    // once it is added here.
    for (const char* option : {"--help", "--version", "--data-dir", "--fullscreen", "--scale",
                               "--volume", "--key-repeat", "--record", "--replay", "morvex.conf"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace morvex
