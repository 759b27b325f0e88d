// SPDX-License-Identifier: GPL-2.0-or-later
#include "play/appearing_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/palette.h"
#include "tests/play_test_support.h"
#include "play/turn_loop.h"
#include "playfield/cell_geometry.h"
#include "playfield/game_screen.h"
#include "playfield/piece_catalogue.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

constexpr int kBlockColour = kGreen;
constexpr int kFallingColour = kLightRed;

struct BoardShape {
    const char* name;
    int16_t cellWidth;
    int16_t cellHeight;
};

void PrintTo(const BoardShape& shape, std::ostream* os) {
    *os << shape.name;
}

const BoardShape kShapes[] = {
    {"Regular", 18, 14}, {"Small", 10, 7}, {"Large", 30, 25}, {"Wide", 20, 10}, {"Skinny", 10, 14},
};

struct AppearingBlocks : ::testing::Test, testing::HazardFixture {
    void SetUp() override {
        program.fallingPiece.fillColour = kFallingColour;
        seed(7);
    }

    using HazardFixture::useShape;
    void useShape(const BoardShape& shape) { useShape(shape.cellWidth, shape.cellHeight); }
    int occupiedCells() const {
        int n = 0;
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < columns(); ++c) n += pixel(cellX(c), cellY(r)) != kBlack;
        return n;
    }
};

// A column from the top down: '.' empty, 'o' a block, 'f' a block in the falling piece's colour.
// The middle character repeats until the bottom part begins.
struct ColumnCase {
    const char* name;
    const char* top;
    char middle;
    const char* bottom;
    std::optional<int> landingRow;  // from the top, or negative from the floor (-1 the bottom row)
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name;
}

const ColumnCase kColumns[] = {
    {"empty column", "", '.', "", -1},
    {"full column", "", 'o', "", std::nullopt},
    {"top cell empty over an occupied second cell", ".", 'o', "", 0},
    {"a hole under an overhang", "...o..", 'o', "", 2},
    {"an overhang in the falling colour passed over", "...f..", 'o', "", 5},
    {"falling-colour blocks down to the floor", "...", 'f', "", std::nullopt},
    {"falling-colour block alone on the floor", "", '.', "f", std::nullopt},
    {"a falling-colour cell hanging over an empty column", "...f", '.', "", -1},
    {"a stack topped by the falling colour", "..ff", 'o', "", std::nullopt},
    {"a single block on the floor", "", '.', "o", -2},
};

struct AppearingColumn : AppearingBlocks,
                         ::testing::WithParamInterface<std::tuple<BoardShape, ColumnCase>> {};

// The column under test is column 2; its neighbours are full, so reading the wrong column shows.
TEST_P(AppearingColumn, LandingCellOfTheColumnSearch) {
    const auto& [shape, column] = GetParam();
    useShape(shape);
    for (int c = 0; c < columns(); ++c)
        if (c != 2)
            for (int r = 0; r < rows(); ++r) fillCell(c, r, kBlockColour);
    const std::string top = column.top;
    const std::string bottom = column.bottom;
    for (int r = 0; r < rows(); ++r) {
        char content = column.middle;
        if (r < static_cast<int>(top.size()))
            content = top[r];
        else if (r >= rows() - static_cast<int>(bottom.size()))
            content = bottom[r - (rows() - static_cast<int>(bottom.size()))];
        if (content != '.') fillCell(2, r, content == 'f' ? kFallingColour : kBlockColour);
    }

    std::optional<int> expectedY;
    if (column.landingRow)
        expectedY =
            cellY(*column.landingRow >= 0 ? *column.landingRow : rows() + *column.landingRow);
    const int y = appearingBlockLandingY(program, cellX(2));
    EXPECT_EQ(y, expectedY.value_or(-1));
}

INSTANTIATE_TEST_SUITE_P(Columns, AppearingColumn,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::ValuesIn(kColumns)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                                std::get<1>(info.param).name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct DrawCase {
    int16_t level;
    std::array<bool, 100> places;  // by the random(100) draw of the start test
};

void PrintTo(const DrawCase& c, std::ostream* os) {
    *os << "appearing level " << c.level;
}

DrawCase drawCase(int16_t level, std::initializer_list<int> placingDraws) {
    DrawCase c{level, {}};
    for (int d : placingDraws) c.places[d] = true;
    return c;
}

struct AppearingDraws : AppearingBlocks, ::testing::WithParamInterface<DrawCase> {};

// The draws come start test, column, colour, and the colour only when a block is drawn: the
// mirror keeps in step through thousands of calls only if that order holds, also once columns are
// full. The stacks are counted here, so the landing row is known without the column search.
TEST_P(AppearingDraws, PlacesOnItsStartDrawsInARandomColumnAndColour) {
    useShape(kShapes[2]);  // Large: 6 columns of 14 rows fill up within the run
    program.gameSettings.appearingBlocks = GetParam().level;
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    std::array<int, 6> stackHeight{};
    int placed = 0;
    for (int call = 0; call < 20000; ++call) {
        const int draw = mirror.random(100);
        std::optional<int> column;
        if (GetParam().places[draw]) column = mirror.random(kWellWidth) / w;
        appearingBlocksTick(program);
        if (!column || stackHeight[*column] == rows()) {
            ASSERT_EQ(occupiedCells(), placed) << "call " << call;
            continue;
        }
        const int colour = mirror.random(7) + 1;
        const int x = cellX(*column);
        const int y = cellY(rows() - 1 - stackHeight[*column]);
        ++stackHeight[*column];
        ++placed;
        ASSERT_EQ(occupiedCells(), placed) << "call " << call;
        EXPECT_EQ(pixel(x, y), colour) << "call " << call;
        EXPECT_EQ(pixel(x + w - 1, y + h - 1), colour + 8) << "shadow, call " << call;
    }
    EXPECT_EQ(placed, 6 * rows()) << "the run should fill the well";
}

INSTANTIATE_TEST_SUITE_P(Levels, AppearingDraws,
                         ::testing::Values(drawCase(kAppearingSome, {3}),
                                           drawCase(kAppearingMany, {6, 7})));

// What a game showed up to its first landing, watched at every wait of the program.
struct FirstLanding {
    int firstBlockColumn = -1;  // where the first appearing block came to the floor
    bool rowFullBeforeLanding = false;
    bool rowClearedBeforeLanding = false;
    int scoreBeforeLanding = -1;
    int linesAtSecondTurn = -1;
};

// A Regular game with Many appearing blocks whose first piece (the T, fill 9) falls untouched
// until Esc in the second turn. The fixture fills the bottom row in white but for gapColumn.
FirstLanding playToSecondTurn(uint32_t seed, int gapColumn) {
    testing::TempDir dir;
    testing::ObservingHost host;
    Program program(host, dir.path());
    host.setSeed(seed);
    program.console.randomize();
    buildPieceCatalogue(program);
    program.screen.openGraphics();
    program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    program.gameSettings.appearingBlocks = kAppearingMany;
    program.screen.clearPage();
    startNewGame(program);
    drawGameScreen(program);
    dealNextPiece(program);
    program.gameState.nextPiece = 1;

    constexpr int w = 18, h = 14, bottomY = kWellHeight - h;
    if (gapColumn >= 0) {
        program.screen.setFillColour(kWhite);
        for (int c = 0; c < 10; ++c)
            if (c != gapColumn)
                program.screen.fillBar(230 + c * w, bottomY, 230 + c * w + w - 1, 349);
    }
    auto turns = [&] {
        int n = 0;
        for (int16_t count : program.gameState.statistics) n += count;
        return n;
    };
    FirstLanding seen;
    bool rowWasFull = false;
    host.onWait = [&] {
        if (turns() >= 2) {
            if (seen.linesAtSecondTurn < 0) seen.linesAtSecondTurn = program.gameState.lines;
            return;
        }
        if (program.gameState.score != 0) return;  // the first landing is under way
        int occupied = 0;
        for (int c = 0; c < 10; ++c) {
            const int colour = program.screen.pixelOf(0, 230 + c * w, bottomY);
            occupied += colour != kBlack;
            if (seen.firstBlockColumn < 0 && colour >= 1 && colour <= 7) seen.firstBlockColumn = c;
        }
        if (occupied == 10) {
            rowWasFull = true;
            seen.rowFullBeforeLanding = true;
            seen.scoreBeforeLanding = program.gameState.score;
        } else if (rowWasFull) {
            seen.rowClearedBeforeLanding = true;
        }
    };
    // The first piece needs about 20 s to fall through the well.
    host.scheduleKey(26'000'000, Keystroke::plain(kKeyEsc));
    playGame(program);
    return seen;
}

// Row completion runs only at a landing: a row that an appearing block fills stays full, without
// points, until the falling piece lands.
TEST(AppearingBlocksGame, ARowTheBlockCompletesIsClearedOnlyAtTheNextLanding) {
    constexpr uint32_t kSeed = 3;
    // In an empty well the first block comes to the floor; the draws up to it do not depend on
    // what lies on the floor, so a second game with the same seed can leave the gap right there.
    const FirstLanding probe = playToSecondTurn(kSeed, -1);
    ASSERT_GE(probe.firstBlockColumn, 0) << "no block appeared before the first landing";

    const FirstLanding game = playToSecondTurn(kSeed, probe.firstBlockColumn);
    EXPECT_TRUE(game.rowFullBeforeLanding) << "the block did not complete the bottom row";
    EXPECT_FALSE(game.rowClearedBeforeLanding);
    EXPECT_EQ(game.scoreBeforeLanding, 0);
    EXPECT_EQ(game.linesAtSecondTurn, 1);
}

}  // namespace
}  // namespace morvex
