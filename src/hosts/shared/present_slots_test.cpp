// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/present_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace morvex {
namespace {

constexpr int64_t kRefreshUs = 1000000 / 60;
constexpr int64_t kRunUs = 10000000;

// A program that changes the picture and then waits, again and again, as the host serves it:
// each wait begins by asking the slots, and wakes in the middle only when told to.
struct Played {
    int presents = 0;
    int slotWakes = 0;              // wakings of their own, only to present
    int64_t closestUs = INT64_MAX;  // the least time between two presents
    int64_t stalestUs = 0;          // the longest that a change waited to be shown
};

Played play(const std::vector<int64_t>& waitsUs) {
    PresentSlots slots;
    slots.setRefreshUs(kRefreshUs);
    Played p;
    int64_t lastPresentUs = INT64_MIN / 2;
    int64_t changedUs = -1;  // the oldest change not yet shown
    auto present = [&](int64_t nowUs) {
        p.closestUs = std::min(p.closestUs, nowUs - lastPresentUs);
        p.stalestUs = std::max(p.stalestUs, nowUs - changedUs);
        lastPresentUs = nowUs;
        changedUs = -1;
        slots.presented(nowUs);
        ++p.presents;
    };
    int64_t nowUs = 0;
    for (size_t i = 0; nowUs < kRunUs; ++i) {
        if (changedUs < 0) changedUs = nowUs;
        const int64_t deadlineUs = nowUs + waitsUs[i % waitsUs.size()];
        switch (slots.choose(nowUs, deadlineUs)) {
            case PresentSlots::Choice::Now:
                present(nowUs);
                break;
            case PresentSlots::Choice::AtSlot:
                EXPECT_LT(slots.nextUs(), deadlineUs);
                ++p.slotWakes;
                present(slots.nextUs());
                break;
            case PresentSlots::Choice::AtDeadline:
                break;
        }
        nowUs = deadlineUs;
    }
    return p;
}

struct Case {
    std::string name;
    std::vector<int64_t> waitsUs;
    int leastPresents, mostPresents;  // in the 10 s
    int mostSlotWakes;
    int64_t stalestUs;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class Pattern : public testing::TestWithParam<Case> {};

TEST_P(Pattern, KeepsTheRateWithFewWakings) {
    const Case& c = GetParam();
    const Played p = play(c.waitsUs);
    EXPECT_GE(p.presents, c.leastPresents);
    EXPECT_LE(p.presents, c.mostPresents);
    EXPECT_LE(p.slotWakes, c.mostSlotWakes);
    EXPECT_LE(p.stalestUs, c.stalestUs);
    EXPECT_GE(p.closestUs, kRefreshUs / 2) << "two presents too close together";
}

INSTANTIATE_TEST_SUITE_P(
    PresentSlots, Pattern,
    testing::Values(
        // The options screen's 13 ms frames: 60 presents a second, each at a frame's start.
        Case{"FramesShorterThanTheRefresh", {13000}, 595, 605, 0, 13000},
        // Frames longer than a refresh: every frame shown as it is drawn.
        Case{"FramesLongerThanTheRefresh", {20000}, 500, 501, 0, 0},
        // A falling piece: a change, then a long wait; each shown at once.
        Case{"LongWaits", {800000}, 13, 13, 0, 0},
        // A key taken just after a present, in a long wait: shown at its slot, woken for.
        Case{"AChangeJustAfterAPresent", {1000, 400000}, 48, 50, 25, kRefreshUs},
        // A busy program waiting a millisecond at a time: the rate, each a little late at most.
        Case{"ShortWaits", {1000}, 595, 601, 0, kRefreshUs + 1000}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(PresentSlots, AfterAPauseTheNextChangeIsShownAtOnce) {
    PresentSlots slots;
    slots.presented(0);
    EXPECT_EQ(slots.choose(1000, 2000000), PresentSlots::Choice::AtSlot);
    EXPECT_EQ(slots.choose(5000000, 5800000), PresentSlots::Choice::Now);
    slots.presented(5000000);
    EXPECT_EQ(slots.nextUs(), 5000000 + slots.refreshUs());
}

}  // namespace
}  // namespace morvex
