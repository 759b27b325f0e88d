// SPDX-License-Identifier: GPL-2.0-or-later
// The screen as board: cell counts, the occupancy test by a cell's top-left pixel, and the three
// ways a cell is drawn (piece, garbage and appearing styles).
#pragma once

namespace morvex {

struct PlayfieldRecords;

int wellColumns(const PlayfieldRecords& program);
int wellRows(const PlayfieldRecords& program);
// Sets the CellGeometry for a board shape 0..4.
void setCellGeometry(PlayfieldRecords& program, int boardShape);

bool isCellOccupied(PlayfieldRecords& program, int x, int y);
void clearCell(PlayfieldRecords& program, int x, int y);
void drawPieceCell(PlayfieldRecords& program, int x, int y, int w, int h, int fill, int edge);
void drawGarbageCell(PlayfieldRecords& program, int x, int y, int colour);
void drawAppearingCell(PlayfieldRecords& program, int x, int y, int colour);

}  // namespace morvex
