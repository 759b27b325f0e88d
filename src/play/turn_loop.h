// SPDX-License-Identifier: GPL-2.0-or-later
// The game in progress: one turn per piece, the tick-counted fall wait and its keys, landings.
#pragma once

namespace morvex {

struct PlayRecords;

// With the hazard on, the amoeba moves and a block appears once per this many ticks of a fall wait.
inline constexpr int kAmoebaTickEvery = 700;
inline constexpr int kAppearingTickEvery = 690;

// The column just left of the middle of the well, as a pixel x.
int spawnX(const PlayRecords& program);
int statisticsSlot(const PlayRecords& program, int piece);
void playGame(PlayRecords& program);

}  // namespace morvex
