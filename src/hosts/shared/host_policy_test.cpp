// SPDX-License-Identifier: GPL-2.0-or-later
// The hosts' rules: the Pause key and the key that ends it, the program standing still while
// hidden or without the keyboard, the PC's repeat under both, and the time to wake for.
#include "hosts/shared/host_policy.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace morvex {
namespace {

// Plays scripted host reports into a HostPolicy and checks what comes out. The first table steps a
// clock millisecond by millisecond, acting as host and as game, and compares the keystrokes that
// arrive and where the program clock ends. The second applies its reports without stepping and
// asks once for the time to wake. Scripts are in milliseconds while the policy counts in
// microseconds, hence the factors of 1000.
constexpr uint32_t kKeyA = 4;
constexpr uint32_t kKeyB = 5;
constexpr uint32_t kPause = 72;
constexpr uint32_t kShift = 225;

// One report of the host at a time in milliseconds of its monotonic clock.
struct Report {
    // Down and Repeat both become keyDown, Repeat with desktopRepeat set. Hide and Show, like Blur
    // and Focus, are two values of one switch.
    enum Kind { Down, Repeat, Up, Hide, Show, Blur, Focus } kind;
    int64_t atMs;
    // Reports that name no key mean key A, so {Report::Up, 1050} lets go of A; a release of B has
    // to say so.
    uint32_t key = kKeyA;
    // 0 is a key that gives the game no keystroke.
    char code = 'a';
    HostKeyKind keyKind = HostKeyKind::Ordinary;
};

Report pauseKey(int64_t atMs) {
    return {Report::Down, atMs, kPause, 0, HostKeyKind::Pause};
}
Report shift(int64_t atMs) {
    return {Report::Down, atMs, kShift, 0, HostKeyKind::Modifier};
}

struct PolicyCase {
    std::string name;
    std::vector<Report> reports;
    std::string keystrokes;  // the codes the game got, in order
    int64_t endMs;           // when the run ends
    int64_t programEndMs;    // the program clock then
};
void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.name;
}

class Policies : public ::testing::TestWithParam<PolicyCase> {};

// The host looks every millisecond, as a program waiting for keys would have it do.
TEST_P(Policies, GiveTheKeysAndTheClockOfTheRules) {
    // In this mode the repeats come from the policy's own timing. The desktop's reports at 30 and
    // 60 ms in the held-key case add nothing to the result.
    HostPolicy policy(KeyRepeatMode::Pc);
    KeyQueue keys;
    std::string delivered;
    const std::vector<Report>& reports = GetParam().reports;
    size_t next = 0;
    for (int64_t ms = 0; ms <= GetParam().endMs; ++ms) {
        const int64_t us = ms * 1000;
        // Takes all reports of this millisecond in their given order. A script must be sorted by
        // time: one out of order would never match and would block those after it.
        for (; next < reports.size() && reports[next].atMs == ms; ++next) {
            const Report& r = reports[next];
            switch (r.kind) {
                case Report::Down:
                case Report::Repeat:
                    // The verdict is asked for before the code is looked at, because the call
                    // itself moves the policy: Pause and Shift have code 0 and still have to reach
                    // it.
                    if (policy.keyDown({r.key, r.keyKind, r.kind == Report::Repeat}, us) ==
                            KeyVerdict::Deliver &&
                        r.code != 0) {
                        keys.push(Keystroke::plain(static_cast<uint8_t>(r.code)));
                        // The policy does not queue the first keystroke itself; it is told of it
                        // so that it can give the same one again as a repeat.
                        policy.gave(Keystroke::plain(static_cast<uint8_t>(r.code)));
                    }
                    break;
                case Report::Up:
                    policy.keyUp(r.key);
                    break;
                case Report::Hide:
                case Report::Show:
                    policy.setHidden(r.kind == Report::Hide, us);
                    break;
                case Report::Blur:
                case Report::Focus:
                    policy.setFocused(r.kind == Report::Focus, us);
                    break;
            }
        }
        // Repeats come after the reports, so a key let go or a hold begun in this millisecond
        // stops a repeat due in it.
        policy.deliverRepeats(us, keys);
        while (!keys.empty()) delivered += static_cast<char>(keys.pop().code);
    }
    EXPECT_EQ(delivered, GetParam().keystrokes);
    EXPECT_EQ(policy.programUs(GetParam().endMs * 1000), GetParam().programEndMs * 1000);
}

// The program clock at the end is the run less the time held. In the first case the pause lasts
// from 100 to 1000, so 1300 - 900 = 400, and the a that ended it is missing from the result. In
// the overlapping case the pause ends at 300 but the program stays hidden until 600: one hold of
// 500, not 200 + 400, and 1000 - 500 = 500.
INSTANTIATE_TEST_SUITE_P(
    Rules, Policies,
    ::testing::Values(
        PolicyCase{"PauseHoldsUntilTheNextKeyWhichTheGameNeverSees",
                   {pauseKey(100),
                    {Report::Down, 1000, kKeyA, 'a'},
                    {Report::Up, 1050},
                    {Report::Down, 1200, kKeyB, 'b'},
                    {Report::Up, 1250, kKeyB}},
                   "b",
                   1300,
                   400},
        PolicyCase{"AModifierAloneOrARepeatDoesNotEndThePause",
                   {pauseKey(100),
                    shift(300),
                    {Report::Repeat, 400, kPause, 0, HostKeyKind::Pause},
                    {Report::Down, 700, kKeyB, 'b'},
                    {Report::Up, 750, kKeyB},
                    {Report::Down, 800, kKeyA, 'a'},
                    {Report::Up, 850}},
                   "a",
                   900,
                   300},
        PolicyCase{"PauseWhilePausedEndsThePause",
                   {pauseKey(100),
                    pauseKey(300),
                    pauseKey(500),
                    {Report::Down, 900, kKeyA, 'a'},
                    {Report::Up, 950}},
                   "",
                   1000,
                   400},
        PolicyCase{"AModifierOutsideThePauseGoesToTheGame",
                   {shift(0), {Report::Down, 10, kKeyA, 'A'}, {Report::Up, 20}},
                   "A",
                   100,
                   100},
        PolicyCase{
            "HiddenHoldsTheClock", {{Report::Hide, 100}, {Report::Show, 600}}, "", 1000, 500},
        PolicyCase{"WithoutTheKeyboardTheClockStandsAndTheRepeatEnds",
                   {{Report::Down, 0}, {Report::Blur, 550}, {Report::Focus, 2000}},
                   "aa",
                   2500,
                   1050},
        PolicyCase{
            "AHeldKeyRepeatsAtThePcRate",
            {{Report::Down, 0}, {Report::Repeat, 30}, {Report::Repeat, 60}, {Report::Up, 1000}},
            "aaaaaaa",
            1100,
            1100},
        PolicyCase{"HoldsThatOverlapCountTheirTimeOnce",
                   {pauseKey(100),
                    {Report::Hide, 200},
                    {Report::Down, 300, kKeyB, 'b'},
                    {Report::Show, 600},
                    {Report::Down, 700, kKeyA, 'a'},
                    {Report::Up, 710}},
                   "a",
                   1000,
                   500},
        PolicyCase{
            "AKeyHeldIntoAHoldNoLongerRepeats",
            {{Report::Down, 0}, {Report::Hide, 300}, {Report::Show, 1300}, {Report::Up, 2500}},
            "a",
            2600,
            1600}),
    [](const auto& info) { return info.param.name; });

struct WakeCase {
    std::string name;
    // No repeats are delivered in between, so a pressed key's first repeat is still the next one
    // due.
    std::vector<Report> reports;  // all at once, as given
    int64_t deadlineUs;           // of the program clock
    int64_t wakeUs;               // of the wall clock
};
void PrintTo(const WakeCase& c, std::ostream* os) {
    *os << c.name;
}

class Wakes : public ::testing::TestWithParam<WakeCase> {};

TEST_P(Wakes, AreAtTheDeadlineOrTheNextRepeat) {
    HostPolicy policy(KeyRepeatMode::Pc);
    for (const Report& r : GetParam().reports) {
        const int64_t us = r.atMs * 1000;
        // Only Down, Hide and Show act here; a case using another kind would have it ignored.
        if (r.kind == Report::Down) {
            if (policy.keyDown({r.key, r.keyKind, false}, us) == KeyVerdict::Deliver && r.code)
                policy.gave(Keystroke::plain(static_cast<uint8_t>(r.code)));
        } else if (r.kind == Report::Hide || r.kind == Report::Show) {
            policy.setHidden(r.kind == Report::Hide, us);
        }
    }
    EXPECT_EQ(policy.wakeWallUs(GetParam().deadlineUs), GetParam().wakeUs);
}

// A hold from 100 to 400 ms moves a deadline of 250000 to 550000. A key pressed at 100 ms first
// repeats 500 ms later, at 600000, which comes before a deadline of 2000000 but after one of
// 300000. In the last case adding the 300000 held to kNever would overflow, so it has to stay
// kNever.
INSTANTIATE_TEST_SUITE_P(
    Deadlines, Wakes,
    ::testing::Values(
        WakeCase{"TheDeadlineItself", {}, 250000, 250000},
        WakeCase{"LaterByTheTimeHeld", {{Report::Hide, 100}, {Report::Show, 400}}, 250000, 550000},
        WakeCase{"NeverWhileHeld", {{Report::Hide, 100}}, 250000, HostPolicy::kNever},
        WakeCase{"NeverWhilePaused", {pauseKey(100)}, 250000, HostPolicy::kNever},
        WakeCase{"TheRepeatBeforeALaterDeadline", {{Report::Down, 100}}, 2000000, 600000},
        WakeCase{"TheDeadlineBeforeALaterRepeat", {{Report::Down, 100}}, 300000, 300000},
        WakeCase{"AWaitForEverAfterAHold",
                 {{Report::Hide, 100}, {Report::Show, 400}},
                 HostPolicy::kNever,
                 HostPolicy::kNever}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
