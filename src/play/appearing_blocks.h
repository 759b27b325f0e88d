// SPDX-License-Identifier: GPL-2.0-or-later
// Blocks that appear by themselves on top of a random column during play.
#pragma once
#include <cstdint>

namespace morvex {

struct PlayRecords;

// The appearing-blocks option's levels, as GameSettings.appearingBlocks holds them.
enum AppearingBlocksLevel : int16_t {
    kAppearingOff = 0,
    kAppearingSome = 1,
    kAppearingMany = 2,
};

// The cell a new block of column x would take, or -1 when the column receives nothing.
int appearingBlockLandingY(PlayRecords& program, int x);
// One chance of a block: the start draw, then a random column, then a random colour.
void appearingBlocksTick(PlayRecords& program);

}  // namespace morvex
