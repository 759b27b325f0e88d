// SPDX-License-Identifier: GPL-2.0-or-later
// The program clock on a real machine: where keys are stamped, how waits map onto the wall clock.
#include "hosts/shared/program_timeline.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
}  // namespace morvex
