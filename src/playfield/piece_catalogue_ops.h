// Filling the catalogue, the piece colours, the block sets and the dealing of the next piece.
#pragma once

namespace morvex {

struct Program;

struct BlockSet {
    int firstPiece;
    int pieceCount;
};

// Also fills the amoeba's neighbour table and the game-over letters, which belong to their screens.
void buildPieceCatalogue(Program& program);
int pieceFillColour(int n);
int pieceEdgeColour(int n);
BlockSet blockSetOf(int blockSet);
void dealNextPiece(Program& program);

}  // namespace morvex
