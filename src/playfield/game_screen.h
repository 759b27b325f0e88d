// SPDX-License-Identifier: GPL-2.0-or-later
// The screen of a new game: side walls, panels, labels, statistics rows and starting garbage.
#pragma once
#include <vector>

namespace morvex {

struct PlayfieldRecords;

// The distances of the thirty wall lines of a side from the well, by their growing-step rule.
std::vector<int> wallLineDistances();
int statisticsTopFor(int blockSet);
void drawGameScreen(PlayfieldRecords& program);

}  // namespace morvex
