// SPDX-License-Identifier: GPL-2.0-or-later
// The screen as board: cell counts, the occupancy test by a cell's top-left pixel, and the three
// ways a cell is drawn (piece, garbage and appearing styles).
#pragma once

namespace morvex {

struct Program;

int wellColumns(const Program& program);
int wellRows(const Program& program);
// Sets the CellGeometry for a board shape 0..4.
void setCellGeometry(Program& program, int boardShape);

bool isCellOccupied(Program& program, int x, int y);
void clearCell(Program& program, int x, int y);
void drawPieceCell(Program& program, int x, int y, int w, int h, int fill, int edge);
void drawGarbageCell(Program& program, int x, int y, int colour);
void drawAppearingCell(Program& program, int x, int y, int colour);

}  // namespace morvex
