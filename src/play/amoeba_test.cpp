// SPDX-License-Identifier: GPL-2.0-or-later
#include "play/amoeba.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/palette.h"
#include "tests/play_test_support.h"
#include "play/row_completion.h"
#include "playfield/cell_geometry.h"
#include "playfield/piece_catalogue.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

// Drives the amoeba one call at a time and checks it by its counter, its cell and the pixels it
// leaves on the screen. The fixture sets up the pieces, the neighbour table, a board shape and a
// seed, and each test then paints its own blocks. Tests of random choices make the same draws on
// mirror, in the same order as the amoeba's code, to know the outcome beforehand, so a draw added,
// dropped or moved in that code puts the two out of step. Tests of the end of a cell skip the
// eating by writing a counter one short of the end into the state.
constexpr int kBlockColour = kGreen;
// Must differ from the block colour: the start test turns down a cell whose corner has the falling
// piece's colour, while a spread takes it.
constexpr int kFallingColour = kLightRed;
// Must not be black, or a spread that left the well would find nothing there and the missing
// bounds test would go unnoticed.
constexpr int kWallColour = kLightGrey;

struct BoardShape {
    const char* name;
    int16_t cellWidth;
    int16_t cellHeight;
    // Ticks from the one that finds the cell to the one that blackens its last row, both included.
    int callsPerCell;
};

void PrintTo(const BoardShape& shape, std::ostream* os) {
    *os << shape.name;
}

// The calls follow from the height alone. The starting call leaves the counter at 2, so after n
// calls it is n + 1, and the cell ends at 100 + 6 * (height / 2). Height 14 gives 142, so 141
// calls; height 7 halves to 3 and gives 118, so 117 calls; height 25 halves to 12 and gives 172,
// so 171 calls.
const BoardShape kShapes[] = {
    {"Regular", 18, 14, 141}, {"Small", 10, 7, 117},   {"Large", 30, 25, 171},
    {"Wide", 20, 10, 129},    {"Skinny", 10, 14, 141},
};

struct Amoeba : ::testing::Test, testing::HazardFixture {
    // The spread reads its offsets from the table in program, so that table has to be built before
    // a test ticks. Tests that need another shape or seed replace these afterwards.
    void SetUp() override {
        buildPieceCatalogue(program);
        buildAmoebaNeighbours(program);
        program.fallingPiece.fillColour = kFallingColour;
        useShape(kShapes[0]);
        seed(1);
    }

    using HazardFixture::useShape;
    // An overload declared here hides the fixture's own useShape(width, height), which this one
    // calls; the using declaration brings it back into view.
    void useShape(const BoardShape& shape) { useShape(shape.cellWidth, shape.cellHeight); }
    void fillWell(int colour) {
        program.screen.setFillColour(colour);
        program.screen.fillBar(kWellLeft, kWellTop, kWellRight, kWellBottom);
    }
    // The walls of a real game stand right outside the well.
    void paintOutsideWell() {
        program.screen.setFillColour(kWallColour);
        program.screen.fillBar(0, 0, kWellLeft - 1, kWellBottom);
        program.screen.fillBar(kWellRight + 1, 0, ScreenServices::kWidth - 1, kWellBottom);
    }
    // Both corners are inclusive, so a cell reaches from x to x + width - 1. Each comparison adds
    // 0 or 1.
    int blackPixelsIn(int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += pixel(x, y) == kBlack;
        return n;
    }
    int blackPixelsInWell() const {
        return blackPixelsIn(kWellLeft, kWellTop, kWellRight, kWellBottom);
    }
    // Repeats the sum in amoeba.cpp instead of reading it, so that a change there shows up here.
    // The tick that raises the counter to this value finishes the cell: 142 for Regular. Tests
    // that start from one less, 141, therefore need a single tick, which draws the last pair of
    // lines, finishes and perhaps spreads.
    int closingEndCounter() const { return 100 + 6 * (program.cellGeometry.cellHeight / 2); }
};

struct AmoebaShape : Amoeba, ::testing::WithParamInterface<BoardShape> {};

// Every cell of a full well is a candidate, so the amoeba starts at the first start draw.
TEST_P(AmoebaShape, CellTakesItsCycleAndStaysOccupiedUntilTheEnd) {
    useShape(GetParam());
    program.gameSettings.amoeba = kAmoebaHard;
    fillWell(kBlockColour);
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;

    int idleCalls = 0;
    // Hard starts on 4 of 100 draws, about once in 25 calls; the limit only keeps a broken start
    // test from looping for good.
    for (; program.amoebaState.counter == 0 && idleCalls < 10000; ++idleCalls) amoebaTick(program);
    ASSERT_NE(program.amoebaState.counter, 0) << "never started";
    const int x = program.amoebaState.cellX;
    const int y = program.amoebaState.cellY;
    // The cell must lie on the board's grid, counted from the well's left edge across and from y 0
    // down.
    EXPECT_EQ((x - kWellLeft) % w, 0);
    EXPECT_EQ(y % h, 0);
    // The start sets the counter to 1 and the same tick then adds one.
    EXPECT_EQ(program.amoebaState.counter, 2);
    EXPECT_EQ(blackPixelsInWell(), 0) << "the starting call eats nothing";

    // The starting call above belongs to the cycle, so the count begins at 1.
    int calls = 1;
    while (program.amoebaState.counter != 0 && calls < 1000) {
        // Checked before each tick, so the last check comes right before the finishing call. Start
        // test, spread and row completion must go on seeing a block here however much of the cell
        // is gone.
        ASSERT_EQ(pixel(x, y), kBlockColour)
            << "top-left pixel lost before the end, call " << calls;
        amoebaTick(program);
        ++calls;
    }
    EXPECT_EQ(calls, GetParam().callsPerCell);
    // Eating hits random pixels, some of them twice, so it is the closing lines that guarantee a
    // black cell. For height 14 they cover rows 1 to 13 and the finish adds rows 0 and 13; for
    // height 7 they cover rows 1 to 5 and the finish adds rows 0 and 6.
    EXPECT_EQ(blackPixelsIn(x, y, x + w - 1, y + h - 1), w * h) << "cell not wholly black";
    EXPECT_EQ(blackPixelsInWell(), w * h) << "pixels outside the cell were touched";
}

// After a spread the counter is 1, so the first call already eats and the count is the same.
TEST_P(AmoebaShape, CellAfterASpreadTakesTheSameCycle) {
    useShape(GetParam());
    program.gameSettings.amoeba = kAmoebaSpread;
    fillWell(kBlockColour);
    // A counter of 1 after a tick can only come from a spread, since a start already shows 2. In a
    // full well the first cell has a block beside it to move to.
    for (int i = 0; i < 10000 && program.amoebaState.counter != 1; ++i) amoebaTick(program);
    ASSERT_EQ(program.amoebaState.counter, 1) << "never spread";
    const int x = program.amoebaState.cellX;
    const int y = program.amoebaState.cellY;

    int calls = 0;
    // The counter is 1 on entry, which is also the value that ends the loop when the amoeba
    // spreads again, so the tick has to come before the test.
    do {
        ASSERT_EQ(pixel(x, y), kBlockColour)
            << "top-left pixel lost before the end, call " << calls;
        amoebaTick(program);
        ++calls;
    } while (program.amoebaState.counter != 1 && program.amoebaState.counter != 0 && calls < 1000);
    EXPECT_EQ(calls, GetParam().callsPerCell);
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    EXPECT_EQ(blackPixelsIn(x, y, x + w - 1, y + h - 1), w * h);
}

INSTANTIATE_TEST_SUITE_P(BoardShapes, AmoebaShape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

struct StartCase {
    int16_t level;
    // The draw divided by 2 * min(level, 2) must give 4. Easy divides by 2, so 8 and 9 start it;
    // Hard and the two levels above it divide by 4, so 16 to 19 do.
    int firstStartDraw;  // random(100) draws that start the amoeba, inclusive
    int lastStartDraw;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << "amoeba level " << c.level;
}

struct AmoebaStart : Amoeba, ::testing::WithParamInterface<StartCase> {};

// Columns 0-2 empty, 3-5 in the falling piece's colour, 6-9 settled blocks of another colour.
TEST_P(AmoebaStart, StartsOnlyOnItsDrawsAndOnlyOnABlockOfAnotherColour) {
    program.gameSettings.amoeba = GetParam().level;
    for (int row = 0; row < 25; ++row) {
        for (int column = 3; column <= 5; ++column) fillCell(column, row, kFallingColour);
        for (int column = 6; column <= 9; ++column) fillCell(column, row, kBlockColour);
    }
    int starts = 0, onEmpty = 0, onFallingColour = 0;
    for (int call = 0; call < 4000; ++call) {
        // Puts the amoeba back to idle, so each call is a start test and nothing is eaten; the
        // board stays the same for all 4000 calls.
        program.amoebaState.counter = 0;
        const int draw = mirror.random(100);
        bool expectStart = false;
        int column = -1, row = -1;
        // The column and row are drawn only after a start draw that passes. Drawing them on each
        // call would put mirror out of step at the first failed draw.
        if (draw >= GetParam().firstStartDraw && draw <= GetParam().lastStartDraw) {
            column = mirror.random(10);
            row = mirror.random(25);
            expectStart = column >= 6;
            onEmpty += column <= 2;
            onFallingColour += column >= 3 && column <= 5;
        }
        amoebaTick(program);
        ASSERT_EQ(program.amoebaState.counter, expectStart ? 2 : 0) << "call " << call;
        if (expectStart) {
            ++starts;
            EXPECT_EQ(program.amoebaState.cellX, cellX(column));
            EXPECT_EQ(program.amoebaState.cellY, cellY(row));
        }
    }
    // Guards against an empty success: the draws must have reached blocks, empty cells and cells
    // of the falling colour at least once each.
    EXPECT_GT(starts, 0);
    EXPECT_GT(onEmpty, 0);
    EXPECT_GT(onFallingColour, 0);
    EXPECT_EQ(blackPixelsIn(cellX(3), 0, kWellRight, kWellBottom), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, AmoebaStart,
                         ::testing::Values(StartCase{kAmoebaEasy, 8, 9},
                                           StartCase{kAmoebaHard, 16, 19},
                                           StartCase{kAmoebaSpread, 16, 19},
                                           StartCase{kAmoebaSprWide, 16, 19}));

struct Cell {
    int column;
    int row;
    int colour = kBlockColour;
};

struct SpreadCase {
    const char* name;
    int16_t level;
    Cell amoeba;
    std::vector<Cell> blocks;
    std::optional<Cell> movesTo;  // none: the amoeba goes idle
};

// Each case has at most one block to move to, so the random first entry must not matter;
// every case runs under many seeds to try them all.
TEST_F(Amoeba, SpreadMovesOnlyToABlockInsideTheWell) {
    const SpreadCase cases[] = {
        {"left wall, nothing inside", kAmoebaSprWide, {0, 10}, {}, std::nullopt},
        {"right wall, nothing inside", kAmoebaSprWide, {9, 10}, {}, std::nullopt},
        {"top row, nothing inside", kAmoebaSprWide, {5, 0}, {}, std::nullopt},
        {"floor, nothing inside", kAmoebaSprWide, {5, 24}, {}, std::nullopt},
        {"top-left corner to the right", kAmoebaSprWide, {0, 0}, {{1, 0}}, Cell{1, 0}},
        {"bottom-right corner to the left", kAmoebaSprWide, {9, 24}, {{8, 24}}, Cell{8, 24}},
        {"floor to above left", kAmoebaSprWide, {5, 24}, {{4, 23}}, Cell{4, 23}},
        {"top row to below right", kAmoebaSprWide, {5, 0}, {{6, 1}}, Cell{6, 1}},
        {"left wall to below right", kAmoebaSprWide, {0, 10}, {{1, 11}}, Cell{1, 11}},
        {"onto the falling piece's colour",
         kAmoebaSpread,
         {5, 10},
         {{5, 9, kFallingColour}},
         Cell{5, 9}},
        {"Spread skips the diagonals",
         kAmoebaSpread,
         {5, 10},
         {{4, 9}, {6, 9}, {6, 11}, {4, 11}},
         std::nullopt},
        {"Hard never spreads",
         kAmoebaHard,
         {5, 10},
         {{5, 9}, {6, 10}, {5, 11}, {4, 10}},
         std::nullopt},
        {"Easy never spreads",
         kAmoebaEasy,
         {5, 10},
         {{5, 9}, {6, 10}, {5, 11}, {4, 10}},
         std::nullopt},
    };
    for (const SpreadCase& c : cases) {
        for (uint32_t s = 1; s <= 24; ++s) {
            // Names the case and seed in a failure, as the loops would otherwise hide which one it
            // was.
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(s));
            seed(s);
            program.screen.clearPage();
            // With the walls painted, the cells left and right of the well are not black, so only
            // the bounds test keeps the amoeba from moving there.
            paintOutsideWell();
            program.gameSettings.amoeba = c.level;
            fillCell(c.amoeba.column, c.amoeba.row, c.amoeba.colour);
            for (const Cell& b : c.blocks) fillCell(b.column, b.row, b.colour);
            // Regular cells end at 142, so from 141 a single tick closes the cell and makes the
            // spread decision.
            program.amoebaState = {static_cast<int16_t>(closingEndCounter() - 1),
                                   static_cast<int16_t>(cellX(c.amoeba.column)),
                                   static_cast<int16_t>(cellY(c.amoeba.row))};
            amoebaTick(program);
            EXPECT_EQ(pixel(cellX(c.amoeba.column), cellY(c.amoeba.row)), kBlack);
            if (!c.movesTo) {
                EXPECT_EQ(program.amoebaState.counter, 0);
                continue;
            }
            EXPECT_EQ(program.amoebaState.counter, 1);
            EXPECT_EQ(program.amoebaState.cellX, cellX(c.movesTo->column));
            EXPECT_EQ(program.amoebaState.cellY, cellY(c.movesTo->row));
        }
    }
}

struct OrderCase {
    int16_t level;
    // Its length is also the number of table entries walked: 4 for Spread, 8 for SprWide. With
    // blocks at entries 1 and 3 and a first entry of 4, the walk finds 4 empty, wraps to 1 and
    // takes the block above.
    std::vector<Cell> blocks;  // around the amoeba's cell at column 5, row 10
    // By the first entry tried (1..8): the block it moves to, an index into blocks.
    std::vector<int> movesToByFirstEntry;
};

// Two candidate blocks: the table is walked from the drawn entry, wrapping after the last.
TEST_F(Amoeba, SpreadTriesTheNeighboursInTableOrderFromARandomEntry) {
    const OrderCase cases[] = {
        // above (entry 1) and below (entry 3)
        {kAmoebaSpread, {{5, 9}, {5, 11}}, {0, 1, 1, 0}},
        // right (entry 2) and below left (entry 8)
        {kAmoebaSprWide, {{6, 10}, {4, 11}}, {0, 0, 1, 1, 1, 1, 1, 1}},
        // above left (entry 5) and left (entry 4): only a walk from entry 5 meets above left first
        {kAmoebaSprWide, {{4, 9}, {4, 10}}, {1, 1, 1, 1, 0, 1, 1, 1}},
    };
    for (const OrderCase& c : cases) {
        const int entries = static_cast<int>(c.movesToByFirstEntry.size());
        std::set<int> firstEntriesSeen;
        // Stops as soon as each first entry has come up; the check after the loop fails if 200
        // seeds were not enough.
        for (uint32_t s = 1; s <= 200 && static_cast<int>(firstEntriesSeen.size()) < entries; ++s) {
            seed(s);
            // The closing tick draws no random number before the spread does, so the first draw
            // after seeding is the entry it begins at.
            const int first = mirror.random(entries) + 1;
            firstEntriesSeen.insert(first);
            SCOPED_TRACE("level " + std::to_string(c.level) + ", first entry " +
                         std::to_string(first));
            program.screen.clearPage();
            program.gameSettings.amoeba = c.level;
            fillCell(5, 10, kBlockColour);
            for (const Cell& b : c.blocks) fillCell(b.column, b.row, b.colour);
            program.amoebaState = {static_cast<int16_t>(closingEndCounter() - 1),
                                   static_cast<int16_t>(cellX(5)), static_cast<int16_t>(cellY(10))};
            amoebaTick(program);
            const Cell& expected = c.blocks[c.movesToByFirstEntry[first - 1]];
            EXPECT_EQ(program.amoebaState.counter, 1);
            EXPECT_EQ(program.amoebaState.cellX, cellX(expected.column));
            EXPECT_EQ(program.amoebaState.cellY, cellY(expected.row));
        }
        EXPECT_EQ(static_cast<int>(firstEntriesSeen.size()), entries) << "not every entry tried";
    }
}

// With no block left next to it the amoeba idles, and its next call is a fresh start test.
TEST_F(Amoeba, IdleAfterALoneCellStartsAnewAtARandomCell) {
    program.gameSettings.amoeba = kAmoebaSprWide;
    fillCell(5, 10, kBlockColour);
    fillCell(2, 3, kBlockColour);
    program.amoebaState = {static_cast<int16_t>(closingEndCounter() - 1),
                           static_cast<int16_t>(cellX(5)), static_cast<int16_t>(cellY(10))};
    // Taken even though no neighbour is occupied: the spread draws its first entry before it looks
    // at the screen.
    mirror.random(8);  // the spread's first entry
    amoebaTick(program);
    ASSERT_EQ(program.amoebaState.counter, 0);
    // A call hits the one remaining block with a chance of 4 in 100 times 1 in 250, about once in
    // 6250 calls. Should the loop run out, cellX still holds column 5 and the checks after it
    // fail.
    for (int call = 0; call < 100000 && program.amoebaState.counter == 0; ++call) {
        const int draw = mirror.random(100);
        int column = -1, row = -1;
        if (draw / 4 == 4) {
            column = mirror.random(10);
            row = mirror.random(25);
        }
        amoebaTick(program);
        // Any other cell reads as empty, the finished one at column 5 included: most of its rows
        // are still green, but its top-left pixel is black.
        if (column == 2 && row == 3) {
            EXPECT_EQ(program.amoebaState.counter, 2);
        } else {
            ASSERT_EQ(program.amoebaState.counter, 0);
        }
    }
    EXPECT_EQ(program.amoebaState.cellX, cellX(2));
    EXPECT_EQ(program.amoebaState.cellY, cellY(3));
}

// Row completion itself reports the rows: the amoeba's cell sinks with the stack under it and is
// eaten to the end in its new place.
TEST_F(Amoeba, ClearingARowBelowCarriesTheCellAndTheEatingGoesOnThere) {
    program.gameSettings.amoeba = kAmoebaHard;
    program.gameSettings.effectsSpeed = 2;  // no effect: only the clearing matters here
    for (int column = 0; column < 10; ++column) fillCell(column, 24, kBlockColour);
    for (int row = 10; row <= 23; ++row) fillCell(3, row, kBlockColour);
    program.amoebaState = {1, static_cast<int16_t>(cellX(3)), static_cast<int16_t>(cellY(10))};
    for (int call = 0; call < 60; ++call) amoebaTick(program);
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    const int eaten = blackPixelsIn(cellX(3), cellY(10), cellX(3) + w - 1, cellY(10) + h - 1);
    // Random pixels can repeat, so 60 calls may blacken fewer than 60; only the count found here
    // is compared after the row has sunk.
    ASSERT_GT(eaten, 0);

    completeRows(program);
    EXPECT_EQ(program.gameState.lines, 1);
    // Row completion moves the cell but must not tick it or start it over, so the counter stays
    // where 60 calls from 1 left it.
    EXPECT_EQ(program.amoebaState.counter, 61);
    EXPECT_EQ(program.amoebaState.cellY, cellY(11));
    EXPECT_EQ(blackPixelsIn(cellX(3), cellY(11), cellX(3) + w - 1, cellY(11) + h - 1), eaten)
        << "the eaten cell did not sink with its row";

    while (program.amoebaState.counter != 0) amoebaTick(program);
    EXPECT_EQ(blackPixelsIn(cellX(3), cellY(11), cellX(3) + w - 1, cellY(11) + h - 1), w * h);
    for (int row = 12; row <= 24; ++row) EXPECT_EQ(pixel(cellX(3), cellY(row)), kBlockColour);
    // The tower of 14 cells now stands in rows 11 to 24. One of them is eaten, and Hard does not
    // spread, so 13 whole cells are left.
    EXPECT_EQ(blackPixelsInWell(), kWellWidth * kWellHeight - 13 * w * h);
}

// Deep in its closing the cell still completes its row, and the clearing stops the amoeba.
TEST_F(Amoeba, ACellBeingEatenStillCompletesItsRowAndGoesWithIt) {
    program.gameSettings.amoeba = kAmoebaSprWide;
    program.gameSettings.effectsSpeed = 2;
    for (int column = 0; column < 10; ++column) fillCell(column, 24, kBlockColour);
    fillCell(3, 23, kBlockColour);  // a neighbour it could spread to, were it still going
    program.amoebaState = {1, static_cast<int16_t>(cellX(3)), static_cast<int16_t>(cellY(24))};
    // From 1 the counter reaches 136, six calls short of the end at 142. The lines have blackened
    // rows 2 to 12 of the cell, yet its top-left pixel still counts for the row.
    for (int call = 0; call < 135; ++call) amoebaTick(program);
    ASSERT_GE(program.amoebaState.counter, 100);

    completeRows(program);
    EXPECT_EQ(program.gameState.lines, 1);
    EXPECT_EQ(program.amoebaState.counter, 0);
    EXPECT_EQ(pixel(cellX(3), cellY(24)), kBlockColour) << "the neighbour sank into the row";
}

struct RowClearedCase {
    const char* name;
    AmoebaState before;
    // The same y can come twice: once the first row is cleared, the row above it has sunk to that
    // y and is reported there. An amoeba at 322 is carried to 336 by the first report and stopped
    // by the second.
    std::vector<int> clearedRowsY;  // in the order row completion reports them
    AmoebaState after;
};

TEST_F(Amoeba, ClearedRowsStopOrCarryTheAmoeba) {
    // Regular cells: 14 pixels high, bottom row at y 336.
    const RowClearedCase cases[] = {
        {"its own row", {50, 302, 140}, {140}, {0, 302, 140}},
        {"its own row while closing", {120, 302, 140}, {140}, {0, 302, 140}},
        {"a row below", {50, 302, 140}, {154}, {50, 302, 154}},
        {"a row above", {50, 302, 140}, {126}, {50, 302, 140}},
        {"two rows below", {50, 302, 308}, {336, 336}, {50, 302, 336}},
        {"a row below, then its own row sinking into it",
         {50, 302, 322},
         {336, 336},
         {0, 302, 336}},
        {"idle", {0, 302, 100}, {200}, {0, 302, 100}},
    };
    // A stopped amoeba keeps its corner, and an idle one is not carried even if its old corner
    // lies above the cleared row, so the position is compared in those cases too.
    for (const RowClearedCase& c : cases) {
        program.amoebaState = c.before;
        for (int y : c.clearedRowsY) amoebaRowCleared(program, y);
        EXPECT_EQ(program.amoebaState.counter, c.after.counter) << c.name;
        EXPECT_EQ(program.amoebaState.cellX, c.after.cellX) << c.name;
        EXPECT_EQ(program.amoebaState.cellY, c.after.cellY) << c.name;
    }
}

}  // namespace
}  // namespace morvex
