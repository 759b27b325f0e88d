// SPDX-License-Identifier: GPL-2.0-or-later
// The fifteen shapes as they enter play, their colours, the block sets and the dealing of the
// next piece.
#include "playfield/piece_catalogue.h"

#include <array>
#include <cstdint>

#include "playfield/playfield_records.h"

namespace morvex {
namespace {

constexpr int kPieceCount = 15;

// Every shape touches the top and the left of its box; the turn relies on it.
constexpr std::array<PieceShape, kPieceCount + 1> kShapes = {{
    {},
    {{{{0, 0}, {1, 0}, {2, 0}, {1, 1}}}, 4, 3, 2, 1},          // 1 T
    {{{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}, 4, 3, 2, 1},          // 2 Z
    {{{{0, 1}, {1, 1}, {1, 0}, {2, 0}}}, 4, 3, 2, 1},          // 3 S
    {{{{0, 0}, {0, 1}, {1, 1}, {2, 1}}}, 4, 3, 2, 1},          // 4 J
    {{{{0, 1}, {1, 1}, {2, 1}, {2, 0}}}, 4, 3, 2, 1},          // 5 L
    {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 4, 4, 3, 0},          // 6 I
    {{{{0, 1}, {1, 0}, {0, 0}, {1, 1}}}, 4, 2, 1, 1},          // 7 O
    {{{{1, 0}, {1, 1}, {1, 2}, {0, 1}, {2, 1}}}, 5, 3, 2, 2},  // 8 plus
    {{{{0, 0}, {0, 1}, {1, 1}}}, 3, 2, 1, 1},                  // 9 corner of three
    {{{{2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}}}, 5, 3, 2, 2},  // 10 Z pentomino
    {{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}}, 5, 4, 3, 1},  // 11 L pentomino
    {{{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}}}, 5, 3, 2, 1},  // 12 P pentomino
    {{{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}}, 5, 3, 2, 1},  // 13 U pentomino
    {{{{1, 0}, {0, 1}, {2, 1}}}, 3, 3, 2, 1},                  // 14 apex and two feet
    {{{{2, 0}, {1, 0}, {0, 1}}}, 3, 3, 2, 1},                  // 15 pair and a diagonal cell
}};

constexpr std::array<BlockSet, 4> kBlockSets = {{
    {1, 7},   // Regular
    {1, 10},  // Xtended
    {11, 5},  // Insane!
    {1, 15},  // All
}};

// Each set's deal: random(range) div divisor + first. The range is the set's piece count times
// the divisor, so every piece gets the same number of draws.
struct DealFormula {
    int range;
    int divisor;
    int first;
};

constexpr std::array<DealFormula, 4> kDeals = {{
    {28, 4, 1},
    {40, 4, 1},
    {20, 4, 11},
    {120, 8, 1},
}};

// A block set outside the four the options offer deals as the regular one.
int knownBlockSet(int blockSet) {
    return blockSet >= 0 && blockSet < static_cast<int>(kBlockSets.size()) ? blockSet : 0;
}

}  // namespace

void buildPieceCatalogue(PlayfieldRecords& program) {
    program.pieceCatalogue = kShapes;
}

// Pieces 1..7 are light with a dark shadow, 8..14 the same hues the other way round, and 15
// dark grey: none is ever filled with the empty cell's black.
int pieceFillColour(int n) {
    return n <= 7 ? n + 8 : n - 7;
}

int pieceEdgeColour(int n) {
    if (n <= 7) return n;
    if (n <= 14) return n + 1;
    return 7;
}

BlockSet blockSetOf(int blockSet) {
    return kBlockSets[knownBlockSet(blockSet)];
}

void dealNextPiece(PlayfieldRecords& program) {
    const DealFormula& deal = kDeals[knownBlockSet(program.gameSettings.blockSet)];
    program.gameState.nextPiece =
        static_cast<int16_t>(program.console.random(deal.range) / deal.divisor + deal.first);
}

}  // namespace morvex
