// SPDX-License-Identifier: GPL-2.0-or-later
// The grid and the piece moves, written from the rules of play rather than from the game's code,
// so that the checks built on them are a second opinion.
#include "well_grid.h"

#include "platform/screen_services.h"
#include "playfield/cell_geometry.h"
#include "playfield/falling_piece.h"

namespace morvex::bot {

bool WellGrid::rowFull(int row) const {
    for (int c = 0; c < columns; ++c)
        if (!occupied(c, row)) return false;
    return true;
}

bool WellGrid::rowEmpty(int row) const {
    for (int c = 0; c < columns; ++c)
        if (occupied(c, row)) return false;
    return true;
}

WellGrid readWell(const ScreenServices& screen, int page, const CellGeometry& geometry) {
    WellGrid grid;
    grid.cellWidth = geometry.cellWidth;
    grid.cellHeight = geometry.cellHeight;
    grid.columns = kWellWidth / geometry.cellWidth;
    grid.rows = kWellHeight / geometry.cellHeight;
    // The sizes are set before the loop because at(), xOf() and yOf() all compute from them. The
    // divisions above drop any part of a cell left over at the right or bottom.
    grid.colour.resize(static_cast<size_t>(grid.columns) * grid.rows);
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            grid.at(c, r) = static_cast<uint8_t>(screen.pixelOf(page, grid.xOf(c), grid.yOf(r)));
    return grid;
}

GridPiece gridPieceOf(const FallingPiece& piece, const CellGeometry& geometry) {
    GridPiece p;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) p.matrix[x][y] = piece.matrix[x][y] ? 1 : 0;
    p.boxSize = piece.boxSize;
    p.xExtent = piece.xExtent;
    p.yExtent = piece.yExtent;
    // Pixels become cells by whole division, so an origin partway through a cell gives that cell:
    // with cells 10 high, originY 25 is row 2. Only x has an offset taken off, as row 0 starts at
    // pixel 0.
    p.column = (piece.originX - kWellLeft) / geometry.cellWidth;
    p.row = piece.originY / geometry.cellHeight;
    p.number = piece.number;
    return p;
}

bool collides(const WellGrid& grid, const GridPiece& piece) {
    bool hit = false;
    // inside() has to come first, since occupied() indexes the vector without a bounds check.
    // forEachCell cannot be stopped early, hence the flag.
    piece.forEachCell([&](int c, int r) {
        if (!grid.inside(c, r) || grid.occupied(c, r)) hit = true;
    });
    return hit;
}

bool moveLeft(const WellGrid& grid, GridPiece& piece) {
    if (piece.column <= 0) return false;
    --piece.column;
    if (!collides(grid, piece)) return true;
    ++piece.column;
    return false;
}

bool moveRight(const WellGrid& grid, GridPiece& piece) {
    // xExtent is the index of the piece's last used column, not its width. With 10 columns and an
    // xExtent of 2, column 7 is the last that fits.
    if (piece.column >= grid.columns - 1 - piece.xExtent) return false;
    ++piece.column;
    if (!collides(grid, piece)) return true;
    --piece.column;
    return false;
}

// A quarter turn inside the box, shifted back to the box's top-left corner; refused when the
// turned piece would pass the right wall or the floor, or meet an occupied cell.
bool rotate(const WellGrid& grid, GridPiece& piece) {
    // The turn swaps the extents, so yExtent is tested against the columns and xExtent against the
    // rows.
    if (piece.column + piece.yExtent > grid.columns - 1) return false;
    if (piece.row + piece.xExtent > grid.rows - 1) return false;
    const int s = piece.boxSize;
    std::array<std::array<int16_t, 4>, 4> turned{};
    // A quarter turn anticlockwise, as y grows downwards: in a box of 3 the top-left cell (0,0)
    // goes to (0,2), the bottom left.
    for (int x = 0; x < s; ++x)
        for (int y = 0; y < s; ++y) turned[y][s - 1 - x] = piece.matrix[x][y];
    // Both start just past the box so that the first cell found lowers them. An upright bar in the
    // left column of a box of 3 turns into row 2; top becomes 2 and the copy below moves it up to
    // row 0.
    int top = s, left = s;
    for (int x = 0; x < s; ++x)
        for (int y = 0; y < s; ++y)
            if (turned[x][y]) {
                if (y < top) top = y;
                if (x < left) left = x;
            }
    GridPiece next = piece;
    next.matrix = {};
    next.xExtent = 0;
    next.yExtent = 0;
    for (int x = left; x < s; ++x)
        for (int y = top; y < s; ++y)
            if (turned[x][y]) {
                next.matrix[x - left][y - top] = 1;
                if (x - left > next.xExtent) next.xExtent = x - left;
                if (y - top > next.yExtent) next.yExtent = y - top;
            }
    if (collides(grid, next)) return false;
    piece = next;
    return true;
}

// Tries one row at a time, so the piece cannot pass through an occupied cell. The starting
// position itself is not tested, and a piece already on the floor gets its own row back.
int landingRow(const WellGrid& grid, const GridPiece& piece) {
    GridPiece p = piece;
    while (p.row + 1 <= grid.rows - 1 - p.yExtent) {
        ++p.row;
        if (collides(grid, p)) return p.row - 1;
    }
    return p.row;
}

void paint(WellGrid& grid, const GridPiece& piece, uint8_t colour) {
    piece.forEachCell([&](int c, int r) {
        if (grid.inside(c, r)) grid.at(c, r) = colour;
    });
}

int clearFullRows(WellGrid& grid, std::vector<int>* foundRows) {
    int cleared = 0;
    int row = grid.rows - 1;
    while (row >= 0) {
        if (!grid.rowFull(row)) {
            --row;
            continue;
        }
        // row is not lowered here, because the row that sinks into it may be full as well. If rows
        // 18 and 19 are both full, 19 is found twice and foundRows receives 19, 19.
        ++cleared;
        if (foundRows) foundRows->push_back(row);
        // The content above sinks one row, up to the first empty row; that one stays where it is.
        int into = row;
        for (;;) {
            if (into == 0 || grid.rowEmpty(into - 1)) {
                // This row's content has already been copied one row down, or it was the full row
                // itself, so it must be emptied or it would remain as a duplicate.
                for (int c = 0; c < grid.columns; ++c) grid.at(c, into) = 0;
                break;
            }
            for (int c = 0; c < grid.columns; ++c) grid.at(c, into) = grid.at(c, into - 1);
            --into;
        }
    }
    return cleared;
}

}  // namespace morvex::bot
