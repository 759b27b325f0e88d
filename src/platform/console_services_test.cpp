// SPDX-License-Identifier: GPL-2.0-or-later
// Delays and tones on a host that wakes late: the steps of an effect keep their length on the
// program's timeline while the lateness stays small, and a long stall is not made up in a burst.
#include "platform/console_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/tone_change.h"

namespace morvex {
namespace {

// A host whose every wait ends lateUs after its deadline, as a busy system's would.
class LateHost : public Host {
  public:
    explicit LateHost(int64_t lateUs) : lateUs_(lateUs) {}

    void attachScreen(ScreenServices&) override {}
    bool openDisplay(std::string&) override { return false; }
    void closeDisplay() override {}
    int64_t nowUs() override { return nowUs_; }
    void pump(KeyQueue&) override {}
    void waitUntil(int64_t deadlineUs, bool, KeyQueue&) override {
        nowUs_ = std::max(nowUs_, deadlineUs + lateUs_);
    }
    void setTone(int64_t atUs, int hz) override { tones.push_back({atUs, hz}); }
    uint32_t clockSeed() override { return 1; }
    void writeOutput(std::string_view) override {}

    // Work that takes program time between two calls, like drawing.
    void work(int64_t us) { nowUs_ += us; }

    std::vector<ToneChange> tones;

  private:
    int64_t lateUs_;
    int64_t nowUs_ = 1000;
};

struct LatenessCase {
    std::string name;
    int64_t lateUs;
    // Expected start of each of the four tones after the first (which starts at 1000).
    std::vector<int64_t> toneUs;
};
void PrintTo(const LatenessCase& c, std::ostream* os) {
    *os << c.name;
}

class DelayChain : public ::testing::TestWithParam<LatenessCase> {};

// Three steps of an effect: a tone, a short drawing, a 7 ms delay; then the stop.
TEST_P(DelayChain, EffectStepsKeepTheirLength) {
    LateHost host(GetParam().lateUs);
    ConsoleServices console(host, ".");
    console.startTone(700);
    for (int hz : {680, 660, 640}) {
        host.work(20);
        console.delayMs(7);
        console.startTone(hz);
    }
    host.work(20);
    console.delayMs(7);
    console.stopTone();

    ASSERT_EQ(host.tones.size(), 5u);
    EXPECT_EQ(host.tones[0].atUs, 1000);
    std::vector<int64_t> starts;
    for (size_t i = 1; i < host.tones.size(); ++i) starts.push_back(host.tones[i].atUs);
    EXPECT_EQ(starts, GetParam().toneUs);
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleServices, DelayChain,
    ::testing::Values(
        // The first delay counts from after the drawing; the others from the delay before.
        LatenessCase{"OnTime", 0, {8020, 15020, 22020, 29020}},
        LatenessCase{"SlightlyLate", 300, {8020, 15020, 22020, 29020}},
        // Late by the most that still counts, the 20 us of drawing included.
        LatenessCase{"AtTheLimit", kDelayChainUs - 20, {8020, 15020, 22020, 29020}},
        // A stall past the limit: each step counts from when the program goes on, late.
        LatenessCase{"Stalled", kDelayChainUs + 1000, {14020, 27040, 40060, 53080}}),
    [](const auto& info) { return info.param.name; });

TEST(ConsoleServices, ADelayAfterAnotherWaitCountsFromNow) {
    LateHost host(300);
    ConsoleServices console(host, ".");
    console.delayMs(7);
    // A tick of the fall wait comes between: the next delay and tone count from its end.
    console.passTicks(1);
    const int64_t afterTick = host.nowUs();
    console.startTone(1000);
    console.delayMs(7);
    console.stopTone();
    ASSERT_EQ(host.tones.size(), 2u);
    EXPECT_EQ(host.tones[0].atUs, afterTick);
    EXPECT_EQ(host.tones[1].atUs, afterTick + 7000);
}

}  // namespace
}  // namespace morvex
