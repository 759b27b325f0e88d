// Loading, drawing, erasing, moving, turning and stepping down the falling piece, each change
// tested against the pixels with the piece erased first.
#pragma once

namespace morvex {

struct Program;

void loadFallingPiece(Program& program, int n);
void drawPiecePicture(Program& program, int n, int x, int y, int w, int h);
void drawFallingPiece(Program& program);
void eraseFallingPiece(Program& program);
bool testCollision(Program& program);
void tryMoveLeft(Program& program);
void tryMoveRight(Program& program);
void tryRotate(Program& program);
void rotateFallingPiece(Program& program);
// Returns true when blocked; the piece is left erased one row lower either way.
bool stepDown(Program& program);

}  // namespace morvex
