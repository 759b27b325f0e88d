// SPDX-License-Identifier: GPL-2.0-or-later
// Test support for the playfield: a fresh program with graphics open and the catalogue built,
// and the well's occupied cells as read from the page (without counting as a program read).
#pragma once
#include <set>
#include <utility>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "playfield/cell_geometry.h"
#include "playfield/piece_catalogue.h"
#include "tests/temp_dir.h"

namespace morvex::testing {

// A well cell by column and row, both from 0 at the top left.
using CellSet = std::set<std::pair<int, int>>;

struct PlayfieldProgram {
    PlayfieldProgram() : program(host, dir.path()) {
        program.screen.openGraphics();
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
        buildPieceCatalogue(program);
    }

    int cellLeft(int column) const { return kWellLeft + column * program.cellGeometry.cellWidth; }
    int cellTop(int row) const { return row * program.cellGeometry.cellHeight; }

    // The cells of the well whose top-left pixel is not black on page 0.
    CellSet occupiedCells() const {
        CellSet cells;
        const int w = program.cellGeometry.cellWidth, h = program.cellGeometry.cellHeight;
        for (int row = 0; row < kWellHeight / h; ++row)
            for (int column = 0; column < kWellWidth / w; ++column)
                if (program.screen.pixelOf(0, cellLeft(column), cellTop(row)) != 0)
                    cells.insert({column, row});
        return cells;
    }

    TempDir dir;
    HeadlessHost host;
    Program program;
};

}  // namespace morvex::testing
