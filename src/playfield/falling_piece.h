// SPDX-License-Identifier: GPL-2.0-or-later
// The one piece in play, a 4x4 matrix at a pixel origin in the well, and its loading, drawing,
// erasing, moving, turning and stepping down, each change tested against the pixels with the
// piece erased first.
#pragma once
#include <array>
#include <cstdint>

namespace morvex {

// Indexed [x][y], x to the right and y downwards.
using PieceMatrix = std::array<std::array<int16_t, 4>, 4>;

struct FallingPiece {
    PieceMatrix matrix{};
    int16_t boxSize = 0;
    int16_t xExtent = 0;
    int16_t yExtent = 0;
    int16_t originX = 0;
    int16_t originY = 0;
    int16_t number = 1;
    int16_t fillColour = 0;
};

struct PlayfieldRecords;

void loadFallingPiece(PlayfieldRecords& program, int n);
void drawPiecePicture(PlayfieldRecords& program, int n, int x, int y, int w, int h);
void drawFallingPiece(PlayfieldRecords& program);
void eraseFallingPiece(PlayfieldRecords& program);
bool testCollision(PlayfieldRecords& program);
void tryMoveLeft(PlayfieldRecords& program);
void tryMoveRight(PlayfieldRecords& program);
void tryRotate(PlayfieldRecords& program);
void rotateFallingPiece(PlayfieldRecords& program);
// Returns true when blocked; the piece is left erased one row lower either way.
bool stepDown(PlayfieldRecords& program);

}  // namespace morvex
