// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/sim_script.h"

#include <gtest/gtest.h>

namespace morvex {
namespace {

struct KeyNameCase {
    const char* name;
    uint8_t code;
    bool extended;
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
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(k->code, c.code) << c.name;
        EXPECT_EQ(k->extended, c.extended) << c.name;
        if (c.extended) {
            EXPECT_EQ(k->scanCode, c.scan) << c.name;
        }
    }
    for (const char* bad : {"256", "1000", "Ctrl-a", "F13", "ab", "", "Ctrl-"})
        EXPECT_FALSE(parseKeyName(bad).has_value()) << bad;
}

TEST(SimScript, Lines) {
    SimCommand c;
    std::string error;
    ASSERT_TRUE(parseScriptLine("type hi there", c, error));
    ASSERT_EQ(c.keys.size(), 8u);
    EXPECT_EQ(c.keys[2].keystroke.code, ' ');
    ASSERT_TRUE(parseScriptLine("  # comment", c, error));
    EXPECT_EQ(c.kind, SimCommand::Kind::None);
    ASSERT_TRUE(parseScriptLine("wait 125\r", c, error));
    EXPECT_EQ(c.waitUs, 125000);
    ASSERT_TRUE(parseScriptLine("snap-page 1 out.png", c, error));
    EXPECT_EQ(c.page, 1);
    EXPECT_EQ(c.file, "out.png");
    ASSERT_TRUE(parseScriptLine("key Left Pause Ext-45", c, error));
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_FALSE(c.keys[0].pause);
    EXPECT_TRUE(c.keys[1].pause);
    EXPECT_TRUE(c.keys[2].keystroke.extended);
    EXPECT_EQ(c.keys[2].keystroke.scanCode, 45);
    for (const char* bad :
         {"wait", "wait -3", "wait 1.", "wait .5", "wait 1.2345", "wait 1.5.2", "wait 1e3", "snap",
          "snap a b", "snap-page 2 x", "key", "jump 3", "state", "key Ext-256", "key Ext-"})
        EXPECT_FALSE(parseScriptLine(bad, c, error)) << bad;
}

// A recording's keys come at microseconds: a tick of the fall wait is 80 of them.
TEST(SimScript, WaitsTakeMillisecondsToTheMicrosecond) {
    const std::pair<const char*, int64_t> cases[] = {
        {"wait 0", 0},
        {"wait 0.08", 80},
        {"wait 0.5", 500},
        {"wait 12.345", 12345},
        {"wait 1000.001", 1000001},
        {"wait 999999999999.999", 999999999999999},
    };
    for (const auto& [line, us] : cases) {
        SimCommand c;
        std::string error;
        ASSERT_TRUE(parseScriptLine(line, c, error)) << line << ": " << error;
        EXPECT_EQ(c.kind, SimCommand::Kind::Wait) << line;
        EXPECT_EQ(c.waitUs, us) << line;
        EXPECT_EQ("wait " + formatMs(us), line);
    }
}

struct HeaderCase {
    const char* line;
    bool accepted;
    uint32_t seed;
    const char* error;  // a piece of the reason, when refused
};

TEST(SimScript, ARecordingHeaderNamesTheVersionAndTheSeed) {
    const HeaderCase cases[] = {
        {"# morvex-recording 1 seed 0", true, 0, ""},
        {"# morvex-recording 1 seed 4294967295", true, 4294967295u, ""},
        {"#  morvex-recording  1  seed  77 ", true, 77, ""},
        {"# morvex-recording 2 seed 77", false, 0, "version 2"},
        {"# morvex-recording 0 seed 77", false, 0, "version 0"},
        {"# morvex-recording", false, 0, "version"},
        {"# morvex-recording x seed 1", false, 0, "version"},
        {"# morvex-recording 1", false, 0, "seed"},
        {"# morvex-recording 1 seed", false, 0, "seed"},
        {"# morvex-recording 1 seed 4294967296", false, 0, "seed"},
        {"# morvex-recording 1 seed -1", false, 0, "seed"},
        {"# morvex-recording 1 sead 5", false, 0, "seed"},
        {"# morvex-recording 1 seed 5 more", false, 0, "seed"},
    };
    for (const HeaderCase& c : cases) {
        SimCommand command;
        std::string error;
        EXPECT_EQ(parseScriptLine(c.line, command, error), c.accepted) << c.line;
        if (c.accepted) {
            EXPECT_EQ(command.kind, SimCommand::Kind::Header) << c.line;
            EXPECT_EQ(command.seed, c.seed) << c.line;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
        }
    }
    // Other comments stay comments.
    for (const char* comment :
         {"# morvex recording 2", "#morvex-recording 2", "# morvex-recordings 2"}) {
        SimCommand command;
        std::string error;
        EXPECT_TRUE(parseScriptLine(comment, command, error)) << comment;
        EXPECT_EQ(command.kind, SimCommand::Kind::None) << comment;
    }
    EXPECT_EQ(recordingHeader(123), "# morvex-recording 1 seed 123");
}

// Whatever a recording writes for a keystroke reads back as that keystroke.
TEST(SimScript, EveryKeystrokeHasANameThatReadsBack) {
    for (int code = 0; code < 256; ++code) {
        for (const Keystroke k : {Keystroke::plain(static_cast<uint8_t>(code)),
                                  Keystroke::extendedKey(static_cast<uint8_t>(code))}) {
            const std::string name = keyName(k);
            const auto back = parseKeyName(name);
            ASSERT_TRUE(back.has_value()) << name;
            EXPECT_EQ(back->extended, k.extended) << name;
            EXPECT_EQ(back->code, k.code) << name;
            EXPECT_EQ(back->scanCode, k.scanCode) << name;
        }
    }
    EXPECT_EQ(keyName(Keystroke::plain('7')), "55");
    EXPECT_EQ(keyName(Keystroke::plain(13)), "Enter");
    EXPECT_EQ(keyName(Keystroke::extendedKey(72)), "Up");
}

}  // namespace
}  // namespace morvex
