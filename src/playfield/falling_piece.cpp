// SPDX-License-Identifier: GPL-2.0-or-later
// The falling piece on the board. Every change erases the piece, tests the pixels of its new
// cells and draws it again, so a test never meets the piece itself; the bounds keep every test
// inside the well.
#include "playfield/falling_piece.h"

#include <cstdint>

#include "playfield/cells.h"
#include "playfield/piece_catalogue.h"
#include "playfield/playfield_records.h"

namespace morvex {
namespace {

int cellX(const PlayfieldRecords& program, int x) {
    return program.fallingPiece.originX + x * program.cellGeometry.cellWidth;
}

int cellY(const PlayfieldRecords& program, int y) {
    return program.fallingPiece.originY + y * program.cellGeometry.cellHeight;
}

// The turned piece is yExtent + 1 cells wide and xExtent + 1 cells high; with no wall kick a
// turn that would cross the right wall or the floor is simply refused.
bool turnFitsInWell(const PlayfieldRecords& program) {
    const FallingPiece& piece = program.fallingPiece;
    const int w = program.cellGeometry.cellWidth, h = program.cellGeometry.cellHeight;
    if (piece.originX > kWellRight + 1 - w - piece.yExtent * w) return false;
    if (piece.originY > kWellBottom + 1 - h - piece.xExtent * h) return false;
    return true;
}

// The first row and column of the scratch matrix that hold a cell.
int firstScratchRow(const PlayfieldRecords& program, int boxSize) {
    for (int y = 0; y < boxSize; ++y)
        for (int x = 0; x < boxSize; ++x)
            if (program.rotationScratch[x][y] == 1) return y;
    return 0;
}

int firstScratchColumn(const PlayfieldRecords& program, int boxSize) {
    for (int x = 0; x < boxSize; ++x)
        for (int y = 0; y < boxSize; ++y)
            if (program.rotationScratch[x][y] == 1) return x;
    return 0;
}

}  // namespace

void loadFallingPiece(PlayfieldRecords& program, int n) {
    FallingPiece& piece = program.fallingPiece;
    const PieceShape& shape = program.pieceCatalogue[n];
    for (auto& column : piece.matrix) column.fill(0);
    for (int i = 0; i < shape.cellCount; ++i) piece.matrix[shape.cells[i].x][shape.cells[i].y] = 1;
    piece.boxSize = shape.boxSize;
    piece.xExtent = shape.xExtent;
    piece.yExtent = shape.yExtent;
    piece.number = static_cast<int16_t>(n);
}

void drawPiecePicture(PlayfieldRecords& program, int n, int x, int y, int w, int h) {
    const PieceShape& shape = program.pieceCatalogue[n];
    for (int i = 0; i < shape.cellCount; ++i)
        drawPieceCell(program, x + shape.cells[i].x * w, y + shape.cells[i].y * h, w, h,
                      pieceFillColour(n), pieceEdgeColour(n));
}

void drawFallingPiece(PlayfieldRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    piece.fillColour = static_cast<int16_t>(pieceFillColour(piece.number));
    const int edge = pieceEdgeColour(piece.number);
    for (int x = 0; x <= piece.xExtent; ++x)
        for (int y = 0; y <= piece.yExtent; ++y)
            if (piece.matrix[x][y] == 1)
                drawPieceCell(program, cellX(program, x), cellY(program, y),
                              program.cellGeometry.cellWidth, program.cellGeometry.cellHeight,
                              piece.fillColour, edge);
}

void eraseFallingPiece(PlayfieldRecords& program) {
    const FallingPiece& piece = program.fallingPiece;
    for (int x = 0; x < piece.boxSize; ++x)
        for (int y = 0; y < piece.boxSize; ++y)
            if (piece.matrix[x][y] == 1) clearCell(program, cellX(program, x), cellY(program, y));
}

bool testCollision(PlayfieldRecords& program) {
    const FallingPiece& piece = program.fallingPiece;
    for (int x = 0; x <= piece.xExtent; ++x)
        for (int y = 0; y <= piece.yExtent; ++y)
            if (piece.matrix[x][y] == 1 &&
                isCellOccupied(program, cellX(program, x), cellY(program, y)))
                return true;
    return false;
}

void tryMoveLeft(PlayfieldRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    const int w = program.cellGeometry.cellWidth;
    if (piece.originX <= kWellLeft) return;
    eraseFallingPiece(program);
    piece.originX = static_cast<int16_t>(piece.originX - w);
    if (testCollision(program)) piece.originX = static_cast<int16_t>(piece.originX + w);
    drawFallingPiece(program);
}

void tryMoveRight(PlayfieldRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    const int w = program.cellGeometry.cellWidth;
    if (piece.originX >= kWellRight + 1 - w - piece.xExtent * w) return;
    eraseFallingPiece(program);
    piece.originX = static_cast<int16_t>(piece.originX + w);
    if (testCollision(program)) piece.originX = static_cast<int16_t>(piece.originX - w);
    drawFallingPiece(program);
}

void tryRotate(PlayfieldRecords& program) {
    eraseFallingPiece(program);
    rotateFallingPiece(program);
    drawFallingPiece(program);
}

// A quarter turn counter-clockwise on the screen inside the box, shifted back to the box's
// top-left corner; the origin stays, so the piece turns about that corner.
void rotateFallingPiece(PlayfieldRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    PieceMatrix& scratch = program.rotationScratch;
    const int size = piece.boxSize;
    const int w = program.cellGeometry.cellWidth, h = program.cellGeometry.cellHeight;
    if (!turnFitsInWell(program)) return;

    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) scratch[y][size - 1 - x] = piece.matrix[x][y];
    const int top = firstScratchRow(program, size);
    const int left = firstScratchColumn(program, size);

    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (scratch[x][y] == 1 && isCellOccupied(program, piece.originX + (x - left) * w,
                                                     piece.originY + (y - top) * h))
                return;

    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) piece.matrix[x][y] = 0;
    piece.xExtent = 0;
    piece.yExtent = 0;
    for (int x = left; x < size; ++x) {
        for (int y = top; y < size; ++y) {
            piece.matrix[x - left][y - top] = scratch[x][y];
            if (scratch[x][y] != 1) continue;
            if (piece.xExtent < x - left) piece.xExtent = static_cast<int16_t>(x - left);
            if (piece.yExtent < y - top) piece.yExtent = static_cast<int16_t>(y - top);
        }
    }
}

// The floor bound comes first: a piece already on the floor is refused without a pixel read.
bool stepDown(PlayfieldRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    const int h = program.cellGeometry.cellHeight;
    eraseFallingPiece(program);
    piece.originY = static_cast<int16_t>(piece.originY + h);
    if (piece.originY > kWellBottom + 1 - h - piece.yExtent * h) return true;
    return testCollision(program);
}

}  // namespace morvex
