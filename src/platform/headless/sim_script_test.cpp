/*
 * Checks the script parser through its two public functions, with no simulator running. One test
 * feeds key names to parseKeyName and compares the keystrokes; the other passes whole lines to
 * parseScriptLine. Both end with a list of inputs that must be refused.
 */
#include "platform/headless/sim_script.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

struct KeyNameCase {
    const char* name;
    uint8_t code;
    bool extended;
    // Compared only when extended is true.
    uint8_t scan;
};

TEST(SimScript, KeyNames) {
    const KeyNameCase cases[] = {
        {"Up", 0, true, 72},        {"Down", 0, true, 80},   {"Left", 0, true, 75},
        {"Right", 0, true, 77},     {"Home", 0, true, 71},   {"PgDn", 0, true, 81},
        {"F1", 0, true, 59},        {"F10", 0, true, 68},    {"F11", 0, true, 133},
        {"F12", 0, true, 134},      {"Enter", 13, false, 0}, {"Esc", 27, false, 0},
        {"Backspace", 8, false, 0}, {"Ctrl-A", 1, false, 0}, {"Ctrl-Q", 17, false, 0},
        {"Ctrl-Z", 26, false, 0},   {"K", 'K', false, 0},    {";", ';', false, 0},
        {"0", 0, false, 0},         {"255", 255, false, 0},  {"7", 7, false, 0},
    };
    for (const KeyNameCase& c : cases) {
        const auto k = parseKeyName(c.name);
        // ASSERT rather than EXPECT, since the lines below dereference k.
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(k->code, c.code) << c.name;
        EXPECT_EQ(k->extended, c.extended) << c.name;
        if (c.extended) {
            EXPECT_EQ(k->scanCode, c.scan) << c.name;
        }
    }
    // Just past a limit or nearly a valid name: 256 exceeds a byte, 1000 has four digits, and
    // Ctrl- lacks its letter.
    for (const char* bad : {"256", "1000", "Ctrl-a", "F13", "ab", "", "Ctrl-"})
        EXPECT_FALSE(parseKeyName(bad).has_value()) << bad;
}

TEST(SimScript, Lines) {
    // Reused for every line, so the None check after the comment also shows that the Key kind set
    // by "type" was cleared.
    SimCommand c;
    std::string error;
    ASSERT_TRUE(parseScriptLine("type hi there", c, error));
    ASSERT_EQ(c.keys.size(), 8u);
    // The space between the words is typed as a key.
    EXPECT_EQ(c.keys[2].code, ' ');
    ASSERT_TRUE(parseScriptLine("  # comment", c, error));
    EXPECT_EQ(c.kind, SimCommand::Kind::None);
    // The trailing carriage return must not become part of the number.
    ASSERT_TRUE(parseScriptLine("wait 125\r", c, error));
    EXPECT_EQ(c.waitMs, 125);
    ASSERT_TRUE(parseScriptLine("snap-page 1 out.png", c, error));
    EXPECT_EQ(c.page, 1);
    EXPECT_EQ(c.file, "out.png");
    for (const char* bad : {"wait", "wait -3", "wait 1.5", "snap", "snap a b", "snap-page 2 x",
                            "key", "jump 3", "state"})
        EXPECT_FALSE(parseScriptLine(bad, c, error)) << bad;
}

}  // namespace
}  // namespace morvex
