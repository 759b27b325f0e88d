// SPDX-License-Identifier: GPL-2.0-or-later
// Held keys: the PC's typematic repeat made from the key's state, the desktop's repeat passed on,
// and no repeat at all.
#include "hosts/shared/key_repeat.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvex {
namespace {

constexpr uint32_t kKeyA = 4;
constexpr uint32_t kKeyB = 5;

// One report from the desktop at a time in milliseconds: a key down (with the keystroke it
// gives, when it is not ignored), a desktop repeat of it, or a key let go.
struct Report {
    enum Kind { Down, Repeat, Up, LostFocus } kind;
    int64_t atMs;
    uint32_t key = kKeyA;
    uint8_t code = 'a';
};

// The desktop's own repeat as X sets it by default: 660 ms, then 25 a second.
std::vector<Report> heldWithDesktopRepeat(int64_t forMs) {
    std::vector<Report> reports = {{Report::Down, 0}};
    for (int64_t t = 660; t < forMs; t += 40) reports.push_back({Report::Repeat, t});
    reports.push_back({Report::Up, forMs});
    return reports;
}

struct RepeatCase {
    std::string name;
    KeyRepeatMode mode;
    std::vector<Report> reports;
    std::string keystrokes;  // the codes delivered, in order
};
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyRepeats : public ::testing::TestWithParam<RepeatCase> {};

// The host looks every millisecond, as a program waiting for keys would have it do.
TEST_P(KeyRepeats, GiveTheKeystrokesOfTheMode) {
    KeyRepeat repeat(GetParam().mode);
    KeyQueue keys;
    std::string delivered;
    const auto take = [&] {
        while (!keys.empty()) delivered += static_cast<char>(keys.pop().code);
    };
    const std::vector<Report>& reports = GetParam().reports;
    size_t next = 0;
    for (int64_t ms = 0; ms <= reports.back().atMs + 1000; ++ms) {
        for (; next < reports.size() && reports[next].atMs == ms; ++next) {
            const Report& r = reports[next];
            const Keystroke k = Keystroke::plain(r.code);
            if (r.kind == Report::Up) {
                repeat.keyUp(r.key);
            } else if (r.kind == Report::LostFocus) {
                repeat.releaseAll();
            } else if (repeat.keyDown(r.key, r.kind == Report::Repeat, ms * 1000)) {
                keys.push(k);
                repeat.gave(k);
            }
        }
        repeat.deliverDue(ms * 1000, keys);
        take();
    }
    EXPECT_EQ(delivered, GetParam().keystrokes);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KeyRepeats,
    ::testing::Values(
        // Repeats at 500 ms and then every 91.7 ms: 500, 592, 684, 775, 867, 959.
        RepeatCase{"PcHeldForASecond", KeyRepeatMode::Pc, heldWithDesktopRepeat(1000), "aaaaaaa"},
        RepeatCase{"PcLetGoBeforeTheDelay", KeyRepeatMode::Pc, heldWithDesktopRepeat(499), "a"},
        RepeatCase{"PcTheFirstRepeatAtHalfASecond", KeyRepeatMode::Pc, heldWithDesktopRepeat(501),
                   "aa"},
        RepeatCase{"DesktopPassesItsRepeats", KeyRepeatMode::Desktop, heldWithDesktopRepeat(1000),
                   std::string(10, 'a')},
        RepeatCase{"OffGivesOnePressEach",
                   KeyRepeatMode::Off,
                   {{Report::Down, 0},
                    {Report::Repeat, 700},
                    {Report::Up, 900},
                    {Report::Down, 1000},
                    {Report::Up, 2000}},
                   "aa"},
        RepeatCase{"PcTheLastKeyPressedRepeatsAndNoOtherAfterIt",
                   KeyRepeatMode::Pc,
                   {{Report::Down, 0, kKeyA, 'a'},
                    {Report::Down, 100, kKeyB, 'b'},
                    {Report::Up, 700, kKeyB, 'b'},
                    {Report::Up, 1500, kKeyA, 'a'}},
                   "abbb"},
        RepeatCase{"PcLettingGoOfAnotherKeyKeepsTheRepeat",
                   KeyRepeatMode::Pc,
                   {{Report::Down, 0, kKeyB, 'b'},
                    {Report::Down, 100, kKeyA, 'a'},
                    {Report::Up, 200, kKeyB, 'b'},
                    {Report::Up, 650, kKeyA, 'a'}},
                   "baa"},
        RepeatCase{"PcLosingTheKeyboardEndsTheRepeat",
                   KeyRepeatMode::Pc,
                   {{Report::Down, 0}, {Report::LostFocus, 550}, {Report::Up, 2000}},
                   "aa"}),
    [](const auto& info) { return info.param.name; });

TEST(KeyRepeat, EveryKeystrokeOfTheKeyRepeatsAndLateLooksCatchUp) {
    KeyRepeat repeat(KeyRepeatMode::Pc);
    KeyQueue keys;
    ASSERT_TRUE(repeat.keyDown(kKeyA, false, 0));
    // An extended key: 0 and its scan code, as one keystroke of the queue.
    repeat.gave(Keystroke::extendedKey(80));
    EXPECT_EQ(repeat.nextDueUs(), kTypematicDelayUs);
    // Nobody looked for 800 ms: the four repeats of that time come at once.
    repeat.deliverDue(800000, keys);
    ASSERT_EQ(keys.size(), 4u);
    while (!keys.empty()) {
        const Keystroke k = keys.pop();
        EXPECT_TRUE(k.extended);
        EXPECT_EQ(k.scanCode, 80);
    }
    EXPECT_EQ(repeat.nextDueUs(), kTypematicDelayUs + 4 * kTypematicPeriodUs);
    repeat.keyUp(kKeyA);
    EXPECT_EQ(repeat.nextDueUs(), KeyRepeat::kNever);
}

TEST(KeyRepeat, AKeyThatGaveNothingRepeatsNothing) {
    KeyRepeat repeat(KeyRepeatMode::Pc);
    KeyQueue keys;
    ASSERT_TRUE(repeat.keyDown(kKeyA, false, 0));
    EXPECT_EQ(repeat.nextDueUs(), KeyRepeat::kNever) << "no wake-up for it either";
    repeat.deliverDue(2000000, keys);
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace morvex
