// SPDX-License-Identifier: GPL-2.0-or-later
// The well as the bot sees it: the colour of every cell's top-left pixel, read off a page, and
// the falling piece as cells on that grid. Everything the bot plans and checks works on these.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex {

class ScreenServices;
struct CellGeometry;
struct FallingPiece;

namespace bot {

struct WellGrid {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    std::vector<uint8_t> colour;  // row by row from the top, column by column from the left

    uint8_t at(int column, int row) const {
        return colour[static_cast<size_t>(row) * columns + column];
    }
    uint8_t& at(int column, int row) { return colour[static_cast<size_t>(row) * columns + column]; }
    bool occupied(int column, int row) const { return at(column, row) != 0; }
    bool inside(int column, int row) const {
        return column >= 0 && row >= 0 && column < columns && row < rows;
    }
    bool rowFull(int row) const;
    bool rowEmpty(int row) const;
    // Pixel corner of a cell.
    int xOf(int column) const { return 230 + column * cellWidth; }
    int yOf(int row) const { return row * cellHeight; }
};

// The grid of the geometry, read from the given page.
WellGrid readWell(const ScreenServices& screen, int page, const CellGeometry& geometry);

// The falling piece in cell units: the 4x4 matrix [x][y] at a column and a row of the well.
struct GridPiece {
    std::array<std::array<int16_t, 4>, 4> matrix{};
    int boxSize = 0;
    int xExtent = 0;
    int yExtent = 0;
    int column = 0;
    int row = 0;
    int number = 0;

    template <typename F>
    void forEachCell(F f) const {
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                if (matrix[x][y]) f(column + x, row + y);
    }
};

GridPiece gridPieceOf(const FallingPiece& piece, const CellGeometry& geometry);

// True when a cell of the piece lies outside the well or on an occupied cell.
bool collides(const WellGrid& grid, const GridPiece& piece);

// The moves of the game, refused exactly where the game refuses them; true when done.
bool moveLeft(const WellGrid& grid, GridPiece& piece);
bool moveRight(const WellGrid& grid, GridPiece& piece);
bool rotate(const WellGrid& grid, GridPiece& piece);
// The row at which a hard drop from where the piece is comes to rest.
int landingRow(const WellGrid& grid, const GridPiece& piece);

void paint(WellGrid& grid, const GridPiece& piece, uint8_t colour);

// Rows cleared by one landing, worked out on the grid as the game does it on the screen: full
// rows from the bottom up, each letting the rows above sink down to the first empty row.
// foundRows, when given, receives each full row as the scan finds it, in the order found.
int clearFullRows(WellGrid& grid, std::vector<int>* foundRows = nullptr);

}  // namespace bot
}  // namespace morvex
