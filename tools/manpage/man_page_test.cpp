// SPDX-License-Identifier: GPL-2.0-or-later
// The manual page written from the table of options: its text as roff reads it, and the page that
// groff prints saying of every option what the help says.
#include "manpage/man_page.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/shared/option_table.h"
#include "tests/read_file.h"
#include "tests/run_command.h"
#include "tests/temp_dir.h"

namespace morvex::manpage {
namespace {

// Tests the page at three levels: roffText on single strings, fillTemplate on a small made-up
// template, and the real template as groff prints it. The InstalledPage tests share a fixture
// whose SetUp fills the template and writes it to a temporary directory, where printed runs groff
// on it; they need groff on the machine. The option table serves as the reference, so a new option
// is checked without a change here.
struct RoffCase {
    std::string text;
    std::string expected;
};

TEST(RoffText, EscapesWhatRoffWouldReadAsItsOwn) {
    for (const RoffCase& c : std::vector<RoffCase>{
             {"plain words", "plain words"},
             {"--key-repeat", "\\-\\-key\\-repeat"},
             {"a \\fB b", "a \\efB b"},
             {".TH at the start", "\\&.TH at the start"},
             {"'quoted", "\\&'quoted"},
             {"One. .Two? 'Three! Four", "One.\n\\&.Two?\n\\&'Three!\nFour"},
             {"0..100 and 4:3.", "0..100 and 4:3."},
             {"a.b", "a.b"},
         })
        EXPECT_EQ(roffText(c.text), c.expected) << c.text;
}

TEST(ManTemplate, FillsItsPlacesAndLeavesTheRest) {
    const std::string page = fillTemplate(
        ".TH X 6 \"\" \"Morvex @VERSION@\"\n@OPTIONS@\n@UNKNOWN@\n@SETTINGS@\nlast", "9.8.7");
    // Searching backwards from position 0 can match only at the very start, so this is a test of
    // how the page begins. The .TP right after the title shows that the placeholder's whole line
    // was replaced.
    EXPECT_EQ(page.rfind(".TH X 6 \"\" \"Morvex 9.8.7\"\n.TP\n", 0), 0u) << page;
    EXPECT_NE(page.find("\n@UNKNOWN@\n"), std::string::npos);
    EXPECT_EQ(page.find("@OPTIONS@"), std::string::npos);
    EXPECT_EQ(page.find("@SETTINGS@"), std::string::npos);
    // The template ends without a line break, and fillTemplate adds one.
    EXPECT_EQ(page.substr(page.size() - 5), "last\n");
}

// text with every run of blanks and line breaks made one space.
std::string words(const std::string& text) {
    // Groff indents and pads its lines, so the page and the expected text both go through here
    // before they are compared.
    std::istringstream in(text);
    std::string out;
    for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
    return out;
}

class InstalledPage : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string page =
            fillTemplate(testing::readFile(MORVEX_SOURCE_DIR "/desktop/morvex.6.in"), "1.0");
        dir.write("morvex.6", page);
    }
    // The page as groff prints it, in lines too long to be broken or hyphenated.
    testing::CommandResult printed(const std::string& options) {
        // The options after -P go to the terminal driver and turn off colour escapes and
        // overstriking, so bold words come out as plain letters that a search can find. Sending
        // stderr to the same output lets a test see groff's warnings.
        return testing::runCommand("groff -man -Tascii -P-cbou -rLL=2000n " + options + " '" +
                                   dir.file("morvex.6") + "' 2>&1");
    }
    testing::TempDir dir;
};

TEST_F(InstalledPage, SaysOfEveryOptionWhatTheHelpSays) {
    const testing::CommandResult page = printed("");
    ASSERT_EQ(page.status, 0) << page.output;
    const std::string text = words(page.output);
    for (const OptionSpec& option : desktopOptions()) {
        // The tag and its help are on separate lines in the source but follow each other in the
        // printed text, so they are looked for as one string.
        const std::string said = words(optionSynopsis(option) + " " + optionHelp(option));
        EXPECT_NE(text.find(said), std::string::npos) << said;
        // For an option without further text this searches for an empty string, which is always
        // found.
        EXPECT_NE(text.find(words(std::string(option.more))), std::string::npos) << option.more;
    }
    EXPECT_NE(text.find("[--record FILE | --replay FILE]"), std::string::npos);
    EXPECT_NE(text.find("as name = value: fullscreen = yes|no, scale = fit|integer, volume = "
                        "0..100 and key-repeat = pc|desktop|off. Blank lines"),
              std::string::npos)
        << text;
    // This holds for the whole printed page, so an @ in the template's own text or in an option's
    // help would fail it too.
    EXPECT_EQ(text.find('@'), std::string::npos) << "a place of the template left unfilled";
}

TEST_F(InstalledPage, FormatsWithoutAWarning) {
    // -ww turns on every warning and -z drops the formatted page, so whatever is left in the
    // output is a complaint.
    const testing::CommandResult page = printed("-ww -z");
    EXPECT_EQ(page.status, 0);
    EXPECT_EQ(page.output, "");
}

}  // namespace
}  // namespace morvex::manpage
