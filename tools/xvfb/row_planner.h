// SPDX-License-Identifier: GPL-2.0-or-later
// Where a player who makes for a cleared row puts the falling piece: every placement the game's
// turns and moves reach, each weighed with the best placement of the next piece after it, by the
// rows they clear and then by the shape of the stack they leave. With the next piece in view a
// row clears within a handful of pieces, which keeps a game played in the window short.
#pragma once
#include <algorithm>
#include <cstdlib>

#include "app/program.h"
#include "bot/play_rules.h"
#include "bot/well_grid.h"
#include "platform/palette.h"
#include "playfield/piece_catalogue.h"

namespace morvex::testing {

struct RowPlan {
    int rotations = 0;
    int shift = 0;  // columns, negative to the left
};

namespace rowplanner {

template <typename F>
void forEachPlacement(const bot::WellGrid& board, const bot::GridPiece& piece, F f) {
    bot::GridPiece turned = piece;
    for (int rotations = 0; rotations < 4; ++rotations) {
        if (rotations > 0 && !bot::rotate(board, turned)) break;
        for (int direction : {-1, 1}) {
            bot::GridPiece moved = turned;
            for (int shift = 0;; shift += direction) {
                if (shift != 0 || direction < 0) f(rotations, shift, moved);
                if (!(direction < 0 ? bot::moveLeft(board, moved) : bot::moveRight(board, moved)))
                    break;
            }
        }
    }
}

// Drops the piece from where it stands onto the board; the rows that cleared.
inline int drop(bot::WellGrid& board, const bot::GridPiece& piece) {
    bot::GridPiece landed = piece;
    landed.row = bot::landingRow(board, piece);
    bot::paint(board, landed, kWhite);
    return bot::clearFullRows(board);
}

// Higher for a lower, flatter stack with fewer holes.
inline double stackShape(const bot::WellGrid& board) {
    double heights = 0, holes = 0, bumps = 0;
    int previous = -1;
    for (int c = 0; c < board.columns; ++c) {
        int height = 0;
        for (int r = 0; r < board.rows; ++r) {
            if (board.occupied(c, r))
                height = height ? height : board.rows - r;
            else if (height)
                ++holes;
        }
        heights += height;
        if (previous >= 0) bumps += std::abs(height - previous);
        previous = height;
    }
    return -0.51 * heights - 0.36 * holes - 0.18 * bumps;
}

// The piece of that number as it enters the well.
inline bot::GridPiece spawnedPiece(const Program& p, int number, const bot::WellGrid& board) {
    const PieceShape& shape = p.pieceCatalogue[number];
    bot::GridPiece piece;
    for (int i = 0; i < shape.cellCount; ++i) piece.matrix[shape.cells[i].x][shape.cells[i].y] = 1;
    piece.boxSize = shape.boxSize;
    piece.xExtent = shape.xExtent;
    piece.yExtent = shape.yExtent;
    piece.column = bot::spawnColumnOf(board.columns);
    piece.number = number;
    return piece;
}

}  // namespace rowplanner

// The plan for the piece falling in p, and the next piece after it. mustMove: only placements
// with at least one turn and one move.
inline RowPlan planForRow(const Program& p, bool mustMove) {
    using namespace rowplanner;
    bot::WellGrid board = bot::readWell(p.screen, 0, p.cellGeometry);
    const bot::GridPiece piece = bot::gridPieceOf(p.fallingPiece, p.cellGeometry);
    bot::paint(board, piece, kBlack);
    const bot::GridPiece next = spawnedPiece(p, p.gameState.nextPiece, board);
    // A row cleared outweighs any shape of stack; one cleared now, one cleared later.
    constexpr double kRowWorth = 1000;
    RowPlan best;
    double bestScore = -1e18;
    forEachPlacement(board, piece, [&](int rotations, int shift, const bot::GridPiece& at) {
        if (mustMove && (rotations == 0 || shift == 0)) return;
        bot::WellGrid after = board;
        double score = -1e18;
        if (drop(after, at) > 0) {
            score = 2 * kRowWorth + stackShape(after);
        } else {
            forEachPlacement(after, next, [&](int, int, const bot::GridPiece& nextAt) {
                bot::WellGrid then = after;
                const int rows = drop(then, nextAt);
                score = std::max(score, kRowWorth * rows + stackShape(then));
            });
        }
        if (score > bestScore) {
            bestScore = score;
            best = {rotations, shift};
        }
    });
    return best;
}

}  // namespace morvex::testing
