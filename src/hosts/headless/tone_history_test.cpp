// SPDX-License-Identifier: GPL-2.0-or-later
// The tone history gives back every change exactly as appended, and holds a steady beat of the
// same change in one record however long it goes on.
#include "hosts/headless/tone_history.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace morvex {
namespace {}  // namespace

void PrintTo(const ToneChange& c, std::ostream* os) {
    *os << c.hz << " Hz at " << c.atUs << " us";
}

namespace {

struct HistoryCase {
    const char* what;
    std::vector<ToneChange> changes;
    size_t runs;
};

void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c.what;
}

class ToneHistoryCases : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(ToneHistoryCases, GivesBackEveryChangeInOrder) {
    const HistoryCase& c = GetParam();
    ToneHistory history;
    for (const ToneChange& change : c.changes) history.append(change);
    EXPECT_EQ(history.changes(), c.changes);
    EXPECT_EQ(history.size(), c.changes.size());
    EXPECT_EQ(history.empty(), c.changes.empty());
    if (!c.changes.empty()) {
        EXPECT_EQ(history.back(), c.changes.back());
    }
    EXPECT_EQ(history.runCount(), c.runs);
}

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    All, ToneHistoryCases,
    ::testing::Values(
        HistoryCase{"nothing", {}, 0}, HistoryCase{"one change", {{5, 440}}, 1},
        HistoryCase{"a frame's stop every 13 ms", {{0, 0}, {13000, 0}, {26000, 0}, {39000, 0}}, 1},
        HistoryCase{"a beat that falters", {{0, 0}, {13000, 0}, {26000, 0}, {40000, 0}}, 2},
        HistoryCase{"a click between stops",
                    {{0, 0}, {13000, 0}, {26000, 1000}, {26000, 0}, {39000, 0}, {52000, 0}},
                    3},
        HistoryCase{"the same pitch at the same time", {{7, 300}, {7, 300}, {7, 300}}, 1},
        HistoryCase{"pitches that differ", {{0, 700}, {0, 680}, {0, 660}, {5, 0}}, 4},
        HistoryCase{"times that go back", {{30, 0}, {20, 0}, {10, 0}, {15, 0}}, 2},
        HistoryCase{"the ends of the clock", {{kMin, 0}, {kMax, 0}, {-1, 0}, {kMax, 0}}, 2}),
    [](const ::testing::TestParamInfo<HistoryCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(ToneHistory, GivesBackARandomRunOfChangesExactly) {
    std::mt19937 random(11);
    std::vector<ToneChange> changes;
    int64_t at = 0;
    for (int i = 0; i < 20000; ++i) {
        // Mostly a steady beat of stops, now and then a pitch or an odd gap, as a game makes.
        const unsigned roll = random() % 10;
        at += roll < 6 ? 13000 : static_cast<int64_t>(random() % 20000);
        changes.push_back({at, roll < 8 ? 0 : static_cast<int>(random() % 1000)});
    }
    ToneHistory history;
    for (const ToneChange& change : changes) history.append(change);
    EXPECT_EQ(history.changes(), changes);
    EXPECT_LT(history.runCount(), changes.size());
}

// Ten hours of the options screen: a stop at the end of every 13 ms frame, and a click now and
// then. The record grows with the clicks, never with the frames.
TEST(ToneHistory, HoldsHoursOfFramesInARecordPerClick) {
    constexpr int64_t kFrameUs = 13000;
    constexpr int64_t kFrames = 10LL * 3600 * 1000000 / kFrameUs;
    constexpr int64_t kFramesPerClick = 100000;
    ToneHistory history;
    for (int64_t frame = 1; frame <= kFrames; ++frame) {
        if (frame % kFramesPerClick == 0) history.append({frame * kFrameUs, 1000});
        history.append({frame * kFrameUs, 0});
    }
    const int64_t clicks = kFrames / kFramesPerClick;
    EXPECT_EQ(history.size(), static_cast<uint64_t>(kFrames + clicks));
    EXPECT_LE(history.runCount(), static_cast<size_t>(2 * clicks + 1));
    EXPECT_EQ(history.back().atUs, kFrames * kFrameUs);
}

}  // namespace
}  // namespace morvex
