// SPDX-License-Identifier: GPL-2.0-or-later
// The well's grid and the three cell styles. A cell counts as occupied by its top-left pixel
// alone, so every style keeps that pixel in its non-zero fill colour.
#include "playfield/cells.h"

#include <array>

#include "platform/palette.h"
#include "playfield/playfield_records.h"

namespace morvex {
namespace {

// Cell sizes by board shape; each divides the well exactly, so rows counted from the top and
// from the bottom meet on the same grid.
constexpr std::array<CellGeometry, 5> kBoardShapes = {{
    {18, 14},  // Regular
    {10, 7},   // Small
    {30, 25},  // Large
    {20, 10},  // Wide
    {10, 14},  // Skinny
}};

// The shadow of the garbage and appearing styles is the bright partner of the fill colour.
constexpr int kShadowOffset = 8;

void fillCell(PlayfieldRecords& program, int x, int y, int w, int h, int colour) {
    program.screen.setFillColour(colour);
    program.screen.fillBar(x, y, x + w - 1, y + h - 1);
}

}  // namespace

int wellColumns(const PlayfieldRecords& program) {
    return kWellWidth / program.cellGeometry.cellWidth;
}

int wellRows(const PlayfieldRecords& program) {
    return kWellHeight / program.cellGeometry.cellHeight;
}

// A shape outside the five the options offer plays on the regular board.
void setCellGeometry(PlayfieldRecords& program, int boardShape) {
    const bool known = boardShape >= 0 && boardShape < static_cast<int>(kBoardShapes.size());
    program.cellGeometry = kBoardShapes[known ? boardShape : 0];
}

bool isCellOccupied(PlayfieldRecords& program, int x, int y) {
    return program.screen.readPixel(x, y) != kBlack;
}

void clearCell(PlayfieldRecords& program, int x, int y) {
    fillCell(program, x, y, program.cellGeometry.cellWidth, program.cellGeometry.cellHeight,
             kBlack);
}

void drawPieceCell(PlayfieldRecords& program, int x, int y, int w, int h, int fill, int edge) {
    ScreenServices& screen = program.screen;
    const int l = x, t = y, r = x + w - 1, b = y + h - 1;
    fillCell(program, x, y, w, h, fill);
    screen.setDrawColour(edge);
    screen.drawLine(l + 1, b, r, b);
    screen.drawLine(r, t, r, b);
    screen.drawLine(l + 2, b - 1, r - 1, b - 1);
    screen.drawLine(r - 1, t + 1, r - 1, b - 1);
}

namespace {

// Garbage and appearing blocks share their shadow; the inner right line of an appearing block
// starts innerRightTop pixels lower, so (R-1, T) keeps the fill colour and tells them apart.
void drawShadedCell(PlayfieldRecords& program, int x, int y, int colour, int innerRightTop) {
    ScreenServices& screen = program.screen;
    const int w = program.cellGeometry.cellWidth, h = program.cellGeometry.cellHeight;
    const int l = x, t = y, r = x + w - 1, b = y + h - 1;
    fillCell(program, x, y, w, h, colour);
    screen.setDrawColour(colour + kShadowOffset);
    screen.drawLine(l, b, r, b);
    screen.drawLine(l + 1, b - 1, r, b - 1);
    screen.drawLine(r, t, r, b);
    screen.drawLine(r - 1, t + innerRightTop, r - 1, b);
}

}  // namespace

void drawGarbageCell(PlayfieldRecords& program, int x, int y, int colour) {
    drawShadedCell(program, x, y, colour, 0);
}

void drawAppearingCell(PlayfieldRecords& program, int x, int y, int colour) {
    drawShadedCell(program, x, y, colour, 1);
}

}  // namespace morvex
