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

// What a present showed: when, and how many frames the program had drawn by then.
struct Shown {
    int64_t atUs;
    int framesDrawn;
    bool operator==(const Shown&) const = default;
};
struct Served {
    std::vector<Shown> shown;
    int wakings = 0;  // at deadlines and slots alike
};

// The program of `play`, served as the window serves it: what it drew is presented as its wait
// begins, at a slot woken for, or as the wait ends; with drawAhead, a wait whose waiting change
// is shown only with the next frame anyway ends at once.
Served serve(const std::vector<int64_t>& waitsUs, bool drawAhead) {
    PresentSlots slots;
    slots.setRefreshUs(kRefreshUs);
    Served run;
    bool pending = false;
    int frames = 0;
    auto present = [&](int64_t nowUs) {
        run.shown.push_back({nowUs, frames});
        slots.presented(nowUs);
        pending = false;
    };
    int64_t nowUs = 0, programUs = 0;
    for (size_t i = 0; programUs < kRunUs; ++i) {
        ++frames;
        pending = true;
        const int64_t deadlineUs = programUs + waitsUs[i % waitsUs.size()];
        const PresentSlots::Choice choice = slots.choose(nowUs, deadlineUs);
        if (choice == PresentSlots::Choice::Now) present(nowUs);
        if (choice == PresentSlots::Choice::AtSlot) {
            ++run.wakings;
            present(slots.nextUs());
        }
        programUs = deadlineUs;
        const int64_t nextDeadlineUs = deadlineUs + waitsUs[(i + 1) % waitsUs.size()];
        if (drawAhead && pending && slots.mayDrawAhead(nowUs, deadlineUs, nextDeadlineUs)) continue;
        ++run.wakings;
        nowUs = deadlineUs;
        if (pending && slots.choose(nowUs, INT64_MAX) == PresentSlots::Choice::Now) present(nowUs);
    }
    return run;
}

TEST_P(Pattern, DrawingAheadShowsTheSameFramesAtTheSameMomentsWithNoMoreWakings) {
    const Case& c = GetParam();
    const Served eager = serve(c.waitsUs, false), ahead = serve(c.waitsUs, true);
    EXPECT_EQ(ahead.shown, eager.shown);
    EXPECT_LE(ahead.wakings, eager.wakings);
}

TEST(PresentSlots, FramesShorterThanTheRefreshDrawnAheadWakeOncePerPresent) {
    const Served eager = serve({13000}, false), ahead = serve({13000}, true);
    EXPECT_GE(eager.wakings, 765) << "a waking per 13 ms frame";
    EXPECT_LE(ahead.wakings, static_cast<int>(ahead.shown.size()) + 1);
    EXPECT_GE(ahead.shown.size(), 595u);
}

TEST(PresentSlots, NoFrameIsDrawnAheadByMoreThanARefreshNorOneShownBeforeTheNext) {
    PresentSlots slots;
    slots.presented(0);
    ASSERT_EQ(slots.nextUs(), kRefreshUs);
    // A change at 1 ms waits for the slot at 16.7 ms: too late for the end of its wait at 7 ms,
    // and the next wait, to 13 ms, would leave it to its end as well.
    EXPECT_TRUE(slots.mayDrawAhead(1000, 7000, 13000));
    EXPECT_FALSE(slots.mayDrawAhead(7000 - kRefreshUs - 1, 7000, 13000)) << "over a refresh";
    EXPECT_FALSE(slots.mayDrawAhead(7000, 7000, 13000)) << "a wait already over";
    EXPECT_FALSE(slots.mayDrawAhead(1000, 9000, 15000)) << "shown as its wait ends";
    EXPECT_FALSE(slots.mayDrawAhead(1000, 7000, 40000)) << "shown at its slot in the next wait";
}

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
