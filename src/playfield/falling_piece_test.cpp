// SPDX-License-Identifier: GPL-2.0-or-later
// The falling piece on a screen fixture: loading, drawing and erasing, the turn and its
// direction, and a table of moves, turns and falls at the walls, the floor and beside blocks.
#include "playfield/falling_piece.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "playfield/cells.h"
#include "tests/playfield_test_support.h"

namespace morvex {
namespace {

using testing::CellSet;
using testing::PlayfieldProgram;

// Checks the piece code by comparing two views of one board: the cells occupied on the screen, and
// the cells that the piece's matrix and origin imply. A test that draws sets the cell geometry
// first, because origins and drawing both depend on it, then adds blocks if it needs them, puts a
// piece down with place() and acts on it. Single-purpose tests cover loading, drawing and turning,
// while PieceMoves runs one shared body over a table of cases, also counting pixel reads and
// watching a marked pixel. Screen, piece and geometry live together in a PlayfieldProgram, so a
// fresh one starts each drawn case without leftovers.
constexpr int kRegular = 0;
constexpr int kBlockColour = 4;

// Loads piece n, turns it in open space, puts it at a cell of the well and draws it.
void place(PlayfieldProgram& p, int n, int column, int row, int turnsBefore = 0) {
    loadFallingPiece(p.program, n);
    p.program.fallingPiece.originX = static_cast<int16_t>(p.cellLeft(3));
    p.program.fallingPiece.originY = static_cast<int16_t>(p.cellTop(5));
    // Calls rotateFallingPiece and not tryRotate, so nothing is erased or drawn at the temporary
    // spot; the piece first appears on the screen at its target.
    for (int i = 0; i < turnsBefore; ++i) rotateFallingPiece(p.program);
    // The target is neither bounds-checked nor tested for collision, so the caller must pick a
    // cell where the piece fits.
    p.program.fallingPiece.originX = static_cast<int16_t>(p.cellLeft(column));
    p.program.fallingPiece.originY = static_cast<int16_t>(p.cellTop(row));
    drawFallingPiece(p.program);
}

// The cells the matrix gives at the current origin.
CellSet pieceCells(const PlayfieldProgram& p) {
    const FallingPiece& piece = p.program.fallingPiece;
    // Origins sit on cell boundaries, so the division is exact: an origin 54 pixels right of the
    // well's left edge, with cells 18 wide, is column 3. Rows are counted from pixel row 0, so no
    // top offset is taken off.
    const int column = (piece.originX - kWellLeft) / p.program.cellGeometry.cellWidth;
    const int row = piece.originY / p.program.cellGeometry.cellHeight;
    CellSet cells;
    // Scans the whole matrix and not just the extents. drawFallingPiece stops at the extents, so a
    // cell lying beyond them would show up as a difference from the screen.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if (piece.matrix[x][y] == 1) cells.insert({column + x, row + y});
    return cells;
}

CellSet unite(CellSet a, const CellSet& b) {
    // The first set is taken by value, so the caller's set stays as it was.
    a.insert(b.begin(), b.end());
    return a;
}

void drawBlocks(PlayfieldProgram& p, const CellSet& blocks) {
    for (const auto& [column, row] : blocks)
        drawGarbageCell(p.program, p.cellLeft(column), p.cellTop(row), kBlockColour);
}

// The quarter turn as a formula: (x, y) goes to (y, xExtent - x).
PieceMatrix turned(const PieceMatrix& m, int xExtent) {
    // Needs neither the box size nor the shift that rotateFallingPiece uses, so the two results
    // are reached separately. For the T, ### / .#. with xExtent 2, (0,0) goes to (0,2), (1,0) to
    // (0,1), (2,0) to (0,0) and (1,1) stays, which gives #. / ## / #.
    PieceMatrix out{};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if (m[x][y] == 1) out[y][xExtent - x] = 1;
    return out;
}

std::string pictureOf(const FallingPiece& piece) {
    std::string grid;
    // Rows form the outer loop because the matrix is indexed [x][y] while the text reads row by
    // row. Stopping at the extents makes a wrong extent change the string as well.
    for (int y = 0; y <= piece.yExtent; ++y) {
        if (y > 0) grid += " / ";
        for (int x = 0; x <= piece.xExtent; ++x) grid += piece.matrix[x][y] == 1 ? '#' : '.';
    }
    return grid;
}

TEST(LoadFallingPiece, ReplacesTheWholeMatrixWithTheCatalogueShape) {
    PlayfieldProgram p;
    for (int n = 1; n <= 15; ++n) {
        // Filled with ones so that any cell the load failed to clear would remain and break the
        // comparison below.
        for (auto& column : p.program.fallingPiece.matrix) column.fill(1);
        loadFallingPiece(p.program, n);
        const PieceShape& shape = p.program.pieceCatalogue[n];
        PieceMatrix expected{};
        for (int i = 0; i < shape.cellCount; ++i) expected[shape.cells[i].x][shape.cells[i].y] = 1;
        const FallingPiece& piece = p.program.fallingPiece;
        EXPECT_EQ(piece.matrix, expected) << "piece " << n;
        EXPECT_EQ(piece.boxSize, shape.boxSize) << "piece " << n;
        EXPECT_EQ(piece.xExtent, shape.xExtent) << "piece " << n;
        EXPECT_EQ(piece.yExtent, shape.yExtent) << "piece " << n;
        EXPECT_EQ(piece.number, n);
    }
}

TEST(DrawFallingPiece, DrawsEachCellInThePieceStyleAndRemembersTheFill) {
    for (int n = 1; n <= 15; ++n) {
        PlayfieldProgram p;
        setCellGeometry(p.program, kRegular);
        place(p, n, 3, 10);
        // Equality of the two sets catches both a missing cell and a stray one.
        EXPECT_EQ(p.occupiedCells(), pieceCells(p)) << "piece " << n;
        EXPECT_EQ(p.program.fallingPiece.fillColour, pieceFillColour(n));
        for (const auto& [column, row] : pieceCells(p)) {
            const int x = p.cellLeft(column), y = p.cellTop(row);
            EXPECT_EQ(p.program.screen.readPixel(x + 5, y + 5), p.program.fallingPiece.fillColour);
            // With cells 18 by 14, offset (17, 13) is the cell's bottom-right pixel, which carries
            // the edge colour, while (5, 5) above lies in the fill.
            EXPECT_EQ(p.program.screen.pixelOf(0, x + 17, y + 13), pieceEdgeColour(n));
        }
    }
}

TEST(EraseFallingPiece, ClearsOnlyThePiecesCells) {
    PlayfieldProgram p;
    setCellGeometry(p.program, kRegular);
    // Inside the T's box but not a cell of it, and just beside it.
    const CellSet blocks = {{3, 11}, {6, 10}};
    drawBlocks(p, blocks);
    place(p, 1, 3, 10);
    ASSERT_EQ(p.occupiedCells(), unite(blocks, pieceCells(p)));
    eraseFallingPiece(p.program);
    // eraseFallingPiece walks the whole box but clears only where the matrix holds 1, so the block
    // in the box's free corner has to survive.
    EXPECT_EQ(p.occupiedCells(), blocks);
    EXPECT_FALSE(testCollision(p.program)) << "the free cell of the box does not count";
}

TEST(DrawPiecePicture, DrawsTheDealtShapeWithItsOwnCellSize) {
    PlayfieldProgram p;
    // This board has 30 by 25 cells, so a picture drawn at the well's cell size instead of the 8
    // by 6 passed in would fail the pixel count.
    setCellGeometry(p.program, 2);
    loadFallingPiece(p.program, 3);
    const FallingPiece before = p.program.fallingPiece;
    drawPiecePicture(p.program, 11, 460, 195, 8, 6);  // #### / #...
    const ScreenServices& screen = p.program.screen;
    int lit = 0;
    // The window leaves a margin on every side of the picture, which spans x 460 to 491 and y 195
    // to 206, so pixels spilling over its edges are counted too.
    for (int y = 190; y < 220; ++y)
        for (int x = 455; x < 500; ++x) lit += screen.pixelOf(0, x, y) != 0 ? 1 : 0;
    // Five cells of 48 pixels make 240; the sum also relies on neither the fill nor the edge
    // colour being 0.
    EXPECT_EQ(lit, 5 * 8 * 6);
    for (int cx = 0; cx < 4; ++cx) {
        EXPECT_EQ(screen.pixelOf(0, 460 + 8 * cx, 195), pieceFillColour(11)) << cx;
        EXPECT_EQ(screen.pixelOf(0, 460 + 8 * cx + 7, 195 + 5), pieceEdgeColour(11)) << cx;
    }
    // The second row starts at 195 + 6 = 201. Only its first cell is filled, so x 468, one cell
    // further right, must be empty.
    EXPECT_EQ(screen.pixelOf(0, 460, 201), pieceFillColour(11));
    EXPECT_EQ(screen.pixelOf(0, 468, 201), 0);
    // The picture is drawn from the catalogue entry alone, so the piece in play and the well's
    // geometry must come through unchanged.
    EXPECT_EQ(p.program.fallingPiece.matrix, before.matrix);
    EXPECT_EQ(p.program.fallingPiece.number, before.number);
    EXPECT_EQ(p.program.cellGeometry.cellWidth, 30);
    EXPECT_EQ(p.program.cellGeometry.cellHeight, 25);
}

TEST(RotateFallingPiece, FourTurnsInOpenSpaceGiveThePieceBack) {
    for (int n = 1; n <= 15; ++n) {
        PlayfieldProgram p;
        setCellGeometry(p.program, kRegular);
        place(p, n, 3, 8);
        const FallingPiece start = p.program.fallingPiece;
        for (int turn = 1; turn <= 4; ++turn) {
            // A copy, since tryRotate changes the piece in place and the expected matrix is
            // computed from the state before the turn.
            const FallingPiece before = p.program.fallingPiece;
            tryRotate(p.program);
            const FallingPiece& now = p.program.fallingPiece;
            EXPECT_EQ(now.matrix, turned(before.matrix, before.xExtent))
                << "piece " << n << " turn " << turn;
            // A quarter turn swaps width and height, so each extent must take the other's old
            // value.
            EXPECT_EQ(now.xExtent, before.yExtent) << "piece " << n << " turn " << turn;
            EXPECT_EQ(now.yExtent, before.xExtent) << "piece " << n << " turn " << turn;
            EXPECT_EQ(now.originX, start.originX);
            EXPECT_EQ(now.originY, start.originY);
            // Shows that the old cells were erased before the matrix changed; otherwise those
            // outside the new shape would still be lit.
            EXPECT_EQ(p.occupiedCells(), pieceCells(p)) << "piece " << n << " turn " << turn;
        }
        EXPECT_EQ(p.program.fallingPiece.matrix, start.matrix) << "piece " << n;
        EXPECT_EQ(p.program.fallingPiece.xExtent, start.xExtent) << "piece " << n;
        EXPECT_EQ(p.program.fallingPiece.yExtent, start.yExtent) << "piece " << n;
    }
}

// On the screen, y downwards, a turn is counter-clockwise: the right column becomes the top row.
TEST(RotateFallingPiece, TurnsCounterClockwiseToTheBoxCorner) {
    // The formula test alone would not show which way a turn looks, so these are written out.
    // Piece 11, #### / #..., has a single cell in its right column, which becomes the top row #.,
    // and two in its left column, which become the bottom row ##.
    const std::pair<int, const char*> cases[] = {
        {1, "#. / ## / #."}, {5, "## / .# / .#"},       {6, "# / # / # / #"},
        {7, "## / ##"},      {11, "#. / #. / #. / ##"}, {15, "#. / #. / .#"},
    };
    for (const auto& [n, picture] : cases) {
        PlayfieldProgram p;
        setCellGeometry(p.program, kRegular);
        place(p, n, 3, 8);
        tryRotate(p.program);
        EXPECT_EQ(pictureOf(p.program.fallingPiece), picture) << "piece " << n;
    }
}

enum class Action { Left, Right, Turn, Fall };
// None means that a bound refused the action before any pixel was looked at; Some means that at
// least one pixel was read.
enum class Reads { None, Some };

// One row of the table: where the piece starts, what is around it, the single action and the state
// expected afterwards. Columns and rows name the cell of the piece's origin, the top-left corner
// of its matrix, and the blocks must not overlap the piece.
struct MoveCase {
    const char* name;
    int piece, column, row, turnsBefore;
    CellSet blocks;
    Action action;
    int expectColumn, expectRow;  // for a fall, where the caller leaves the piece afterwards
    bool expectTurned;
    bool expectBlocked;    // a fall only
    // Set only for sideways moves stopped at a wall, which return before erasing. A refused turn
    // does not count, because tryRotate erases and redraws the piece whether or not it turned.
    bool expectUntouched;  // neither erased nor drawn
    Reads reads;
};

// Regular board: 10 columns of 18 pixels, 25 rows of 14. T is ### / .#., I is ####, O is ## / ##.
const MoveCase kMoveCases[] = {
    {"LeftIntoOpenSpace", 1, 3, 5, 0, {}, Action::Left, 2, 5, false, false, false, Reads::Some},
    {"LeftAtTheWall", 1, 0, 5, 0, {}, Action::Left, 0, 5, false, false, true, Reads::None},
    {"LeftIntoABlock", 1, 3, 5, 0, {{2, 5}}, Action::Left, 3, 5, false, false, false, Reads::Some},
    {"LeftBesideABlockUnderTheOverhang",
     1,
     3,
     5,
     0,
     {{2, 6}},
     Action::Left,
     2,
     5,
     false,
     false,
     false,
     Reads::Some},
    {"LeftIntoABlockUnderTheStem",
     1,
     3,
     5,
     0,
     {{3, 6}},
     Action::Left,
     3,
     5,
     false,
     false,
     false,
     Reads::Some},
    {"RightToTheWall", 1, 6, 5, 0, {}, Action::Right, 7, 5, false, false, false, Reads::Some},
    {"RightAtTheWall", 1, 7, 5, 0, {}, Action::Right, 7, 5, false, false, true, Reads::None},
    {"RightWithIAtTheWall", 6, 6, 9, 0, {}, Action::Right, 6, 9, false, false, true, Reads::None},
    {"RightIntoABlock",
     7,
     4,
     10,
     0,
     {{6, 11}},
     Action::Right,
     4,
     10,
     false,
     false,
     false,
     Reads::Some},
    {"TurnInOpenSpace", 1, 3, 5, 0, {}, Action::Turn, 3, 5, true, false, false, Reads::Some},
    {"TurnIWithFourRowsToTheFloor",
     6,
     2,
     21,
     0,
     {},
     Action::Turn,
     2,
     21,
     true,
     false,
     false,
     Reads::Some},
    {"TurnIWithThreeRowsToTheFloor",
     6,
     2,
     22,
     0,
     {},
     Action::Turn,
     2,
     22,
     false,
     false,
     false,
     Reads::None},
    {"TurnIOnTheFloor", 6, 2, 24, 0, {}, Action::Turn, 2, 24, false, false, false, Reads::None},
    {"TurnVerticalIWithFourColumnsToTheWall",
     6,
     6,
     5,
     1,
     {},
     Action::Turn,
     6,
     5,
     true,
     false,
     false,
     Reads::Some},
    {"TurnVerticalIWithThreeColumnsToTheWall",
     6,
     7,
     5,
     1,
     {},
     Action::Turn,
     7,
     5,
     false,
     false,
     false,
     Reads::None},
    {"TurnVerticalIAtTheWall",
     6,
     9,
     5,
     1,
     {},
     Action::Turn,
     9,
     5,
     false,
     false,
     false,
     Reads::None},
    {"TurnO", 7, 8, 23, 0, {}, Action::Turn, 8, 23, true, false, false, Reads::Some},
    {"TurnOntoABlock", 1, 3, 5, 0, {{3, 7}}, Action::Turn, 3, 5, false, false, false, Reads::Some},
    {"TurnBesideABlockInTheBox",
     1,
     3,
     5,
     0,
     {{5, 7}, {4, 7}},
     Action::Turn,
     3,
     5,
     true,
     false,
     false,
     Reads::Some},
    {"FallIntoOpenSpace", 1, 3, 5, 0, {}, Action::Fall, 3, 6, false, false, false, Reads::Some},
    {"FallOntoTheFloor", 1, 3, 22, 0, {}, Action::Fall, 3, 23, false, false, false, Reads::Some},
    {"FallOnTheFloor", 1, 3, 23, 0, {}, Action::Fall, 3, 23, false, true, false, Reads::None},
    {"FallWithIOnTheFloor", 6, 0, 24, 0, {}, Action::Fall, 0, 24, false, true, false, Reads::None},
    {"FallOntoABlock",
     1,
     3,
     10,
     0,
     {{4, 12}},
     Action::Fall,
     3,
     10,
     false,
     true,
     false,
     Reads::Some},
    {"FallPastABlockUnderTheOverhang",
     1,
     3,
     10,
     0,
     {{3, 12}},
     Action::Fall,
     3,
     11,
     false,
     false,
     false,
     Reads::Some},
};

class PieceMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PieceMoves, AreRefusedExactlyByWallsFloorAndBlocks) {
    const MoveCase& c = GetParam();
    PlayfieldProgram p;
    setCellGeometry(p.program, kRegular);
    drawBlocks(p, c.blocks);
    place(p, c.piece, c.column, c.row, c.turnsBefore);
    const FallingPiece before = p.program.fallingPiece;
    const CellSet cellsBefore = pieceCells(p);
    ASSERT_EQ(p.occupiedCells(), unite(c.blocks, cellsBefore)) << "the fixture overlaps";

    // A stray pixel inside the piece tells whether it was erased or drawn again.
    const auto [markColumn, markRow] = *cellsBefore.begin();
    const int markX = p.cellLeft(markColumn) + 4, markY = p.cellTop(markRow) + 4;
    // Done after the occupancy check and before the action, so the hole can be filled only by the
    // action's own redraw.
    p.program.screen.writePixel(markX, markY, 0);

    // Taken after place(), whose preliminary turns read pixels of their own.
    const long readsBefore = p.program.screen.readPixelCount();
    bool blocked = false;
    switch (c.action) {
        case Action::Left:
            tryMoveLeft(p.program);
            break;
        case Action::Right:
            tryMoveRight(p.program);
            break;
        case Action::Turn:
            tryRotate(p.program);
            break;
        case Action::Fall:
            // stepDown moves the origin before it tests, so the piece is one row lower and off the
            // screen even when the result is true; both checks below hold for every fall.
            blocked = stepDown(p.program);
            EXPECT_EQ(p.program.fallingPiece.originY, before.originY + 14) << "left one row lower";
            EXPECT_EQ(p.occupiedCells(), c.blocks) << "left erased";
            break;
    }
    const long reads = p.program.screen.readPixelCount() - readsBefore;
    if (c.reads == Reads::None) {
        EXPECT_EQ(reads, 0);
    } else {
        EXPECT_GT(reads, 0);
    }
    if (c.action == Action::Fall) {
        EXPECT_EQ(blocked, c.expectBlocked);
        // What the turn loop does next: step back up when blocked, and draw the piece.
        if (blocked) p.program.fallingPiece.originY -= 14;
        drawFallingPiece(p.program);
    }

    const FallingPiece& after = p.program.fallingPiece;
    // For a blocked fall this is the starting row again, since the step back has already been
    // made.
    EXPECT_EQ(after.originX, p.cellLeft(c.expectColumn));
    EXPECT_EQ(after.originY, p.cellTop(c.expectRow));
    // For the O the turned matrix equals the old one, so that case shows only that the turn was
    // tested and the piece redrawn.
    EXPECT_EQ(after.matrix, c.expectTurned ? turned(before.matrix, before.xExtent) : before.matrix);
    EXPECT_EQ(p.occupiedCells(), unite(c.blocks, pieceCells(p)));
    // Untouched, the stray pixel stays; drawn again, the cell shows its fill there once more.
    const bool markStillPiece = pieceCells(p).count({markColumn, markRow}) == 1;
    // A T moved left from column 3 still covers its first cell (3, 5), so the fill is back there.
    // After a fall to row 6 it no longer covers that cell, and the erase has left 0. A move
    // stopped at the wall covers it but never repainted it, so 0 stays as well.
    EXPECT_EQ(p.program.screen.pixelOf(0, markX, markY),
              !c.expectUntouched && markStillPiece ? after.fillColour : 0);
}

INSTANTIATE_TEST_SUITE_P(All, PieceMoves, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             // GoogleTest builds the test name from this string, so each case name
                             // must be unique and made of letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

// On every board, every piece in its dealt orientation reaches the floor and both walls
// exactly: the bounds are neither a cell short nor a cell over.
TEST(PieceBounds, LetEveryPieceReachTheFloorAndBothWallsOnEveryBoard) {
    for (int shape = 0; shape < 5; ++shape) {
        for (int n = 1; n <= 15; ++n) {
            PlayfieldProgram p;
            setCellGeometry(p.program, shape);
            place(p, n, 0, 0);
            FallingPiece& piece = p.program.fallingPiece;
            while (!stepDown(p.program)) drawFallingPiece(p.program);
            // The loop ends with the piece erased and one row too low, so it is raised and drawn
            // before the sideways moves. The well is otherwise empty, so only the floor can have
            // stopped it.
            piece.originY -= p.program.cellGeometry.cellHeight;
            drawFallingPiece(p.program);
            // More calls than the regular board's ten columns need; once the piece is at the wall,
            // further calls return without changing anything.
            for (int i = 0; i < 20; ++i) tryMoveRight(p.program);
            // Starting at -1 makes an empty screen fail both checks below.
            int lowest = -1, rightmost = -1;
            for (const auto& [column, row] : p.occupiedCells()) {
                lowest = std::max(lowest, row);
                rightmost = std::max(rightmost, column);
            }
            EXPECT_EQ(lowest, wellRows(p.program) - 1) << "shape " << shape << " piece " << n;
            EXPECT_EQ(rightmost, wellColumns(p.program) - 1) << "shape " << shape << " piece " << n;
            for (int i = 0; i < 20; ++i) tryMoveLeft(p.program);
            EXPECT_EQ(piece.originX, kWellLeft) << "shape " << shape << " piece " << n;
            // After all the falls and moves only the piece's present cells may be lit, so a trail
            // left by any step would show here.
            EXPECT_EQ(p.occupiedCells(), pieceCells(p)) << "shape " << shape << " piece " << n;
        }
    }
}

}  // namespace
}  // namespace morvex
