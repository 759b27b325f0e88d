// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/changed_areas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace morvex {
namespace {

bool inside(const Rect& r, int x, int y) {
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

bool near(const Rect& a, const Rect& b) {
    constexpr int d = ChangedAreas::kNearPx;
    return a.x1 <= b.x2 + d && b.x1 <= a.x2 + d && a.y1 <= b.y2 + d && b.y1 <= a.y2 + d;
}

// What must hold whatever was added: every changed pixel in an area, no more areas than
// allowed, and no two of them near each other (they would have been one).
void expectSound(const ChangedAreas& areas, const std::vector<Rect>& added) {
    ASSERT_LE(areas.size(), ChangedAreas::kMost);
    for (const Rect& r : added)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                bool covered = false;
                for (const Rect& a : areas) covered = covered || inside(a, x, y);
                ASSERT_TRUE(covered) << "pixel " << x << "," << y << " is in no area";
            }
    for (int i = 0; i < areas.size(); ++i)
        for (int j = i + 1; j < areas.size(); ++j)
            EXPECT_FALSE(near(areas[i], areas[j])) << "areas " << i << " and " << j;
}

struct Case {
    std::string name;
    std::vector<Rect> added;
    int areas;       // how many areas they make
    int64_t mostPx;  // the pixels of all the areas together, at most
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

int64_t pixelsOf(const ChangedAreas& areas) {
    int64_t n = 0;
    for (const Rect& r : areas) n += int64_t{r.x2 - r.x1 + 1} * (r.y2 - r.y1 + 1);
    return n;
}

// The options screen's spinners: twelve circles 30 pixels across, 40 apart, in two groups.
std::vector<Rect> spinners() {
    std::vector<Rect> r;
    for (int i = 1; i <= 12; ++i) {
        const int cx = i <= 6 ? 40 * i : 40 * (i - 6) + 360;
        r.push_back({cx - 15, 5, cx + 15, 35});
    }
    return r;
}

class Adding : public testing::TestWithParam<Case> {};

TEST_P(Adding, KeepsDistantChangesApart) {
    const Case& c = GetParam();
    ChangedAreas areas;
    for (const Rect& r : c.added) areas.add(r);
    expectSound(areas, c.added);
    EXPECT_EQ(areas.size(), c.areas);
    EXPECT_LE(pixelsOf(areas), c.mostPx);
}

INSTANTIATE_TEST_SUITE_P(
    ChangedAreas, Adding,
    testing::Values(Case{"Nothing", {}, 0, 0}, Case{"AnEmptyRectangle", {{5, 5, 4, 5}}, 0, 0},
                    Case{"OnePixel", {{3, 4, 3, 4}}, 1, 1},
                    Case{"TheSpinners", spinners(), 12, 12 * 31 * 31},
                    // Within the nearness, two areas are one: the gap is sent with them.
                    Case{"CloseTogether", {{0, 0, 9, 9}, {17, 0, 26, 9}}, 1, 27 * 10},
                    Case{"JustApart", {{0, 0, 9, 9}, {18, 0, 27, 9}}, 2, 200},
                    // A change between two areas joins all three.
                    Case{"ABridge", {{0, 0, 9, 9}, {40, 0, 49, 9}, {12, 0, 37, 3}}, 1, 50 * 10},
                    // Joined far apart by the limit, not by nearness: diagonal pixels.
                    Case{"MoreThanItKeeps",
                         [] {
                             std::vector<Rect> r;
                             for (int i = 0; i < 40; ++i)
                                 r.push_back({i * 16, i * 8, i * 16, i * 8});
                             return r;
                         }(),
                         ChangedAreas::kMost, 640 * 350}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ChangedAreas, AnyDrawingsAreCoveredAndTheBoundsHoldThemAll) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ChangedAreas areas;
        std::vector<Rect> added;
        const int count = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i) {
            const int x = static_cast<int>(random() % 640), y = static_cast<int>(random() % 350);
            const Rect r{x, y, std::min(639, x + static_cast<int>(random() % 40)),
                         std::min(349, y + static_cast<int>(random() % 20))};
            added.push_back(r);
            areas.add(r);
        }
        expectSound(areas, added);
        const Rect b = areas.bounds();
        for (const Rect& r : added) EXPECT_TRUE(inside(b, r.x1, r.y1) && inside(b, r.x2, r.y2));
    }
}

TEST(ChangedAreas, AreasAddedFromOthersAreJoinedAsTheirDrawingsWould) {
    ChangedAreas first, second, both;
    for (const Rect& r : spinners()) (r.x1 < 300 ? first : second).add(r), both.add(r);
    first.add(second);
    ASSERT_EQ(first.size(), both.size());
    EXPECT_EQ(pixelsOf(first), pixelsOf(both));
    first.clear();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(first.bounds().empty());
}

}  // namespace
}  // namespace morvex
