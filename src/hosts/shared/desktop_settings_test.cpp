// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file and the settings by name: what each line sets, and which lines are refused.
#include "hosts/shared/desktop_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvex {

void PrintTo(const DesktopSettings& s, std::ostream* os) {
    *os << "{fullscreen " << s.fullscreen << ", scale " << static_cast<int>(s.scale) << ", volume "
        << s.volumePercent << ", key-repeat " << static_cast<int>(s.keyRepeat) << "}";
}

namespace {

DesktopSettings with(void (*change)(DesktopSettings&)) {
    DesktopSettings s;
    change(s);
    return s;
}

struct FileCase {
    std::string name;
    std::string text;
    DesktopSettings expected;
    std::vector<int> badLines;
};
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, SetsWhatItsGoodLinesSayAndNamesTheBadOnes) {
    DesktopSettings settings;
    const std::vector<SettingsProblem> problems = applySettingsFile(settings, GetParam().text);
    EXPECT_EQ(settings, GetParam().expected);
    std::vector<int> lines;
    for (const SettingsProblem& p : problems) {
        lines.push_back(p.line);
        EXPECT_FALSE(p.message.empty());
    }
    EXPECT_EQ(lines, GetParam().badLines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsFile,
    ::testing::Values(
        FileCase{"EmptyKeepsTheOriginalsWays", "", DesktopSettings{}, {}},
        FileCase{"EverySetting",
                 "fullscreen = yes\nscale = integer\nvolume = 40\nkey-repeat = desktop\n",
                 {true, ScaleMode::Integer, 40, KeyRepeatMode::Desktop},
                 {}},
        FileCase{"CommentsBlanksSpacesAndCarriageReturns",
                 "# mine\n\n   volume=0  \r\n\t# key-repeat = off\nkey-repeat =off",
                 with([](DesktopSettings& s) {
                     s.volumePercent = 0;
                     s.keyRepeat = KeyRepeatMode::Off;
                 }),
                 {}},
        FileCase{"CommentsAtTheEndOfALine",
                 "fullscreen = yes   # yes or no\nscale = integer# crisp\n",
                 with([](DesktopSettings& s) {
                     s.fullscreen = true;
                     s.scale = ScaleMode::Integer;
                 }),
                 {}},
        FileCase{"TheLastOfTwoLinesCounts",
                 "volume = 10\nvolume = 100\n",
                 with([](DesktopSettings& s) { s.volumePercent = 100; }),
                 {}},
        FileCase{"BadLinesAreLeftOutTheRestCounts",
                 "volume = 101\nfullscreen\nloud = yes\nscale = integer\nvolume = -1\n"
                 "volume = 3x\nfullscreen = true\nkey-repeat = PC\nvolume =\n",
                 with([](DesktopSettings& s) { s.scale = ScaleMode::Integer; }),
                 {1, 2, 3, 5, 6, 7, 8, 9}},
        FileCase{"ABadValueKeepsTheEarlierOne",
                 "volume = 30\nvolume = loud\n",
                 with([](DesktopSettings& s) { s.volumePercent = 30; }),
                 {2}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
