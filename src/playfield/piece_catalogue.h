// SPDX-License-Identifier: GPL-2.0-or-later
// The fifteen piece shapes in the form a piece enters play, their colours, the block sets and
// the dealing of the next piece.
#pragma once
#include <array>
#include <cstdint>

namespace morvex {

struct PieceCell {
    int16_t x = 0;
    int16_t y = 0;
};

struct PieceShape {
    std::array<PieceCell, 5> cells{};
    int16_t cellCount = 0;
    int16_t boxSize = 0;
    int16_t xExtent = 0;
    int16_t yExtent = 0;
};

// Indexed by piece number 1..15; entry 0 is unused.
using PieceCatalogue = std::array<PieceShape, 16>;

struct PlayfieldRecords;

struct BlockSet {
    int firstPiece;
    int pieceCount;
};

void buildPieceCatalogue(PlayfieldRecords& program);
int pieceFillColour(int n);
int pieceEdgeColour(int n);
BlockSet blockSetOf(int blockSet);
void dealNextPiece(PlayfieldRecords& program);

}  // namespace morvex
