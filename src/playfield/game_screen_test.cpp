// SPDX-License-Identifier: GPL-2.0-or-later
// The game screen per block set and preview setting: walls, panels, statistics rows, the text
// settings it leaves, the texts once the fonts draw, and the starting garbage with its draws.
#include "playfield/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "playfield/cells.h"
#include "tests/playfield_test_support.h"

namespace morvex {
namespace {

using testing::PlayfieldProgram;

// Draws the game screen in memory and reads page 0 back pixel by pixel, comparing it with expected
// geometry, texts and garbage. The layout tests share a fixture that sets the block set and the
// preview, clears the page and draws before the test body runs. The text tests draw each string
// alone in a second program and look for the same glyph pixels in the first. The garbage test runs
// a second generator in step with the program's, so the order and number of random draws are
// checked along with the picture.
constexpr int kWall = 9;

// Each step is used twice before it grows by one: 1, 1, 2, 2, 3, 3 and so on. The last step, 15,
// occurs once and ends the list at 225.
TEST(WallLineDistances, FollowTheGrowingStepRule) {
    const std::vector<int> expected = {0,   1,   2,   4,   6,   9,   12,  16,  20,  25,
                                       30,  36,  42,  49,  56,  64,  72,  81,  90,  100,
                                       110, 121, 132, 144, 156, 169, 182, 196, 210, 225};
    EXPECT_EQ(wallLineDistances(), expected);
}

// The two walls mirror each other around the well, which spans x 230 to 409. Distance 0 gives 229
// and 410, the columns touching it, and distance 225 gives 4 and 635.
bool isWallX(int x) {
    for (const int d : wallLineDistances())
        if (x == 229 - d || x == 410 + d) return true;
    return false;
}

// Both corners belong to the box, so the outline lies on x1, x2, y1 and y2 themselves.
struct Box {
    int x1, y1, x2, y2;
};

// With 7, 10 or 5 rows the top is 321 - 21 * rows, for example 321 - 147 = 174, which puts the
// last row at y 321. Fifteen rows start at 1 instead.
struct LayoutCase {
    int blockSet;
    bool showNext;
    int statisticsTop, firstPiece, rows;
};

class GameScreenLayout : public ::testing::TestWithParam<LayoutCase> {
  protected:
    void SetUp() override {
        const LayoutCase& c = GetParam();
        // The settings must be in place before the drawing below, which picks its panels and rows
        // from them.
        p.program.gameSettings.blockSet = static_cast<int16_t>(c.blockSet);
        p.program.gameSettings.showNext = c.showNext ? 1 : 0;
        p.program.screen.clearPage();
        drawGameScreen(p.program);
    }
    int at(int x, int y) const { return p.program.screen.pixelOf(0, x, y); }

    // A failing ASSERT leaves only this helper, so the calling test goes on to its next panel.
    void expectOutlined(const Box& b, const char* name) {
        for (int x = b.x1; x <= b.x2; ++x) {
            ASSERT_EQ(at(x, b.y1), kWall) << name << " top at x " << x;
            ASSERT_EQ(at(x, b.y2), kWall) << name << " bottom at x " << x;
        }
        for (int y = b.y1; y <= b.y2; ++y) {
            ASSERT_EQ(at(b.x1, y), kWall) << name << " left at y " << y;
            ASSERT_EQ(at(b.x2, y), kWall) << name << " right at y " << y;
        }
    }
    // The fill covers the wall lines that cross the panel; skipX1..skipX2 hold the pictures.
    void expectNoWallInside(const Box& b, const char* name, int skipX1 = 1, int skipX2 = 0) {
        for (int y = b.y1 + 1; y < b.y2; ++y)
            for (int x = b.x1 + 1; x < b.x2; ++x) {
                // The default range 1 to 0 is empty, so nothing is skipped unless the caller names
                // a range.
                if (x >= skipX1 && x <= skipX2) continue;
                ASSERT_NE(at(x, y), kWall) << name << " " << x << "," << y;
            }
    }

    PlayfieldProgram p;
};

TEST_P(GameScreenLayout, DrawsWallsAndPanels) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(p.program.statisticsTop, c.statisticsTop);

    // Below every panel all sixty lines show, and nothing else does.
    for (int x = 0; x < 640; ++x) {
        // The well has its own check below; this loop covers only the two sides.
        if (x >= 230 && x <= 409) continue;
        ASSERT_EQ(at(x, 345), isWallX(x) ? kWall : 0) << "x " << x;
    }
    for (int y = 0; y < 350; ++y)
        for (int x = 230; x <= 409; ++x) ASSERT_EQ(at(x, y), 0) << "well " << x << "," << y;

    // These corners are written out by hand; only the statistics panel moves, its top following
    // the block set while its bottom stays at 340.
    const Box score{20, 20, 200, 100}, lines{20, 110, 200, 130}, next{20, 150, 200, 270},
        level{20, 300, 200, 320}, statistics{440, c.statisticsTop, 620, 340},
        title{440, 10, 620, 60};
    for (const auto& [box, name] :
         {std::pair{score, "score"}, std::pair{lines, "lines"}, std::pair{level, "level"}}) {
        expectOutlined(box, name);
        expectNoWallInside(box, name);
    }
    expectOutlined(statistics, "statistics");
    // Pictures start at x 460 and are at most four cells of 8 pixels wide, so they end at 491.
    // They must be skipped because piece 1 is filled with colour 9, the same as the walls.
    expectNoWallInside(statistics, "statistics", 460, 491);

    if (c.showNext) {
        expectOutlined(next, "next");
        expectNoWallInside(next, "next");
    } else {
        // No wall line runs at x 50, which would need distance 179, so only a panel outline could
        // colour this pixel.
        EXPECT_EQ(at(50, 150), 0) << "no outline";
        // Column 129 is the wall line at distance 100. The panel's fill would hide it, so seeing
        // it unbroken shows that no fill was drawn either.
        for (int y = 151; y < 270; ++y) ASSERT_EQ(at(129, y), kWall) << "wall line shows at " << y;
    }
    if (c.blockSet < 3) {
        expectOutlined(title, "title");
        expectNoWallInside(title, "title");
    } else {
        // With block set 3 the statistics panel starts at y 1 and takes in this area. Column 441
        // carries no wall line, so a title outline would be the only colour at these two points.
        EXPECT_EQ(at(441, 10), 0);
        EXPECT_EQ(at(441, 60), 0);
    }
}

TEST_P(GameScreenLayout, DrawsOnePiecePerStatisticsRow) {
    const LayoutCase& c = GetParam();
    int lastRowTop = 0;
    for (int k = 1; k <= c.rows; ++k) {
        // Rows follow piece numbers from the set's first piece: in block set 2, row 5 shows piece
        // 11 + 5 - 1 = 15.
        const int n = c.firstPiece + k - 1;
        const int top = c.statisticsTop + 21 * k;
        const PieceShape& shape = p.program.pieceCatalogue[n];
        // The whole square box is probed, including cells outside the shape, which must be black.
        // Even a box of four keeps to its own row, since its last probe is at 6 * 3 = 18, less
        // than the row step of 21.
        for (int cx = 0; cx < shape.boxSize; ++cx) {
            for (int cy = 0; cy < shape.boxSize; ++cy) {
                bool cell = false;
                for (int i = 0; i < shape.cellCount; ++i)
                    cell = cell || (shape.cells[i].x == cx && shape.cells[i].y == cy);
                EXPECT_EQ(at(460 + 8 * cx, top + 6 * cy), cell ? pieceFillColour(n) : 0)
                    << "row " << k << " cell " << cx << "," << cy;
            }
        }
        // One cell is enough for the edge colour; offset 7, 5 is the bottom right pixel of an 8 by
        // 6 cell.
        const PieceCell first = shape.cells[0];
        EXPECT_EQ(at(460 + 8 * first.x + 7, top + 6 * first.y + 5), pieceEdgeColour(n))
            << "row " << k;
        lastRowTop = top;
    }
    EXPECT_EQ(lastRowTop, c.blockSet == 3 ? 316 : 321);
    // The last piece of each set has a box of at most three cells, so its picture ends within 18
    // lines. Wall lines such as x 452 and 459 would show here if the panel's fill missed this
    // strip.
    for (int y = lastRowTop + 18; y < 340; ++y)
        for (int x = 452; x < 500; ++x)
            ASSERT_EQ(at(x, y), 0) << "below the last row " << x << "," << y;
}

// The turn loop's first counter update and the game-over banner draw with what is left here.
TEST_P(GameScreenLayout, LeavesDefaultFontSize2JustifiedRightAndBottom) {
    const ScreenServices& screen = p.program.screen;
    EXPECT_EQ(screen.font(), Font::Default);
    EXPECT_EQ(screen.textSize(), 2);
    EXPECT_EQ(screen.horizontalJustify(), HorizontalJustify::Right);
    EXPECT_EQ(screen.verticalJustify(), VerticalJustify::Bottom);
}

INSTANTIATE_TEST_SUITE_P(
    All, GameScreenLayout,
    ::testing::Values(LayoutCase{0, true, 174, 1, 7}, LayoutCase{0, false, 174, 1, 7},
                      LayoutCase{1, true, 111, 1, 10}, LayoutCase{1, false, 111, 1, 10},
                      LayoutCase{2, true, 216, 11, 5}, LayoutCase{2, false, 216, 11, 5},
                      LayoutCase{3, true, 1, 1, 15}, LayoutCase{3, false, 1, 1, 15}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        return "BlockSet" + std::to_string(info.param.blockSet) +
               (info.param.showNext ? "WithPreview" : "WithoutPreview");
    });

// One text as the game screen should write it.
struct TextCase {
    std::string text;
    Font font;
    int size, x, y;
    HorizontalJustify h;
    VerticalJustify v;
    int colour;
};

// Every glyph pixel that the text makes alone on a blank page is on the game screen, in its
// colour: a wrong font, size, anchor, justification or colour leaves glyph pixels missing.
void expectText(const PlayfieldProgram& game, const TextCase& t) {
    // Nothing but the text is drawn in this program, so each pixel that is not black belongs to a
    // glyph.
    PlayfieldProgram alone;
    ScreenServices& screen = alone.program.screen;
    screen.setTextStyle(t.font, t.size);
    screen.setTextJustify(t.h, t.v);
    screen.setDrawColour(t.colour);
    screen.drawText(t.x, t.y, t.text);
    int glyphPixels = 0, missing = 0;
    for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (screen.pixelOf(0, x, y) == 0) continue;
            ++glyphPixels;
            // The check runs one way: glyph pixels must be present, but extra pixels around them
            // on the game screen are not counted.
            if (game.program.screen.pixelOf(0, x, y) != t.colour) ++missing;
        }
    }
    // Without this a string that draws no pixels would pass with nothing missing.
    ASSERT_GT(glyphPixels, 0) << "\"" << t.text << "\" draws nothing to compare with";
    EXPECT_EQ(missing, 0) << "\"" << t.text << "\" at " << t.x << "," << t.y;
}

// These texts stay at the same place for every block set and preview setting, so both text tests
// share them; only the level's digits vary.
std::vector<TextCase> labelTexts(int level) {
    using H = HorizontalJustify;
    using V = VerticalJustify;
    return {
        {"Score", Font::Default, 2, 70, 30, H::Left, V::Top, 15},
        {"0", Font::Default, 2, 150, 55, H::Centre, V::Top, 15},
        {"Lines", Font::Default, 2, 70, 113, H::Centre, V::Top, 15},
        {"0", Font::Default, 2, 193, 129, H::Right, V::Bottom, 15},
        {"Level", Font::Default, 2, 110, 320, H::Right, V::Bottom, 15},
        {std::to_string(level), Font::Default, 2, 193, 320, H::Right, V::Bottom, 15},
    };
}

TEST(GameScreenTexts, AreWrittenWithTheirFontsAndAnchors) {
    using H = HorizontalJustify;
    using V = VerticalJustify;
    PlayfieldProgram game;
    game.program.gameSettings.blockSet = 1;
    // A level other than 0 tells its number apart from the zeros of the score and lines.
    game.program.gameState.level = 7;
    drawGameScreen(game.program);
    std::vector<TextCase> texts = labelTexts(7);
    texts.push_back({"Morvex", Font::Triplex, 4, 487, 18, H::Left, V::Top, 13});
    texts.push_back({"Next", Font::Default, 2, 113, 175, H::Centre, V::Top, 15});
    // Block set 1 puts the statistics top at 111, from which the heading and the ten counters are
    // measured: the first counter's anchor is at 111 + 21 + 10 = 142.
    texts.push_back({"Statistics", Font::Default, 1, 570, 111 + 15, H::Right, V::Bottom, 15});
    for (int k = 1; k <= 10; ++k)
        texts.push_back({"0", Font::Default, 1, 600, 111 + 21 * k + 10, H::Right, V::Bottom, 15});
    for (const TextCase& t : texts) expectText(game, t);
}

TEST(GameScreenTexts, LeaveOutTheTitleAndTheNextLabelWhenTheirPanelsAreAbsent) {
    PlayfieldProgram game;
    game.program.gameSettings.blockSet = 3;
    game.program.gameSettings.showNext = 0;
    game.program.gameState.level = 0;
    drawGameScreen(game.program);
    for (const TextCase& t : labelTexts(0)) expectText(game, t);
    // Colour 13 is the title's own here: the statistics rows that reach into this area show pieces
    // 1 and 2, in colours 9, 1, 10 and 2.
    for (int y = 10; y <= 60; ++y)
        for (int x = 440; x <= 620; ++x)
            ASSERT_NE(game.program.screen.pixelOf(0, x, y), 13) << "title at " << x << "," << y;
    for (int y = 150; y <= 270; ++y)
        for (int x = 20; x <= 200; ++x)
            ASSERT_NE(game.program.screen.pixelOf(0, x, y), 15) << "label at " << x << "," << y;
}

struct GarbageCase {
    int boardShape, startHeight, garbageRows;
    int cellWidth, cellHeight;
};

// A garbage cell's pixel at (dx, dy) inside a w x h cell of fill colour c: the fill, with the
// edge colour c + 8 along the bottom two lines and the right two columns, both running to the
// cell's edges except that the inner bottom line leaves the left column in the fill.
int garbagePixel(int dx, int dy, int w, int h, int c) {
    // In an 18 by 14 cell, row 13 is edge throughout, row 12 is edge from column 1 on, and columns
    // 16 and 17 are edge in each row.
    const bool edge = dy == h - 1 || (dy == h - 2 && dx >= 1) || dx >= w - 2;
    return edge ? c + 8 : c;
}

class StartingGarbage : public ::testing::TestWithParam<GarbageCase> {};

// A second generator with the same seed predicts every cell: bottom row first, left to right,
// random(50) for each cell and random(7) + 1 for its colour only when the first is above 30.
TEST_P(StartingGarbage, FillsTheBottomRowsCellByCellFromTheSeed) {
    const GarbageCase& c = GetParam();
    PlayfieldProgram game, expected;
    // Both generators must start from the same state. The second program never draws its screen;
    // only its random numbers are used.
    for (PlayfieldProgram* p : {&game, &expected}) {
        p->host.setSeed(2024);
        p->program.console.randomize();
    }
    game.program.gameSettings.boardShape = static_cast<int16_t>(c.boardShape);
    game.program.gameSettings.startHeight = static_cast<int16_t>(c.startHeight);
    drawGameScreen(game.program);
    EXPECT_EQ(game.program.cellGeometry.cellWidth, c.cellWidth);
    EXPECT_EQ(game.program.cellGeometry.cellHeight, c.cellHeight);

    // The colour every pixel of the well should have: 0 but for the garbage cells.
    const int w = c.cellWidth, h = c.cellHeight;
    // One entry per pixel, row by row: screen point x, y is at y * 180 + x - 230.
    std::vector<int> well(180 * 350, 0);
    int cells = 0;
    // Row 1 rests on the floor: with cells 14 high its top is at 350 - 14 = 336.
    for (int r = 1; r <= c.garbageRows; ++r) {
        for (int col = 0; col < 180 / w; ++col) {
            // Values 31 to 49 fill the cell, 19 out of 50. An empty cell must skip the colour
            // draw, or all later cells would be predicted from the wrong numbers.
            if (expected.program.console.random(50) <= 30) continue;
            const int colour = expected.program.console.random(7) + 1;
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx)
                    well[(350 - r * h + dy) * 180 + col * w + dx] =
                        garbagePixel(dx, dy, w, h, colour);
            ++cells;
        }
    }
    if (c.garbageRows > 0) {
        EXPECT_GT(cells, 0) << "a seed that draws no garbage proves nothing";
    }

    for (int y = 0; y < 350; ++y)
        for (int x = 230; x <= 409; ++x)
            ASSERT_EQ(game.program.screen.pixelOf(0, x, y), well[y * 180 + x - 230])
                << x << "," << y;
    // Equal next numbers show that both generators stand at the same point; the huge range makes a
    // chance match very unlikely. At height 0 this shows that nothing was drawn from the
    // generator.
    EXPECT_EQ(game.program.console.random(1 << 30), expected.program.console.random(1 << 30))
        << "the garbage took a different number of draws";
}

std::vector<GarbageCase> garbageCases() {
    // Each board's cell size, and its garbage rows for 1/5, 1/3, 1/2 and 2/3 of its rows.
    const struct {
        int cellWidth, cellHeight;
        // Fractions are rounded down: cells 14 high give 350 / 14 = 25 rows, hence 5, 8, 12 and
        // 16. The index is the start height less one.
        int rows[4];
    } boards[5] = {{18, 14, {5, 8, 12, 16}},
                   {10, 7, {10, 16, 25, 33}},
                   {30, 25, {2, 4, 7, 9}},
                   {20, 10, {7, 11, 17, 23}},
                   {10, 14, {5, 8, 12, 16}}};
    std::vector<GarbageCase> cases;
    for (int shape = 0; shape < 5; ++shape) {
        const auto& b = boards[shape];
        // Height 0 has no column in the table and must leave the well empty.
        cases.push_back({shape, 0, 0, b.cellWidth, b.cellHeight});
        for (int height = 1; height <= 4; ++height)
            cases.push_back({shape, height, b.rows[height - 1], b.cellWidth, b.cellHeight});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, StartingGarbage, ::testing::ValuesIn(garbageCases()),
                         [](const ::testing::TestParamInfo<GarbageCase>& info) {
                             // Test names must be unique, and shape with height is, across the 25
                             // cases.
                             return "Shape" + std::to_string(info.param.boardShape) + "Height" +
                                    std::to_string(info.param.startHeight);
                         });

}  // namespace
}  // namespace morvex
