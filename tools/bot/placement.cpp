// SPDX-License-Identifier: GPL-2.0-or-later
// Placement by a weighted sum of the stack's height, holes and roughness and the rows cleared:
// good enough to clear rows and level up, and not so good that a game never ends.
#include "placement.h"

#include <vector>

namespace morvex::bot {

namespace {

double stackScore(const WellGrid& after, int rowsCleared) {
    double heights = 0, holes = 0, bumps = 0;
    int previous = -1;
    for (int c = 0; c < after.columns; ++c) {
        int height = 0;
        for (int r = 0; r < after.rows; ++r) {
            if (after.occupied(c, r)) {
                if (height == 0) height = after.rows - r;
            } else if (height > 0) {
                ++holes;
            }
        }
        heights += height;
        if (previous >= 0) bumps += height > previous ? height - previous : previous - height;
        previous = height;
    }
    // The rows are scaled by the well's width, so a wide board is not played worse than a narrow.
    return -0.51 * heights + 0.76 * rowsCleared * after.columns / 10.0 - 0.36 * holes -
           0.18 * bumps;
}

// The stack's score once the piece has dropped from where it stands and the full rows are gone.
double landingScore(const WellGrid& board, const GridPiece& piece) {
    WellGrid after = board;
    GridPiece landed = piece;
    landed.row = landingRow(board, piece);
    paint(after, landed, 1);
    const int cleared = clearFullRows(after);
    return stackScore(after, cleared);
}

struct Candidate {
    Placement placement;
    double score;
};

// Every rotation the game allows, and from each every column its moves reach to the left and to
// the right.
std::vector<Candidate> reachablePlacements(const WellGrid& board, const GridPiece& piece) {
    std::vector<Candidate> reachable;
    GridPiece turned = piece;
    for (int rotations = 0; rotations < 4; ++rotations) {
        if (rotations > 0 && !rotate(board, turned)) break;
        for (int direction : {-1, 1}) {
            GridPiece moved = turned;
            for (int shift = 0;; shift += direction) {
                if (shift != 0 || direction < 0)
                    reachable.push_back({{rotations, shift, moved}, landingScore(board, moved)});
                const bool ok = direction < 0 ? moveLeft(board, moved) : moveRight(board, moved);
                if (!ok) break;
            }
        }
    }
    return reachable;
}

}  // namespace

Placement choosePlacement(const WellGrid& board, const GridPiece& piece, const PlayStyle& style,
                          std::mt19937& rng) {
    Placement stay{0, 0, piece};
    if (style.finishing) return stay;
    const std::vector<Candidate> reachable = reachablePlacements(board, piece);
    if (reachable.empty()) return stay;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(rng) < style.blunder) {
        std::uniform_int_distribution<size_t> any(0, reachable.size() - 1);
        return reachable[any(rng)].placement;
    }
    size_t best = 0;
    for (size_t i = 1; i < reachable.size(); ++i)
        if (reachable[i].score > reachable[best].score + 1e-9) best = i;
    return reachable[best].placement;
}

}  // namespace morvex::bot
