// SPDX-License-Identifier: GPL-2.0-or-later
// What the benchmark computes without a display: the floor's picture laid out and converted as
// the game does it, its recorded frames, the game's log, the figures' medians and the goals'
// verdicts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench_options.h"
#include "bench_report.h"
#include "figures.h"
#include "floor_picture.h"
#include "floor_script.h"
#include "game_log.h"
#include "tests/temp_dir.h"

namespace morvex::bench {
namespace {

TEST(FloorPicture, LaysThePictureOutInTheWidest43BoxCentred) {
    struct Case {
        int w, h;
        int left, right, top, bottom;  // first column, end column, first row, end row
        int column1, row1;             // where source column 1 and row 1 begin
    };
    const Case cases[] = {
        {1280, 960, 0, 1280, 0, 960, 2, 2},        // the default window: 2 columns, ~2.74 rows
        {2560, 2048, 0, 2560, 64, 1984, 4, 69},    // full screen on 2560x2048: bars above, below
        {1920, 1080, 240, 1680, 0, 1080, 242, 3},  // a wide screen: bars left and right
        {640, 480, 0, 640, 0, 480, 1, 1},          // the least window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const PictureLayout l = layoutFor(c.w, c.h);
        EXPECT_EQ(l.columnStart[0], c.left);
        EXPECT_EQ(l.columnStart[PictureLayout::kWidth], c.right);
        EXPECT_EQ(l.rowStart[0], c.top);
        EXPECT_EQ(l.rowStart[PictureLayout::kHeight], c.bottom);
        EXPECT_EQ(l.columnStart[1], c.column1);
        EXPECT_EQ(l.rowStart[1], c.row1);
    }
}

TEST(FloorPicture, FindsTheSourcePixelsAWindowAreaShows) {
    const PictureLayout l = layoutFor(1280, 960);
    struct Case {
        Damage area;
        SourceRect source;
    };
    const Case cases[] = {
        // An area the game sends: source columns 10-19, rows 5-9 exactly.
        {{0, 20, l.rowStart[5], 20, l.rowStart[10] - l.rowStart[5]}, {10, 5, 19, 9}},
        // One window pixel inside source pixel (3, 7).
        {{0, 7, l.rowStart[7] + 1, 1, 1}, {3, 7, 3, 7}},
        // The whole window.
        {{0, 0, 0, 1280, 960}, {0, 0, 639, 349}},
    };
    for (const Case& c : cases) {
        const SourceRect r = sourceOf(l, c.area);
        EXPECT_EQ(r.x1, c.source.x1);
        EXPECT_EQ(r.y1, c.source.y1);
        EXPECT_EQ(r.x2, c.source.x2);
        EXPECT_EQ(r.y2, c.source.y2);
    }
    // Bars show no source pixel: left of the picture, below it.
    const PictureLayout wide = layoutFor(1920, 1080);
    const SourceRect left = sourceOf(wide, {0, 0, 0, 240, 1080});
    EXPECT_LT(left.x2, left.x1);
    const PictureLayout tall = layoutFor(2560, 2048);
    const SourceRect below = sourceOf(tall, {0, 0, 1984, 2560, 64});
    EXPECT_LT(below.y2, below.y1);
}

TEST(FloorPicture, ConvertsEachSourcePixelIntoEveryWindowPixelItCovers) {
    for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{2560, 2048}}) {
        SCOPED_TRACE(w);
        const PictureLayout l = layoutFor(w, h);
        std::vector<uint8_t> picture(PictureLayout::kWidth * PictureLayout::kHeight);
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 % 16);
        std::array<uint32_t, 16> colour{};
        for (uint32_t c = 0; c < 16; ++c) colour[c] = 0x100 + c;
        constexpr uint32_t kUntouched = 0xDEAD;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, kUntouched);
        const SourceRect r{100, 40, 130, 60};
        convertArea(l, picture.data(), r, colour, pixels.data(), w);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= l.columnStart[r.x1] && x < l.columnStart[r.x2 + 1] &&
                                    y >= l.rowStart[r.y1] && y < l.rowStart[r.y2 + 1];
                uint32_t expected = kUntouched;
                if (inside) {
                    int sx = 0, sy = 0;
                    while (l.columnStart[sx + 1] <= x) ++sx;
                    while (l.rowStart[sy + 1] <= y) ++sy;
                    expected = colour[picture[sy * PictureLayout::kWidth + sx]];
                }
                wrong += pixels[static_cast<size_t>(y) * w + x] != expected;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(FloorScript, GroupsTheAreasOfOnePresentAndKeepsThemInTheWindow) {
    const ScreenWindow w{1, 100, 50, 1280, 960};
    FloorScript script{"options", w.width, w.height, 4000000, {}};
    const int64_t start = 1000000;
    struct Area {
        int64_t us;  // from start
        int x, y, width, height;
    };
    const Area seen[] = {
        {0, 100, 50, 10, 10},         // the first present
        {400, 200, 60, 10, 10},       // 0.4 ms later: the same present
        {1300, 200, 60, 10, 10},      // 1.3 ms after the first, 0.9 ms after the last: the same
        {2500, 90, 40, 20, 20},       // 1.2 ms after the last: a new present, clipped to the window
        {2600, 0, 0, 50, 30},         // wholly outside the window: dropped
        {13000, 1370, 1000, 20, 20},  // the window's bottom right corner, clipped
    };
    for (const Area& a : seen)
        addArea(script, w, {start + a.us, a.x, a.y, a.width, a.height}, start);
    ASSERT_EQ(script.frames.size(), 3u);
    EXPECT_EQ(script.frames[0].atUs, 0);
    EXPECT_EQ(script.frames[0].areas.size(), 3u);
    EXPECT_EQ(script.frames[1].atUs, 2500);
    ASSERT_EQ(script.frames[1].areas.size(), 1u);
    const Damage& clipped = script.frames[1].areas[0];
    EXPECT_EQ(clipped.x, 0);
    EXPECT_EQ(clipped.y, 0);
    EXPECT_EQ(clipped.width, 10);
    EXPECT_EQ(clipped.height, 10);
    const Damage& corner = script.frames[2].areas[0];
    EXPECT_EQ(corner.x, 1270);
    EXPECT_EQ(corner.y, 950);
    EXPECT_EQ(corner.width, 10);
    EXPECT_EQ(corner.height, 10);

    // The file holds what the floor process shows again.
    const testing::TempDir dir;
    writeScript(dir.file("script"), script);
    const FloorScript back = readScript(dir.file("script"));
    EXPECT_EQ(back.screen, "options");
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.lengthUs, 4000000);
    ASSERT_EQ(back.frames.size(), 3u);
    EXPECT_EQ(back.frames[1].atUs, 2500);
    EXPECT_EQ(back.frames[0].areas[1].x, 100);
    EXPECT_EQ(back.frames[2].areas[0].height, 10);
}

TEST(GameLog, ReadsKeysAndPresentsAndPassesOverEverythingElse) {
    const std::vector<LogLine> log = parseLog(
        "key 100 44\n"
        "SDL says something\n"
        "present 250 230 0 409 349\n"
        "present 300 1 2\n"  // cut short as the game was stopped: no present
        "key 400 79\n");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, LogLine::Key);
    EXPECT_EQ(log[0].us, 100);
    EXPECT_EQ(log[0].a, 44);
    EXPECT_EQ(log[1].kind, LogLine::Present);
    EXPECT_EQ(log[1].us, 250);
    EXPECT_EQ(log[1].c, 409);
    EXPECT_EQ(log[1].d, 349);
    EXPECT_EQ(log[2].us, 400);
}

TEST(Figures, MedianAndSpreadNeverReportABestRun) {
    struct Case {
        std::vector<double> values;
        double median, least, most, p99;
    };
    const Case cases[] = {
        {{3, 1, 2}, 2, 1, 3, 3},
        {{4, 1, 3, 2}, 2.5, 1, 4, 4},
        {{5}, 5, 5, 5, 5},
    };
    for (const Case& c : cases) {
        Figures f;
        putSpread(f, "x", c.values);
        EXPECT_DOUBLE_EQ(f["x"], c.median);
        EXPECT_DOUBLE_EQ(f["x.min"], c.least);
        EXPECT_DOUBLE_EQ(f["x.max"], c.most);
        EXPECT_DOUBLE_EQ(percentile(c.values, 99), c.p99);
    }
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    EXPECT_DOUBLE_EQ(percentile(hundred, 99), 99);
    EXPECT_TRUE(std::isnan(median({})));
}

TEST(BenchOptions, ReadsTheProgramsTheHintsAndThePartsAsked) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::map<std::string, std::string> env;
        std::vector<std::string> wanted, unwanted;
    };
    const std::vector<std::string> programs = {"--game",    "g", "--logged-game", "l",
                                               "--effects", "e", "--sim",         "s",
                                               "--peer",    "p", "--report",      "r"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = programs;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {with({}), true, {}, {"startup", "cpu", "headless"}, {}},
        {with({"--only", "startup,play"}), true, {}, {"startup", "play"}, {"cpu", "start"}},
        {with({"--game-env", "SDL_VIDEO_X11_XRANDR=0", "--game-env", "A=b=c"}),
         true,
         {{"SDL_VIDEO_X11_XRANDR", "0"}, {"A", "b=c"}},
         {},
         {}},
        {with({"--game-env", "EMPTY="}), true, {{"EMPTY", ""}}, {}, {}},
        {with({"--game-env", "NOVALUE"}), false, {}, {}, {}},
        {{"--game", "g", "--report", "r"}, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        std::vector<char*> argv = {const_cast<char*>("morvex_bench")};
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Options options;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), options), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(options.gameEnv, c.env);
        for (const std::string& part : c.wanted) EXPECT_TRUE(options.wants(part)) << part;
        for (const std::string& part : c.unwanted) EXPECT_FALSE(options.wants(part)) << part;
    }
}

// "Cannot be met" is said only where the least SDL program misses the goal too: a game that
// misses it beside a floor that meets it has only missed it.
TEST(RatioGoal, SaysCannotBeMetOnlyWhereTheFloorMissesItToo) {
    struct Case {
        double most;
        bool atMost;
        double ratio, floorRatio;
        const char* verdict;
    };
    const Case cases[] = {
        {1.3, true, 1.30, 1.34, "met"},  // at most: the goal itself meets it
        {1.3, true, 1.20, NAN, "met"},
        {0.5, false, 0.50, 0.40, "**not met**"},  // under: the goal itself misses it
        {1.3, true, 1.46, 1.29, "**not met**"},
        {1.3, true, 1.46, 1.30, "**not met**"},
        {1.3, true, 1.46, NAN, "**not met**"},  // no floor measured
        {1.3, true, NAN, 1.40, "**not met**"},  // the game not measured
        {1.3, true, 1.46, 1.34, "**cannot be met** through SDL: its floor is 1.34"},
        {0.5, false, 0.76, 0.50, "**cannot be met** through SDL: its floor is 0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ratio << " against " << c.most);
        const RatioGoal goal{c.most, c.atMost};
        EXPECT_EQ(goal.verdict(c.ratio, c.floorRatio), c.verdict);
    }
}

}  // namespace
}  // namespace morvex::bench
