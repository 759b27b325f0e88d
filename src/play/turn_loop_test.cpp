// SPDX-License-Identifier: GPL-2.0-or-later
// Whole games on the headless host with scripted keys: spawning, the keys, the fall timing,
// the hard drop and its bonus, Esc, the end of a game, the sound box and the statistics.
#include "play/turn_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "play/amoeba.h"
#include "play/appearing_blocks.h"
#include "tests/play_test_support.h"
#include "playfield/falling_piece.h"
#include "playfield/game_screen.h"
#include "playfield/piece_catalogue.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::barWithText;
using testing::drawWellRows;
using testing::ObservingHost;
using testing::pixelsOf;
using testing::TempDir;
using testing::WellRows;

constexpr int64_t kMs = 1000;
constexpr int kTPiece = 1;
constexpr int kTFill = 9;

Keystroke arrow(uint8_t scan) {
    return Keystroke::extendedKey(scan);
}
Keystroke plain(uint8_t code) {
    return Keystroke::plain(code);
}
const Keystroke kEsc = plain(kKeyEsc);

// A program ready for a game on the headless host, as start-up leaves it.
struct GameRig {
    GameRig() : program(host, dir.path()) {
        program.console.randomize();
        buildPieceCatalogue(program);
        program.screen.openGraphics();
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    }

    // What the main loop does before a game; the first piece is then firstPiece.
    void prepareGame(int firstPiece = kTPiece) {
        program.screen.clearPage();
        startNewGame(program);
        drawGameScreen(program);
        dealNextPiece(program);
        if (firstPiece > 0) program.gameState.nextPiece = static_cast<int16_t>(firstPiece);
    }

    template <typename Case>
    void configure(const Case& c) {
        program.gameSettings.startLevel = c.startLevel;
        program.gameSettings.amoeba = c.amoeba;
        program.gameSettings.appearingBlocks = c.appearingBlocks;
    }

    void keysAt(int64_t atMs, const std::vector<Keystroke>& keys) {
        for (const Keystroke& k : keys) host.scheduleKey(atMs * kMs, k);
    }

    int cellWidth() const { return program.cellGeometry.cellWidth; }
    int cellHeight() const { return program.cellGeometry.cellHeight; }
    int pixel(int x, int y) const { return program.screen.pixelOf(0, x, y); }

    std::vector<uint8_t> region(int x1, int y1, int x2, int y2) const {
        std::vector<uint8_t> out;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) out.push_back(static_cast<uint8_t>(pixel(x, y)));
        return out;
    }

    TempDir dir;
    ObservingHost host;
    Program program;
};

class TurnLoopTest : public ::testing::Test, protected GameRig {};

struct SpawnCase {
    const char* name;
    int16_t boardShape;
    int spawnX;
};

class TurnLoopSpawnTest : public TurnLoopTest, public ::testing::WithParamInterface<SpawnCase> {};

// Esc at once lands the first piece where it appeared.
TEST_P(TurnLoopSpawnTest, APieceAppearsJustLeftOfTheMiddleAtTheTop) {
    program.gameSettings.boardShape = GetParam().boardShape;
    prepareGame();
    keysAt(0, {kEsc});

    playGame(program);

    const int x = GetParam().spawnX;
    EXPECT_EQ(spawnX(program), x);
    EXPECT_EQ(program.fallingPiece.originX, x);
    EXPECT_EQ(program.fallingPiece.originY, 0);
    // The T: three cells along the top line, one under the middle one.
    for (int cx = 0; cx < 3; ++cx) EXPECT_EQ(pixel(x + cx * cellWidth(), 0), kTFill) << cx;
    EXPECT_EQ(pixel(x + cellWidth(), cellHeight()), kTFill);
    EXPECT_EQ(pixel(x, cellHeight()), 0);
    EXPECT_EQ(pixel(x - cellWidth(), 0), 0);
    EXPECT_EQ(pixel(x + 3 * cellWidth(), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, TurnLoopSpawnTest,
                         ::testing::Values(SpawnCase{"Regular", 0, 302}, SpawnCase{"Small", 1, 310},
                                           SpawnCase{"Large", 2, 290}, SpawnCase{"Wide", 3, 290},
                                           SpawnCase{"Skinny", 4, 310}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    std::vector<Keystroke> keys;
    int originX;
    int originY;
    int xExtent;
    int yExtent;
    uint8_t moveLeftBinding = kScanLeft;
    uint8_t rotateBinding = kKeyEnter;
    uint8_t speedDownBinding = kScanUp;
};

// The T on the Regular board spawns at x 302; its right wall bound is x 356.
const KeyCase kKeyCases[] = {
    {"NoKey", {}, 302, 0, 2, 1},
    {"Left", {arrow(kScanLeft)}, 284, 0, 2, 1},
    {"CapitalKIsLeft", {plain('K')}, 284, 0, 2, 1},
    {"LeftStopsAtTheWall", std::vector<Keystroke>(6, arrow(kScanLeft)), 230, 0, 2, 1},
    {"Right", {arrow(kScanRight)}, 320, 0, 2, 1},
    {"CapitalMIsRight", {plain('M')}, 320, 0, 2, 1},
    {"RightStopsAtTheWall", std::vector<Keystroke>(5, arrow(kScanRight)), 356, 0, 2, 1},
    {"SpeedDownOneRow", {arrow(kScanUp)}, 302, 14, 2, 1},
    {"SpeedDownThreeRows", std::vector<Keystroke>(3, arrow(kScanUp)), 302, 42, 2, 1},
    {"CapitalHIsSpeedDown", {plain('H')}, 302, 14, 2, 1},
    {"Rotate", {plain(kKeyEnter)}, 302, 0, 1, 2},
    {"UnboundKeyDoesNothing", {plain('a'), arrow(kScanF1)}, 302, 0, 2, 1},
    {"ReboundLeft", {plain('a'), arrow(kScanLeft)}, 284, 0, 2, 1, 'a'},
    {"OneCodeRunsEveryBindingItMatches", {plain('z')}, 284, 14, 1, 2, 'z', 'z', 'z'},
};

class TurnLoopKeyTest : public TurnLoopTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TurnLoopKeyTest, EachKeyActsOnceAndEscLandsThePieceWhereItIs) {
    const KeyCase& c = GetParam();
    program.keyBindings.moveLeft = c.moveLeftBinding;
    program.keyBindings.rotate = c.rotateBinding;
    program.keyBindings.speedDown = c.speedDownBinding;
    prepareGame();
    std::vector<Keystroke> keys = c.keys;
    keys.push_back(kEsc);
    keysAt(0, keys);

    playGame(program);

    const FallingPiece& piece = program.fallingPiece;
    EXPECT_EQ(piece.originX, c.originX);
    EXPECT_EQ(piece.originY, c.originY);
    EXPECT_EQ(piece.xExtent, c.xExtent);
    EXPECT_EQ(piece.yExtent, c.yExtent);
    EXPECT_EQ(program.lastKey, kKeyEsc);
    EXPECT_EQ(program.gameState.score, 2);
    EXPECT_EQ(pixel(piece.originX, piece.originY), kTFill);  // the T's top-left cell, both ways up
}

INSTANTIATE_TEST_SUITE_P(Keys, TurnLoopKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnLoopTest, EscClearsTheRowThePieceCompletesWithItsEffectAndEndsTheGame) {
    prepareGame();
    // Two rows down the T's top fills the gap of row 2; a block above sinks into it.
    drawWellRows(program, {{1, "3........."}, {2, "4444...444"}});
    keysAt(0, {arrow(kScanUp), arrow(kScanUp), kEsc});

    playGame(program);

    EXPECT_EQ(program.lastKey, kKeyEsc);
    EXPECT_EQ(program.gameState.score, 2 + 100);
    EXPECT_EQ(program.gameState.lines, 1);
    EXPECT_EQ(pixel(230, 28), 3);
    EXPECT_EQ(pixel(302, 28), 0);
    EXPECT_EQ(pixel(320, 42), kTFill);  // the T's lower cell stays
    EXPECT_EQ(pixel(230, 14), 0);
    // Three ticks for the keys, then the Regular effect's 350 ms.
    EXPECT_EQ(host.nowUs(), 3 * kTickUs + 350 * kMs);
    EXPECT_EQ(testing::countTones(host.toneLog(), 700), 5);
}

struct DropCase {
    const char* name;
    int16_t boardShape;
    int rows;
    int32_t bonus;
};

// The bonus is 2 points per 7 pixels fallen, rounded down.
const DropCase kDropCases[] = {
    {"RegularTenRows", 0, 10, 40}, {"SmallTenRows", 1, 10, 20}, {"LargeOneRow", 2, 1, 6},
    {"WideThreeRows", 3, 3, 8},    {"CannotMove", 0, 0, 0},
};

class TurnLoopDropTest : public TurnLoopTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(TurnLoopDropTest, TheDropAddsItsBonusAndThePieceLandsWhereItStopped) {
    const DropCase& c = GetParam();
    program.gameSettings.boardShape = c.boardShape;
    prepareGame();
    // A floor under the T's lower cell, c.rows rows down; one gap keeps it from being full.
    const int floorRow = c.rows + 2;
    drawWellRows(program, {{floorRow, std::string(180 / cellWidth() - 1, '5')}});
    keysAt(0, {arrow(kScanDown)});
    keysAt(1, {kEsc});  // lands the next piece at the top

    playGame(program);

    const int landings = c.rows > 0 ? 2 : 1;
    EXPECT_EQ(program.gameState.score, c.bonus + 2 * landings);
    EXPECT_EQ(program.lastKey, c.rows > 0 ? kKeyEsc : kScanDown);
    EXPECT_EQ(pixel(spawnX(program) + cellWidth(), (c.rows + 1) * cellHeight()), kTFill);
    const int dealt = std::accumulate(program.gameState.statistics.begin(),
                                      program.gameState.statistics.end(), 0);
    EXPECT_EQ(dealt, landings);
}

INSTANTIATE_TEST_SUITE_P(Drops, TurnLoopDropTest, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The landing's 2 points and the drop bonus wrap the 32-bit score round at its top.
TEST_F(TurnLoopTest, LandingAndDropPointsWrapTheScoreAtItsThirtyTwoBits) {
    const struct {
        bool drop;
        int32_t before;
        int32_t after;
    } cases[] = {
        {false, INT32_MAX - 2, INT32_MAX},
        {false, INT32_MAX - 1, INT32_MIN},
        {false, INT32_MAX, INT32_MIN + 1},
        // 2 * (23 rows * 14 px / 7) = 92 for the drop, then 2 for each of two landings.
        {true, INT32_MAX - 95, INT32_MIN},
        {true, INT32_MAX - 50, INT32_MIN + 45},
    };
    for (const auto& c : cases) {
        prepareGame();
        program.gameState.score = c.before;
        const int64_t now = host.nowUs() / kMs;
        if (c.drop) {
            keysAt(now, {arrow(kScanDown)});
            keysAt(now + 1, {kEsc});
        } else {
            keysAt(now, {kEsc});
        }
        playGame(program);
        EXPECT_EQ(program.gameState.score, c.after) << c.before << (c.drop ? " drop" : "");
    }
}

TEST_F(TurnLoopTest, HardDropStepsEverySixMilliseconds) {
    prepareGame();
    keysAt(0, {arrow(kScanDown)});
    keysAt(1, {kEsc});
    std::vector<int> seenRows;
    host.onWait = [&] { seenRows.push_back(program.fallingPiece.originY / 14); };

    playGame(program);

    // One tick for the key, then 24 steps down to the floor and the 24th drawn place, 6 ms each.
    EXPECT_EQ(program.gameState.score, 2 * (23 * 14 / 7) + 4);
    EXPECT_EQ(host.nowUs(), kTickUs + 24 * 6 * kMs + kTickUs);
    ASSERT_GE(seenRows.size(), 25u);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(seenRows[1 + row], row) << row;
}

TEST_F(TurnLoopTest, AGameEndsWhenAPieceRestsAtTheTopLineNotOneRowBelow) {
    prepareGame();
    // The first T comes to rest one row down; the next piece has no room to fall.
    drawWellRows(program, {{3, "555555555."}});

    playGame(program);

    const GameState& state = program.gameState;
    EXPECT_EQ(std::accumulate(state.statistics.begin(), state.statistics.end(), 0), 2);
    EXPECT_EQ(program.fallingPiece.originY, 0);
    EXPECT_EQ(state.score, 4);
    EXPECT_EQ(program.lastKey, 0);
    // The T's one fall and the two blocked fall steps, 800 ms each at level 0.
    EXPECT_EQ(host.nowUs(), 3 * 800 * kMs);
}

struct TimingCase {
    const char* name;
    int16_t startLevel;
    int64_t escMs;
    int rows;
};

// FallDelay ticks of 80 us a row: 800 ms at level 0, 188 ms at level 9.
const TimingCase kTimingCases[] = {
    {"LevelZeroBeforeTheFirstRow", 0, 790, 0}, {"LevelZeroAfterTheFirstRow", 0, 810, 1},
    {"LevelZeroTwoRows", 0, 1610, 2},          {"LevelNineFourRows", 9, 930, 4},
    {"LevelNineFiveRows", 9, 950, 5},
};

class TurnLoopTimingTest : public TurnLoopTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TurnLoopTimingTest, APieceFallsARowEveryFallDelayTicks) {
    const TimingCase& c = GetParam();
    program.gameSettings.startLevel = c.startLevel;
    prepareGame();
    keysAt(c.escMs, {kEsc});

    playGame(program);

    EXPECT_EQ(program.fallingPiece.originY, c.rows * 14);
}

INSTANTIATE_TEST_SUITE_P(Timing, TurnLoopTimingTest, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Four turns: three pieces dropped, the fourth left at the top with Esc.
TEST_F(TurnLoopTest, PreviewShowsOnlyTheLatestNextPieceAndNothingWhenSwitchedOff) {
    for (int16_t showNext : {1, 0}) {
        SCOPED_TRACE(showNext);
        program.gameSettings.showNext = showNext;
        prepareGame();
        const Rect preview{21, 200, 199, 269};
        const std::vector<uint8_t> before = pixelsOf(program.screen, 0, preview);
        const int64_t startMs = host.nowUs() / kMs;
        keysAt(startMs, std::vector<Keystroke>(3, arrow(kScanDown)));
        keysAt(startMs + 1, {kEsc});
        std::vector<int> shownNext;
        host.onWait = [&] { shownNext.push_back(program.gameState.nextPiece); };

        playGame(program);

        const std::vector<uint8_t> after = pixelsOf(program.screen, 0, preview);
        if (showNext == 0) {
            EXPECT_EQ(after, before);
            continue;
        }
        const int next = program.gameState.nextPiece;
        ASSERT_NE(std::count(shownNext.begin(), shownNext.end(), next), shownNext.size())
            << "the fixture needs an earlier preview of another piece";
        const PieceShape& shape = program.pieceCatalogue[next];
        for (int i = 0; i < shape.cellCount; ++i) {
            const int x = 74 + shape.cells[i].x * 18, y = 200 + shape.cells[i].y * 14;
            EXPECT_EQ(pixel(x, y), pieceFillColour(next)) << i;
        }
        const int lit = static_cast<int>(after.size()) -
                        static_cast<int>(std::count(after.begin(), after.end(), 0));
        EXPECT_EQ(lit, shape.cellCount * 18 * 14);  // nothing else is left in the box
    }
}

TEST_F(TurnLoopTest, CtrlSShowsTheSoundBoxForHalfASecondAndRestoresTheWell) {
    prepareGame();
    drawWellRows(program,
                 {{9, "12.3.45..6"}, {10, ".7.12.3..."}, {11, "4.5.6.7..."}, {12, "....1234.."}});
    const std::vector<uint8_t> under = region(280, 130, 360, 170);
    keysAt(0, {plain(kKeyCtrlS)});
    keysAt(600, {plain(kKeyCtrlS)});
    keysAt(1200, {kEsc});
    struct Seen {
        int64_t atUs;
        bool soundOn;
        std::vector<uint8_t> box;
    };
    std::vector<Seen> boxes;
    std::vector<int64_t> waits;
    host.onWait = [&] {
        waits.push_back(host.nowUs());
        if (pixel(280, 130) == 15 && pixel(360, 170) == 15)
            boxes.push_back(
                {host.nowUs(), program.gameSettings.soundOn, region(280, 130, 360, 170)});
    };

    playGame(program);

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(boxes[0].soundOn);
    EXPECT_TRUE(boxes[1].soundOn);
    EXPECT_TRUE(program.gameSettings.soundOn);
    // The box as it must look, drawn on the spare page: a white outline round black, and the
    // two lines of text centred.
    const auto expectedBox = [&](const char* setting) {
        ScreenServices& screen = program.screen;
        screen.setActivePage(1);
        screen.setFillColour(0);
        screen.fillBar(280, 130, 360, 170);
        screen.setDrawColour(15);
        screen.drawRectangle(280, 130, 360, 170);
        screen.setTextStyle(Font::Default, 1);
        screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
        screen.drawText(320, 142, "Sound");
        screen.drawText(320, 160, setting);
        screen.setActivePage(0);
        return pixelsOf(screen, 1, Rect{280, 130, 360, 170});
    };
    for (const Seen& seen : boxes) {
        const auto next = std::upper_bound(waits.begin(), waits.end(), seen.atUs);
        ASSERT_NE(next, waits.end());
        EXPECT_EQ(*next - seen.atUs, 500 * kMs);
        EXPECT_EQ(seen.box, expectedBox(seen.soundOn ? "On" : "Off"));
    }
    EXPECT_EQ(region(280, 130, 360, 170), under);
}

TEST_F(TurnLoopTest, InsaneSetCountsPieceThirteenInRowThree) {
    program.gameSettings.blockSet = 2;
    prepareGame(13);
    const int top = program.statisticsTop;
    const auto counterBar = [&](int row) {
        return Rect{510, top + 21 * row, 619, top + 21 * row + 12};
    };
    std::vector<std::vector<uint8_t>> before;
    for (int row = 1; row <= 5; ++row)
        before.push_back(pixelsOf(program.screen, 0, counterBar(row)));
    keysAt(0, {kEsc});

    playGame(program);

    const GameState& state = program.gameState;
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(state.statistics[slot], slot == 3 ? 1 : 0);
    for (int row = 1; row <= 5; ++row) {
        if (row == 3) continue;
        EXPECT_EQ(pixelsOf(program.screen, 0, counterBar(row)), before[row - 1]) << row;
    }
    EXPECT_EQ(pixelsOf(program.screen, 0, counterBar(3)),
              barWithText(program.screen, counterBar(3), 1, 600, top + 63 + 10,
                          HorizontalJustify::Right, VerticalJustify::Bottom, "1"));
    EXPECT_EQ(pixel(spawnX(program), 0), pieceFillColour(13));
}

struct HazardCase {
    const char* name;
    int16_t startLevel;
    int16_t amoeba;
    int16_t appearingBlocks;
    std::vector<Keystroke> keysAtStart;
    int64_t escMs;
    int turns;
    // The tick counts that the hazard checks see while the first piece stands at the top.
    std::vector<int> counts;
};

std::vector<int> everyTick(int last) {
    std::vector<int> counts(last);
    std::iota(counts.begin(), counts.end(), 1);
    return counts;
}

// In each case the second fall wait, if any, ends before tick 690.
const HazardCase kHazardCases[] = {
    {"AFullWaitGivesBothTheirTicks", 0, kAmoebaHard, kAppearingMany, {}, 810, 1, everyTick(10000)},
    {"AppearingBlocksAlone", 0, kAmoebaOff, kAppearingSome, {}, 810, 1, everyTick(10000)},
    {"AmoebaAlone", 0, kAmoebaSpread, kAppearingOff, {}, 810, 1, everyTick(10000)},
    // At level 6 the wait is 4900 ticks, 7 x 700: speeding down jumps to a tick of the amoeba.
    {"SpeedDownOntoAnAmoebaTick", 6, kAmoebaHard, kAppearingMany, {arrow(kScanUp)}, 1, 1, {4900}},
    {"SpeedDownBeforeTick690", 0, kAmoebaHard, kAppearingMany, {arrow(kScanUp)}, 1, 1, {10000}},
    {"DropBeforeTick690", 0, kAmoebaHard, kAppearingMany, {arrow(kScanDown)}, 1, 2, {1}},
};

class TurnLoopHazardTest : public TurnLoopTest, public ::testing::WithParamInterface<HazardCase> {
  protected:
    // The same game start in a second program, with the hazard steps that the counts call for
    // made directly: both programs must then be at the same place in their random sequence.
    static int nextRandomOfReplay(const HazardCase& c, int extraSteps) {
        GameRig replay;
        replay.configure(c);
        replay.prepareGame();
        Program& p = replay.program;
        dealNextPiece(p);
        loadFallingPiece(p, kTPiece);
        p.fallingPiece.originX = static_cast<int16_t>(spawnX(p));
        p.fallingPiece.originY = 0;
        drawFallingPiece(p);
        for (const int count : c.counts) {
            if (count % 700 == 0 && c.amoeba != kAmoebaOff) amoebaTick(p);
            if (count % 690 == 0 && c.appearingBlocks != kAppearingOff) appearingBlocksTick(p);
        }
        for (int i = 0; i < extraSteps; ++i) {
            if (c.amoeba != kAmoebaOff) amoebaTick(p);
            if (c.amoeba == kAmoebaOff) appearingBlocksTick(p);
        }
        for (int turn = 1; turn < c.turns; ++turn) dealNextPiece(p);
        return p.console.random(1 << 30);
    }
};

TEST_P(TurnLoopHazardTest, HazardsStepOnEvery700thAnd690thTickOfAFallWait) {
    const HazardCase& c = GetParam();
    configure(c);
    prepareGame();
    keysAt(0, c.keysAtStart);
    keysAt(c.escMs, {kEsc});
    // Left over from an earlier game: a game starts with the amoeba idle.
    program.amoebaState = {50, 230, 336};

    playGame(program);

    ASSERT_EQ(program.lastKey, kKeyEsc);
    const int32_t dealt = std::accumulate(program.gameState.statistics.begin(),
                                          program.gameState.statistics.end(), 0);
    ASSERT_EQ(dealt, c.turns);
    const int next = program.console.random(1 << 30);
    EXPECT_EQ(next, nextRandomOfReplay(c, 0));
    // The comparison notices a single hazard step more.
    EXPECT_NE(next, nextRandomOfReplay(c, 1));
}

INSTANTIATE_TEST_SUITE_P(Hazards, TurnLoopHazardTest, ::testing::ValuesIn(kHazardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole program in morvex-sim: Enter on the options screen starts a game whose first piece
// falls a row after 800 ms of the sim's clock; a drop and Esc end it, and it stays ended.
TEST(TurnLoopInSim, AGameFromTheOptionsScreenFallsOnTheSimClockAndEndsWithEsc) {
    TempDir dir;
    SimRunner sim({dir.path(), 7, false});
    std::string error;
    const auto run = [&](const std::string& line) {
        ASSERT_TRUE(sim.executeLine(line, error)) << error;
    };
    const auto dealt = [&] {
        const auto& statistics = sim.program().gameState.statistics;
        return std::accumulate(statistics.begin(), statistics.end(), 0);
    };
    run("wait 100");
    run("key Enter");
    for (int ms = 0; ms < 1000 && dealt() == 0; ++ms) run("wait 1");
    ASSERT_EQ(dealt(), 1);
    const FallingPiece& piece = sim.program().fallingPiece;

    run("wait 795");
    EXPECT_EQ(piece.originY, 0);
    run("wait 10");
    EXPECT_EQ(piece.originY, 14);

    run("key Down");
    run("wait 300");
    EXPECT_EQ(dealt(), 2);
    const int32_t afterDrop = sim.program().gameState.score;
    // From row 1 to the floor, 22 or 23 rows of 14 pixels at 2 points per 7, and the landing.
    EXPECT_GE(afterDrop, 2 * (22 * 14 / 7) + 2);
    EXPECT_LE(afterDrop, 2 * (23 * 14 / 7) + 2);
    run("key Esc");
    run("wait 100");
    EXPECT_EQ(sim.program().lastKey, kKeyEsc);
    EXPECT_EQ(sim.program().gameState.score, afterDrop + 2);
    run("wait 3000");
    EXPECT_EQ(dealt(), 2);
    EXPECT_FALSE(sim.exited());
}

}  // namespace
}  // namespace morvex
