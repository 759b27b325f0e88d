// SPDX-License-Identifier: GPL-2.0-or-later
// The grid of every board shape, the three cell styles pixel by pixel, and the occupancy rule
// that only a cell's top-left pixel counts.
#include "playfield/cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/playfield_test_support.h"

namespace morvex {
namespace {

using testing::PlayfieldProgram;

// Checks the well's grid, the cell styles and the occupancy rule by calling the cell functions on
// a real screen page and reading the results back. Tables of cases drive parameterised tests, and
// two single tests at the end cover colours and clearing. Each test builds its own
// PlayfieldProgram, so no drawing carries over from one case to the next. Wherever a whole cell is
// drawn or cleared, setCellGeometry runs first, because the garbage, appearing and clearing
// functions take the cell size from the program and not from arguments.
struct ShapeCase {
    int boardShape;
    int cellWidth, cellHeight, columns, rows;
};

class BoardGeometry : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BoardGeometry, GiveTheirCellSizeAndTileTheWellExactly) {
    const ShapeCase& c = GetParam();
    PlayfieldProgram p;
    setCellGeometry(p.program, c.boardShape);
    EXPECT_EQ(p.program.cellGeometry.cellWidth, c.cellWidth);
    EXPECT_EQ(p.program.cellGeometry.cellHeight, c.cellHeight);
    EXPECT_EQ(wellColumns(p.program), c.columns);
    EXPECT_EQ(wellRows(p.program), c.rows);
    // The counts come from integer division, which drops a remainder, so multiplying back gives
    // the well's size only when the cells fit exactly: 6 columns of 30 make 180, while a width of
    // 25 would give 7 columns and only 175.
    EXPECT_EQ(wellColumns(p.program) * c.cellWidth, kWellWidth);
    EXPECT_EQ(wellRows(p.program) * c.cellHeight, kWellHeight);
}

INSTANTIATE_TEST_SUITE_P(All, BoardGeometry,
                         ::testing::Values(ShapeCase{0, 18, 14, 10, 25},
                                           ShapeCase{1, 10, 7, 18, 50}, ShapeCase{2, 30, 25, 6, 14},
                                           ShapeCase{3, 20, 10, 9, 35},
                                           ShapeCase{4, 10, 14, 18, 25}));

// Each style on a Small-board cell (10 x 7) over a ground of colour 6: 'F' fill, 'E' edge, 'g'
// the untouched ground. The picture includes a one-pixel ring around the cell, which no style
// may touch.
constexpr int kGround = 6;
// Column 3 and row 5 counted from 0, which is pixel (260, 35): far enough from the well's left and
// top edges for the ring to lie inside the well.
constexpr int kCellX = 230 + 3 * 10, kCellY = 5 * 7;

struct StyleCase {
    const char* name;
    std::function<void(Program&)> draw;
    // The colours the picture is decoded with, so they must agree with what draw paints. For
    // garbage and appearing cells the edge is the fill plus 8, as in 3 and 11.
    int fill, edge;
    const char* picture;
};

// Reads page 0 from one pixel outside the cell on every side, giving h + 2 lines of w + 2 letters;
// a 10 x 7 cell yields 9 lines of 12.
std::string pictureAround(const Program& program, int x, int y, int w, int h, int fill, int edge) {
    std::string out;
    for (int py = y - 1; py <= y + h; ++py) {
        for (int px = x - 1; px <= x + w; ++px) {
            const int c = program.screen.pixelOf(0, px, py);
            // Fill is tested first, then edge, then ground, so the three colours must differ for
            // the letters to be unambiguous. A colour that is none of them shows as '?' and fails
            // the comparison.
            out += c == fill ? 'F' : c == edge ? 'E' : c == kGround ? 'g' : '?';
        }
        out += '\n';
    }
    return out;
}

class CellStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(CellStyles, DrawTheirPatternAndOnlyInsideTheCell) {
    const StyleCase& c = GetParam();
    PlayfieldProgram p;
    setCellGeometry(p.program, 1);
    p.program.screen.setFillColour(kGround);
    // The ground reaches at least 4 pixels past the cell on each side, more than the ring needs,
    // so a stray pixel in the ring shows up against it.
    p.program.screen.fillBar(kCellX - 5, kCellY - 5, kCellX + 15, kCellY + 12);
    c.draw(p.program);
    EXPECT_EQ(pictureAround(p.program, kCellX, kCellY, 10, 7, c.fill, c.edge), c.picture);
}

// Garbage and appearing pictures differ in one pixel, the last but one of the cell's top row: 'E'
// for garbage, 'F' for appearing. A piece cell alone keeps its fill in the bottom-left corner.
INSTANTIATE_TEST_SUITE_P(
    All, CellStyles,
    ::testing::Values(
        StyleCase{"Piece",
                  [](Program& program) { drawPieceCell(program, kCellX, kCellY, 10, 7, 13, 5); },
                  13, 5,
                  "gggggggggggg\n"
                  "gFFFFFFFFFEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFEEEEEEEEg\n"
                  "gFEEEEEEEEEg\n"
                  "gggggggggggg\n"},
        StyleCase{"Garbage", [](Program& program) { drawGarbageCell(program, kCellX, kCellY, 3); },
                  3, 11,
                  "gggggggggggg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFEEEEEEEEEg\n"
                  "gEEEEEEEEEEg\n"
                  "gggggggggggg\n"},
        StyleCase{"Appearing",
                  [](Program& program) { drawAppearingCell(program, kCellX, kCellY, 2); }, 2, 10,
                  "gggggggggggg\n"
                  "gFFFFFFFFFEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFFFFFFFFEEg\n"
                  "gFEEEEEEEEEg\n"
                  "gEEEEEEEEEEg\n"
                  "gggggggggggg\n"}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

// What a cell looks like decides nothing; its top-left pixel decides everything.
struct OccupancyCase {
    const char* name;
    std::function<void(Program&, int x, int y)> paint;
    bool occupied;
};

class Occupancy : public ::testing::TestWithParam<OccupancyCase> {};

TEST_P(Occupancy, IsReadFromTheTopLeftPixelAlone) {
    const OccupancyCase& c = GetParam();
    PlayfieldProgram p;
    setCellGeometry(p.program, 0);
    const int x = p.cellLeft(4), y = p.cellTop(20);
    c.paint(p.program, x, y);
    // Counted after painting, so that only the reads made by isCellOccupied enter the difference;
    // sampling a second pixel would make it 2.
    const long readsBefore = p.program.screen.readPixelCount();
    EXPECT_EQ(isCellOccupied(p.program, x, y), c.occupied);
    EXPECT_EQ(p.program.screen.readPixelCount() - readsBefore, 1);
}

// Fills one 18 x 14 cell of the Regular board; bar corners are inclusive, hence 17 and 13.
void paintCell(Program& program, int x, int y, int colour) {
    program.screen.setFillColour(colour);
    program.screen.fillBar(x, y, x + 17, y + 13);
}

INSTANTIATE_TEST_SUITE_P(
    All, Occupancy,
    ::testing::Values(
        OccupancyCase{"Empty", [](Program&, int, int) {}, false},
        OccupancyCase{"PieceCell",
                      [](Program& pr, int x, int y) { drawPieceCell(pr, x, y, 18, 14, 15, 7); },
                      true},
        OccupancyCase{"GarbageCell",
                      [](Program& pr, int x, int y) { drawGarbageCell(pr, x, y, 1); }, true},
        OccupancyCase{"AppearingCell",
                      [](Program& pr, int x, int y) { drawAppearingCell(pr, x, y, 7); }, true},
        OccupancyCase{"ClearedAfterDrawing",
                      [](Program& pr, int x, int y) {
                          drawGarbageCell(pr, x, y, 4);
                          clearCell(pr, x, y);
                      },
                      false},
        OccupancyCase{"BlackWithColouredCorner",
                      [](Program& pr, int x, int y) { pr.screen.writePixel(x, y, 8); }, true},
        OccupancyCase{"ColouredWithBlackCorner",
                      [](Program& pr, int x, int y) {
                          paintCell(pr, x, y, 14);
                          pr.screen.writePixel(x, y, 0);
                      },
                      false},
        OccupancyCase{"ColourOnlyInTheNeighbourAbove",
                      [](Program& pr, int x, int y) { paintCell(pr, x, y - 14, 9); }, false}),
    [](const ::testing::TestParamInfo<OccupancyCase>& info) {
        return std::string(info.param.name);
    });

TEST(OccupancyColours, EveryColourButBlackCountsAsOccupied) {
    PlayfieldProgram p;
    for (int colour = 0; colour < 16; ++colour) {
        p.program.screen.writePixel(230, 0, colour);
        EXPECT_EQ(isCellOccupied(p.program, 230, 0), colour != 0) << "colour " << colour;
    }
}

TEST(ClearCell, EmptiesTheWholeCellAndNothingAround) {
    PlayfieldProgram p;
    setCellGeometry(p.program, 3);
    const int x = p.cellLeft(2), y = p.cellTop(7);
    p.program.screen.setFillColour(kGround);
    p.program.screen.fillBar(x - 1, y - 1, x + 20, y + 10);
    // Leaves a colour other than black selected, so clearCell passes only if it picks black
    // itself.
    p.program.screen.setFillColour(12);
    clearCell(p.program, x, y);
    for (int py = y - 1; py <= y + 10; ++py) {
        for (int px = x - 1; px <= x + 20; ++px) {
            const bool inside = px >= x && px < x + 20 && py >= y && py < y + 10;
            ASSERT_EQ(p.program.screen.pixelOf(0, px, py), inside ? 0 : kGround) << px << "," << py;
        }
    }
}

}  // namespace
}  // namespace morvex
