// SPDX-License-Identifier: GPL-2.0-or-later
// Finding and clearing full rows with their effect, sinking the stack, scoring and levels.
#pragma once

namespace morvex {

struct PlayRecords;

int rowScore(int rowsCleared);
void completeRows(PlayRecords& program);
void playLevelUpTone(PlayRecords& program);
void playFourRowFanfare(PlayRecords& program);

}  // namespace morvex
