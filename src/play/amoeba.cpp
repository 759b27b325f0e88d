// SPDX-License-Identifier: GPL-2.0-or-later
// The amoeba works on the screen alone: it finds blocks by a cell's top-left pixel and destroys
// them by painting black, one step per call.
#include "play/amoeba.h"

#include <algorithm>
#include <array>

#include "platform/palette.h"
#include "play/play_records.h"
#include "playfield/cell_geometry.h"

namespace morvex {
namespace {

// Entries 1..4 are the edge neighbours, which Spread uses; SprWide adds the corners 5..8.
constexpr std::array<NeighbourOffset, 9> kNeighbours = {{
    {0, 0},
    {0, -1},
    {1, 0},
    {0, 1},
    {-1, 0},
    {-1, -1},
    {1, -1},
    {1, 1},
    {-1, 1},
}};

// Counter values: 1..99 eat, from 100 on the cell is closed with lines from its middle.
constexpr int16_t kClosingStart = 100;
// Each pair of closing lines is drawn on this many calls before it moves one row outwards.
constexpr int kCallsPerLinePair = 6;
// The start draw of random(100) divided by the level's divisor must give this.
constexpr int kStartQuotient = 4;

int16_t closingEnd(const PlayRecords& program) {
    return static_cast<int16_t>(kClosingStart +
                                kCallsPerLinePair * (program.cellGeometry.cellHeight / 2));
}

void drawCellRow(PlayRecords& program, int y) {
    const AmoebaState& a = program.amoebaState;
    program.screen.drawLine(a.cellX, y, a.cellX + program.cellGeometry.cellWidth - 1, y);
}

void tryStart(PlayRecords& program) {
    const int level = program.gameSettings.amoeba;
    const int divisor = 2 * std::min(level, static_cast<int>(kAmoebaHard));
    if (program.console.random(100) / divisor != kStartQuotient) return;

    const CellGeometry& g = program.cellGeometry;
    AmoebaState& a = program.amoebaState;
    a.cellX = static_cast<int16_t>(kWellLeft +
                                   program.console.random(kWellWidth / g.cellWidth) * g.cellWidth);
    a.cellY =
        static_cast<int16_t>(program.console.random(kWellHeight / g.cellHeight) * g.cellHeight);
    // The falling piece is drawn while the amoeba runs; its colour keeps the amoeba off it (and
    // off settled blocks that happen to share that colour).
    const int colour = program.screen.readPixel(a.cellX, a.cellY);
    if (colour != kBlack && colour != program.fallingPiece.fillColour) a.counter = 1;
}

void eatPixel(PlayRecords& program) {
    const CellGeometry& g = program.cellGeometry;
    const AmoebaState& a = program.amoebaState;
    int dx = 0;
    int dy = 0;
    // The top-left pixel is spared, so the cell keeps counting as occupied until the end.
    do {
        dx = program.console.random(g.cellWidth);
        dy = program.console.random(g.cellHeight);
    } while (dx == 0 && dy == 0);
    program.screen.writePixel(a.cellX + dx, a.cellY + dy, kBlack);
}

void closeLines(PlayRecords& program) {
    const AmoebaState& a = program.amoebaState;
    const int k = (a.counter - kClosingStart) / kCallsPerLinePair;
    const int mid = program.cellGeometry.cellHeight / 2;
    program.screen.setDrawColour(kBlack);
    drawCellRow(program, a.cellY + mid - k);
    drawCellRow(program, a.cellY + mid + k);
}

// Moves on to the first occupied neighbour, trying the table from a random entry round to it.
void spread(PlayRecords& program) {
    const int entries = 4 * (program.gameSettings.amoeba - kAmoebaHard);
    const int first = program.console.random(entries) + 1;
    const CellGeometry& g = program.cellGeometry;
    AmoebaState& a = program.amoebaState;
    for (int i = 0; i < entries; ++i) {
        const NeighbourOffset& n = program.amoebaNeighbours[(first - 1 + i) % entries + 1];
        const int nx = a.cellX + n.dx * g.cellWidth;
        const int ny = a.cellY + n.dy * g.cellHeight;
        if (nx < kWellLeft || nx > kWellRight || ny < kWellTop || ny > kWellBottom) continue;
        // No colour test here: a spread may well move onto the falling piece.
        if (program.screen.readPixel(nx, ny) == kBlack) continue;
        a.counter = 1;
        a.cellX = static_cast<int16_t>(nx);
        a.cellY = static_cast<int16_t>(ny);
        return;
    }
}

void finishCell(PlayRecords& program) {
    AmoebaState& a = program.amoebaState;
    a.counter = 0;
    program.screen.setDrawColour(kBlack);
    // The cell's top row is blackened only now, so only now does the cell read as empty.
    drawCellRow(program, a.cellY);
    drawCellRow(program, a.cellY + program.cellGeometry.cellHeight - 1);
    const int level = program.gameSettings.amoeba;
    if (level == kAmoebaSpread || level == kAmoebaSprWide) spread(program);
}

}  // namespace

void amoebaTick(PlayRecords& program) {
    // The turn loop never calls an amoeba that is off; a stray call must not divide by zero.
    if (program.gameSettings.amoeba <= kAmoebaOff) return;
    AmoebaState& a = program.amoebaState;
    if (a.counter == 0)
        tryStart(program);
    else if (a.counter < kClosingStart)
        eatPixel(program);
    else
        closeLines(program);

    if (a.counter > 0) a.counter = static_cast<int16_t>(a.counter + 1);
    if (a.counter == closingEnd(program)) finishCell(program);
}

void amoebaRowCleared(PlayRecords& program, int rowY) {
    AmoebaState& a = program.amoebaState;
    if (a.counter > 0 && a.cellY == rowY) a.counter = 0;
    // The rows above the cleared one sink by a cell, and the amoeba's cell with them.
    if (a.counter > 0 && a.cellY < rowY)
        a.cellY = static_cast<int16_t>(a.cellY + program.cellGeometry.cellHeight);
}

void buildAmoebaNeighbours(PlayRecords& program) {
    program.amoebaNeighbours = kNeighbours;
}

}  // namespace morvex
