// SPDX-License-Identifier: GPL-2.0-or-later
// The table of options: every value of every setting reads back as itself, the help says what
// the table says of each option, and its figures are the program's own.
#include "hosts/shared/option_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/shared/command_line.h"
#include "hosts/shared/key_repeat.h"

namespace morvex {
namespace {

// text with every run of spaces and line breaks made one space.
std::string words(const std::string& text) {
    // Reading by words drops the spaces at both ends as well, so wrapped and indented help
    // compares equal to the same sentences on one line.
    std::istringstream in(text);
    std::string out;
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

// Goes the whole way round for each row: value to text, text through applySetting, and back
// through the row's getter. An empty result from applySetting means that the text was taken.
TEST(OptionTable, EveryValueOfEverySettingIsSetByItsText) {
    for (const OptionSpec& option : desktopOptions()) {
        if (option.role != OptionRole::Setting) continue;
        const SettingValues& values = option.setting;
        std::vector<int> all;
        for (size_t i = 0; i < values.wordCount(); ++i) all.push_back(static_cast<int>(i));
        // A number setting is tried at both ends of its range and one above the lower end; for the
        // volume that is 0, 1 and 100, tried in nine pairs.
        if (all.empty()) all = {values.minimum, values.minimum + 1, values.maximum};
        for (const int value : all) {
            // Each value from each other one, so that no value passes for being the default.
            for (const int from : all) {
                DesktopSettings settings;
                values.set(settings, from);
                const std::string text = settingValueText(option, value);
                EXPECT_EQ(applySetting(settings, option.name, text), "") << text;
                EXPECT_EQ(values.get(settings), value) << option.name << " = " << text;
            }
        }
    }
}

// The round trip above would still pass if a row read and wrote the wrong field. Comparing the
// whole struct ties each name to its field; the values are given by position, so they follow the
// order of the fields.
TEST(OptionTable, SettingsSetWhatTheirNamesSay) {
    DesktopSettings settings;
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"fullscreen", "yes"}, {"scale", "integer"}, {"volume", "64"}, {"key-repeat", "off"}})
        EXPECT_EQ(applySetting(settings, name, value), "") << name;
    EXPECT_EQ(settings, (DesktopSettings{true, ScaleMode::Integer, 64, KeyRepeatMode::Off}));
}

struct DefaultCase {
    std::string option;
    std::string sentence;
};

TEST(OptionTable, TheHelpGivesEachSettingsDefault) {
    for (const DefaultCase& c : std::vector<DefaultCase>{{"scale", "The default is fit."},
                                                         {"volume", "The default is 18."},
                                                         {"key-repeat", "The default is pc."}}) {
        const OptionSpec* option = findOption(c.option);
        ASSERT_NE(option, nullptr) << c.option;
        const std::string help = optionHelp(*option);
        // Compares only the tail, since the default has to be the last sentence of the help.
        EXPECT_EQ(help.substr(help.size() - c.sentence.size()), c.sentence) << c.option;
    }
}

// Builds the phrase from the constants and looks for it in the help: 500000 / 1000 gives 500, and
// 1e6 / 91743 rounds to 10.9. A change to either constant that alters these figures fails here
// until the table's text follows.
TEST(OptionTable, TheKeyRepeatsFiguresAreTheProgramsOwn) {
    const OptionSpec* option = findOption("key-repeat");
    ASSERT_NE(option, nullptr);
    char figures[80];
    std::snprintf(figures, sizeof figures, "%lld ms after the press and then %.1f times a second",
                  static_cast<long long>(kTypematicDelayUs / 1000), 1e6 / kTypematicPeriodUs);
    EXPECT_NE(words(std::string(option->help)).find(figures), std::string::npos) << figures;
}

// Both sides go through words because the help breaks its lines. The synopsis and its sentences
// are sought as one string, so a description under the wrong option fails too.
TEST(OptionTable, TheHelpSaysOfEachOptionWhatTheTableSays) {
    const std::string help = helpText();
    const std::string usage = usageLine();
    for (const OptionSpec& option : desktopOptions()) {
        const std::string synopsis = optionSynopsis(option);
        EXPECT_NE(usage.find(synopsis), std::string::npos) << synopsis;
        EXPECT_NE(words(help).find(synopsis + " " + words(optionHelp(option))), std::string::npos)
            << synopsis;
    }
    EXPECT_NE(usage.find("[--record FILE | --replay FILE]"), std::string::npos) << usage;
}

TEST(OptionTable, TheHelpFitsAnEightyColumnTerminal) {
    // The usage line is cut off by its length and is not held to the limit; this counts on the
    // help starting with it.
    std::istringstream help(helpText().substr(usageLine().size()));
    for (std::string line; std::getline(help, line);) EXPECT_LE(line.size(), 79u) << line;
}

// The order is that of the table, so a setting added or moved there changes the sentence expected
// here.
TEST(OptionTable, TheHelpNamesEverySettingTheFileMayKeep) {
    EXPECT_NE(words(helpText())
                  .find("The settings fullscreen = yes|no, scale = fit|integer, "
                        "volume = 0..100 and key-repeat = pc|desktop|off can be "
                        "kept one a line in $XDG_CONFIG_HOME/morvex/morvex.conf"),
              std::string::npos)
        << helpText();
}

}  // namespace
}  // namespace morvex
