// SPDX-License-Identifier: GPL-2.0-or-later
// Where a result goes in the high-score table, and putting it there.
#pragma once
#include <cstdint>

#include "screens/high_score_file.h"

namespace morvex {

// The place 1..10 that score takes, 0 for none. A score equal to a stored one goes above it.
int highScorePlace(const HighScoreTable& table, int32_t score);
// Moves the entries from place on down by one (the last drops out) and puts a blank-named
// entry with score and lines at place.
void insertHighScore(HighScoreTable& table, int place, int32_t score, int16_t lines);

}  // namespace morvex
