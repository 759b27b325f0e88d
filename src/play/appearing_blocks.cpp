// SPDX-License-Identifier: GPL-2.0-or-later
// An appearing block looks down its column on the screen and rests on the first block that is
// not the falling piece's colour, so it can slip past the falling piece and land beneath it.
#include "play/appearing_blocks.h"

#include "platform/palette.h"
#include "play/play_records.h"
#include "playfield/cell_geometry.h"
#include "playfield/cells.h"

namespace morvex {
namespace {

// The start draw of random(100) divided by the level must give this.
constexpr int kStartQuotient = 3;
// Appearing blocks take one of the dark colours 1..7; their shadow is the light one.
constexpr int kBlockColours = 7;

}  // namespace

int appearingBlockLandingY(PlayRecords& program, int x) {
    const int h = program.cellGeometry.cellHeight;
    const int fallingColour = program.fallingPiece.fillColour;
    int y = kWellTop;
    for (; y + h < kWellHeight; y += h) {
        if (program.screen.readPixel(x, y) != kBlack) continue;
        const int below = program.screen.readPixel(x, y + h);
        if (below != kBlack && below != fallingColour) return y;
    }
    // Nothing to rest on above the floor: the bottom row, if it is free.
    return program.screen.readPixel(x, y) == kBlack ? y : -1;
}

void appearingBlocksTick(PlayRecords& program) {
    const int level = program.gameSettings.appearingBlocks;
    // The turn loop never calls this with the option off; a stray call must not divide by zero.
    if (level <= kAppearingOff) return;
    if (program.console.random(100) / level != kStartQuotient) return;

    const int w = program.cellGeometry.cellWidth;
    const int x = kWellLeft + program.console.random(kWellWidth) / w * w;
    const int y = appearingBlockLandingY(program, x);
    if (y < 0) return;
    drawAppearingCell(program, x, y, program.console.random(kBlockColours) + 1);
}

}  // namespace morvex
