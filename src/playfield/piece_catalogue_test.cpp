// SPDX-License-Identifier: GPL-2.0-or-later
// The catalogue against the pictures of its fifteen shapes, the colours by piece number, the
// tables filled at the same start-up step, and the deal of each block set.
#include "playfield/piece_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "tests/playfield_test_support.h"

namespace morvex {
namespace {

using testing::PlayfieldProgram;

// Checks the piece catalogue, the colours and the deal against tables written out by hand. Each
// shape is turned into a text picture and compared, then its cells are measured to confirm the
// sizes stored with it. The deals are checked twice: number by number against a second generator
// with the same seed, and by counting how often each piece comes up over many deals.
struct ShapeCase {
    int number;
    int cellCount, boxSize, xExtent, yExtent;
    const char* picture;  // rows from the top, separated by " / "
};

// A picture fixes which cells are filled but not the order in which the catalogue lists them.
const ShapeCase kShapeCases[] = {
    {1, 4, 3, 2, 1, "### / .#."},    {2, 4, 3, 2, 1, "##. / .##"},
    {3, 4, 3, 2, 1, ".## / ##."},    {4, 4, 3, 2, 1, "#.. / ###"},
    {5, 4, 3, 2, 1, "..# / ###"},    {6, 4, 4, 3, 0, "####"},
    {7, 4, 2, 1, 1, "## / ##"},      {8, 5, 3, 2, 2, ".#. / ### / .#."},
    {9, 3, 2, 1, 1, "#. / ##"},      {10, 5, 3, 2, 2, "..# / ### / #.."},
    {11, 5, 4, 3, 1, "#### / #..."}, {12, 5, 3, 2, 1, "### / .##"},
    {13, 5, 3, 2, 1, "### / #.#"},   {14, 3, 3, 2, 1, ".#. / #.#"},
    {15, 3, 3, 2, 1, ".## / #.."},
};

// The listed cells drawn into a grid as wide and high as the extents say.
std::string pictureOf(const PieceShape& shape) {
    // Extents are the largest coordinates, not counts, so both loops include them: piece 6, with
    // extents 3 and 0, gives one row of four. A cell beyond the extents or listed twice would not
    // show in the picture; the next test catches both.
    std::string grid;
    for (int y = 0; y <= shape.yExtent; ++y) {
        if (y > 0) grid += " / ";
        for (int x = 0; x <= shape.xExtent; ++x) {
            bool cell = false;
            for (int i = 0; i < shape.cellCount; ++i)
                cell = cell || (shape.cells[i].x == x && shape.cells[i].y == y);
            grid += cell ? '#' : '.';
        }
    }
    return grid;
}

class CatalogueShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CatalogueShapes, MatchTheirPictureAndSizes) {
    const ShapeCase& c = GetParam();
    // The catalogue is read without being built here, so this depends on the test program having
    // filled it.
    PlayfieldProgram p;
    const PieceShape& shape = p.program.pieceCatalogue[c.number];
    EXPECT_EQ(shape.cellCount, c.cellCount);
    EXPECT_EQ(shape.boxSize, c.boxSize);
    EXPECT_EQ(shape.xExtent, c.xExtent);
    EXPECT_EQ(shape.yExtent, c.yExtent);
    EXPECT_EQ(pictureOf(shape), c.picture);
}

// The turn relies on every shape touching the top and the left of its box.
TEST_P(CatalogueShapes, KeepTheInvariantsTheTurnReliesOn) {
    const ShapeCase& c = GetParam();
    PlayfieldProgram p;
    const PieceShape& shape = p.program.pieceCatalogue[c.number];
    std::set<std::pair<int, int>> distinct;
    // The starting values lie outside any box, so the first cell replaces all four.
    int minX = 99, minY = 99, maxX = -1, maxY = -1;
    for (int i = 0; i < shape.cellCount; ++i) {
        const PieceCell cell = shape.cells[i];
        distinct.insert({cell.x, cell.y});
        minX = std::min<int>(minX, cell.x);
        minY = std::min<int>(minY, cell.y);
        maxX = std::max<int>(maxX, cell.x);
        maxY = std::max<int>(maxY, cell.y);
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), shape.cellCount) << "a cell is listed twice";
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxX, shape.xExtent);
    EXPECT_EQ(maxY, shape.yExtent);
    // The box is square and just large enough for the longer side: piece 6 gives max(3, 0) + 1 =
    // 4.
    EXPECT_EQ(shape.boxSize, std::max(maxX, maxY) + 1);
    // Shapes with fewer than five cells leave slots over, which must stay zero: piece 9 has three
    // cells, so slots 3 and 4 are checked.
    for (int i = shape.cellCount; i < 5; ++i) {
        EXPECT_EQ(shape.cells[i].x, 0) << "slot " << i;
        EXPECT_EQ(shape.cells[i].y, 0) << "slot " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(All, CatalogueShapes, ::testing::ValuesIn(kShapeCases),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return "Piece" + std::to_string(info.param.number);
                         });

TEST(PieceColours, FollowTheTableAndNeverUseBlack) {
    // {fill, edge} by piece number 1..15.
    const std::pair<int, int> expected[] = {{9, 1},  {10, 2}, {11, 3}, {12, 4}, {13, 5},
                                            {14, 6}, {15, 7}, {1, 9},  {2, 10}, {3, 11},
                                            {4, 12}, {5, 13}, {6, 14}, {7, 15}, {8, 7}};
    // The table has no entry for the unused piece 0, hence the index n - 1.
    for (int n = 1; n <= 15; ++n) {
        EXPECT_EQ(pieceFillColour(n), expected[n - 1].first) << "piece " << n;
        EXPECT_EQ(pieceEdgeColour(n), expected[n - 1].second) << "piece " << n;
    }
}

// The range is pieceCount * divisor, so each piece owns the same number of draws. In block set 2,
// draws 0 to 19 divided by 4 give 0 to 4, and adding 11 gives pieces 11 to 15.
struct DealCase {
    int blockSet;
    int firstPiece, pieceCount;
    int range, divisor;  // the deal is random(range) div divisor + firstPiece
};

class Deals : public ::testing::TestWithParam<DealCase> {};

TEST_P(Deals, BlockSetNamesItsRunOfPieces) {
    const DealCase& c = GetParam();
    const BlockSet set = blockSetOf(c.blockSet);
    EXPECT_EQ(set.firstPiece, c.firstPiece);
    EXPECT_EQ(set.pieceCount, c.pieceCount);
}

// A second generator with the same seed predicts every deal: one draw each, by the formula.
TEST_P(Deals, DrawOneNumberPerDealByTheSetsFormula) {
    const DealCase& c = GetParam();
    PlayfieldProgram p, reference;
    p.host.setSeed(4242);
    reference.host.setSeed(4242);
    p.program.console.randomize();
    reference.program.console.randomize();
    // Only the dealing program needs the block set; the reference takes range and divisor from the
    // case.
    p.program.gameSettings.blockSet = static_cast<int16_t>(c.blockSet);
    for (int deal = 0; deal < 500; ++deal) {
        dealNextPiece(p.program);
        const int expected = reference.program.console.random(c.range) / c.divisor + c.firstPiece;
        ASSERT_EQ(p.program.gameState.nextPiece, expected) << "deal " << deal;
    }
    // The next number agrees only if the deals used up as many draws as the 500 predictions did.
    EXPECT_EQ(p.program.console.random(1 << 30), reference.program.console.random(1 << 30));
}

TEST_P(Deals, DealOnlyTheSetsPiecesEachEquallyOften) {
    const DealCase& c = GetParam();
    PlayfieldProgram p;
    // A fixed seed makes the counts below the same on each run.
    p.host.setSeed(7);
    p.program.console.randomize();
    p.program.gameSettings.blockSet = static_cast<int16_t>(c.blockSet);
    const int perPiece = 2000;
    std::map<int, int> counts;
    // The number of deals grows with the set, so 2000 of each piece are expected whatever its
    // size: 14000 deals for seven pieces.
    for (int deal = 0; deal < perPiece * c.pieceCount; ++deal) {
        dealNextPiece(p.program);
        ++counts[p.program.gameState.nextPiece];
    }
    // The map is sorted by piece number. The right number of different pieces, with the right
    // lowest and highest, leaves no room for a gap or a piece from outside the set.
    ASSERT_EQ(static_cast<int>(counts.size()), c.pieceCount);
    EXPECT_EQ(counts.begin()->first, c.firstPiece);
    EXPECT_EQ(counts.rbegin()->first, c.firstPiece + c.pieceCount - 1);
    // About five standard deviations either way.
    for (const auto& [piece, count] : counts) {
        // With 2000 expected, each count must lie strictly between 1700 and 2300.
        EXPECT_GT(count, perPiece * 85 / 100) << "piece " << piece;
        EXPECT_LT(count, perPiece * 115 / 100) << "piece " << piece;
    }
}

// These numbers repeat the block set and deal tables of the catalogue, so a change to either table
// has to be made here too.
INSTANTIATE_TEST_SUITE_P(All, Deals,
                         ::testing::Values(DealCase{0, 1, 7, 28, 4}, DealCase{1, 1, 10, 40, 4},
                                           DealCase{2, 11, 5, 20, 4}, DealCase{3, 1, 15, 120, 8}),
                         [](const ::testing::TestParamInfo<DealCase>& info) {
                             return "BlockSet" + std::to_string(info.param.blockSet);
                         });

}  // namespace
}  // namespace morvex
