// SPDX-License-Identifier: GPL-2.0-or-later
// The program clock on a real machine: where keys are stamped, how waits map onto the wall clock,
// and how the looks at the keyboard after a wait are counted and given their keys.
#include "hosts/shared/program_timeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace morvex {
namespace {

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

TEST(ProgramTimeline, WorkTakesNoProgramTimeAndADelayExactlyItsLength) {
    ProgramTimeline t;
    // The program worked 300 us of wall time before waiting 13 ms: it catches up, and the wait
    // ends on the wall at 13 ms, its program time exactly 13 ms.
    t.beginWait(13000, 300);
    EXPECT_EQ(t.wallAtProgramUs(13000), 13000);
    t.reach(13000);
    EXPECT_EQ(t.nowUs(), 13000);
}

TEST(ProgramTimeline, AProgramFarBehindGoesOnFromTheWallInsteadOfRushing) {
    ProgramTimeline t;
    // The window took 200 ms to open: the first 13 ms wait counts from then.
    t.beginWait(13000, 200000);
    EXPECT_EQ(t.wallAtProgramUs(13000), 213000);
    t.reach(13000);
    // Slightly late (within the catch-up) keeps the tie.
    t.beginWait(26000, 213000 + 13000 + ProgramTimeline::kCatchUpUs);
    EXPECT_EQ(t.wallAtProgramUs(26000), 226000);
}

struct StampCase {
    const char* name;
    int64_t startUs;     // program time at the wait's start, the wall tied to it
    int64_t deadlineUs;  // the wait's deadline
    int64_t wallUs;      // wall time at which the keys are seen
    int64_t stampUs;     // program time they enter the buffer at
};

class KeyStamps : public ::testing::TestWithParam<StampCase> {};

TEST_P(KeyStamps, FallWithinTheWaitThatLetsTimePass) {
    const StampCase& c = GetParam();
    ProgramTimeline t;
    t.reach(c.startUs);
    ASSERT_TRUE(t.letsTimePass(c.deadlineUs));
    t.beginWait(c.deadlineUs, c.startUs);
    EXPECT_EQ(t.stampKeys(c.wallUs, c.deadlineUs), c.stampUs);
    EXPECT_EQ(t.nowUs(), c.stampUs);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, KeyStamps,
    ::testing::Values(
        // A key that came while the program worked is taken as its next wait begins.
        StampCase{"CameDuringTheWork", 5000, 6000, 4000, 5000},
        StampCase{"InTheMiddle", 5000, 6000, 5500, 5500},
        // Seen only after the deadline passed on the wall: still in this wait, its last us.
        StampCase{"SeenLate", 5000, 6000, 6400, 5999},
        StampCase{"AKeyWaitFollowsTheWall", 5000, kForever, 912345, 912345}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramTimeline, AWaitThatIsOverTakesNoKeys) {
    ProgramTimeline t;
    t.reach(5000);
    EXPECT_FALSE(t.letsTimePass(5000));
    EXPECT_FALSE(t.letsTimePass(4000));
}

TEST(ProgramTimeline, AKeyWaitWithoutEndKeepsTheTie) {
    ProgramTimeline t;
    t.beginWait(kForever, 500000);
    EXPECT_EQ(t.wallAtProgramUs(1000), 1000);
}

TEST(ProgramTimeline, StampsNeverGoBack) {
    ProgramTimeline t;
    t.beginWait(kForever, 0);
    EXPECT_EQ(t.stampKeys(7000, kForever), 7000);
    EXPECT_EQ(t.stampKeys(6000, kForever), 7000);
}

struct WaitKindCase {
    bool wakeOnKey;
    bool keyWaiting;
    bool deadlineAhead;
    KeyboardLooks::Wait kind;
};

// Only a wait that a waiting key ends at once is no look; one already over is a look, as the
// window host pumps in it; every other wait lets time pass.
TEST(KeyboardLooks, AWaitIsALookWhenItIsOverAndNoneWhenAWaitingKeyEndsIt) {
    using Wait = KeyboardLooks::Wait;
    const WaitKindCase cases[] = {
        {true, true, true, Wait::EndedByAWaitingKey}, {true, true, false, Wait::EndedByAWaitingKey},
        {true, false, true, Wait::LetsTimePass},      {true, false, false, Wait::Look},
        {false, true, true, Wait::LetsTimePass},      {false, true, false, Wait::Look},
        {false, false, true, Wait::LetsTimePass},     {false, false, false, Wait::Look},
    };
    for (const WaitKindCase& c : cases)
        EXPECT_EQ(KeyboardLooks::kindOf(c.wakeOnKey, c.keyWaiting, c.deadlineAhead), c.kind)
            << c.wakeOnKey << c.keyWaiting << c.deadlineAhead;
}

// The codes of the keys given at the looks after a wait, look by look, and those the next wait
// gives when the program looked fewer times than they were held for.
TEST(KeyboardLooks, KeysComeAtTheirLooksAndTheRestWithTheNextWait) {
    KeyboardLooks looks;
    EXPECT_EQ(looks.look(), 1);
    EXPECT_EQ(looks.look(), 2);
    looks.waitEnded();
    EXPECT_EQ(looks.looks(), 0);
    for (const auto& [look, code] :
         std::vector<std::pair<int, uint8_t>>{{1, 'a'}, {1, 'b'}, {3, 'c'}, {5, 'd'}})
        looks.giveAt(look, {Keystroke::plain(code), false});
    std::vector<std::string> taken;
    for (int i = 0; i < 4; ++i) {
        const int look = looks.look();
        std::string codes;
        for (ScriptKey k; looks.nextDue(k);) codes += static_cast<char>(k.keystroke.code);
        taken.push_back(std::to_string(look) + ":" + codes);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"1:ab", "2:", "3:c", "4:"}));
    std::string rest;
    for (ScriptKey k; looks.nextHeld(k);) rest += static_cast<char>(k.keystroke.code);
    EXPECT_EQ(rest, "d");
    ScriptKey none;
    EXPECT_FALSE(looks.nextDue(none));
}

}  // namespace
}  // namespace morvex
