// SPDX-License-Identifier: GPL-2.0-or-later
#include "icon_art.h"

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/palette.h"
#include "playfield/cells.h"
#include "playfield/piece_catalogue.h"

namespace morvex {

namespace {

// A 4x4 grid of cells: the piece's cells by piece number, the stack's by colour.
constexpr int kGrid = 4;
struct IconCell {
    int column, row;
    bool piece;
    int number;  // the piece (1..15), or the stack block's colour
};
constexpr IconCell kCells[] = {
    {1, 0, true, 5},       {2, 0, true, 5},       {0, 1, true, 5},
    {1, 1, true, 5},  // the falling piece
    {0, 2, false, kRed},   {3, 2, false, kGreen}, {0, 3, false, kBlue},
    {1, 3, false, kBrown}, {2, 3, false, kCyan},  {3, 3, false, kMagenta},
};

}  // namespace

std::vector<uint8_t> drawIcon(int size) {
    HeadlessHost host;
    Program program(host, ".");
    program.screen.openGraphics();
    const int cell = size / kGrid;
    const int margin = (size - cell * kGrid) / 2;
    program.cellGeometry = {static_cast<int16_t>(cell), static_cast<int16_t>(cell)};
    for (const IconCell& c : kCells) {
        const int x = margin + c.column * cell, y = margin + c.row * cell;
        if (c.piece)
            drawPieceCell(program, x, y, cell, cell, pieceFillColour(c.number),
                          pieceEdgeColour(c.number));
        else
            drawGarbageCell(program, x, y, c.number);
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] =
                static_cast<uint8_t>(program.screen.readPixel(x, y));
    return pixels;
}

}  // namespace morvex
