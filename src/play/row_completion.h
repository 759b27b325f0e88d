// SPDX-License-Identifier: GPL-2.0-or-later
// Finding and clearing full rows with their effect, sinking the stack, scoring and levels.
#pragma once

namespace morvex {

struct Program;

int rowScore(int rowsCleared);
void completeRows(Program& program);
void playLevelUpTone(Program& program);
void playFourRowFanfare(Program& program);

}  // namespace morvex
