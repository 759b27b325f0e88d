// SPDX-License-Identifier: GPL-2.0-or-later
// The bot's choice of where a piece goes: every rotation and column that the game's moves can
// reach from where the piece is, scored by the shape of the stack they leave.
#pragma once
#include <random>

#include "well_grid.h"

namespace morvex::bot {

struct Placement {
    int rotations = 0;  // quarter turns asked for (refused ones change nothing)
    int shift = 0;      // columns, negative to the left
    GridPiece result;   // where the piece stands after the turns and moves, before the drop
};

// How the bot plays: blunder is the chance of taking a random reachable placement instead of
// the best one; finishing drops every piece where it spawns, so that the stack soon tops out.
struct PlayStyle {
    double blunder = 0.05;
    bool finishing = false;
};

Placement choosePlacement(const WellGrid& board, const GridPiece& piece, const PlayStyle& style,
                          std::mt19937& rng);

}  // namespace morvex::bot
