// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/high_score_ranking.h"

namespace morvex {

int highScorePlace(const HighScoreTable& table, int32_t score) {
    for (int place = 1; place <= kHighScoreCount; ++place)
        if (score >= table.entries[place - 1].score) return place;
    return 0;
}

void insertHighScore(HighScoreTable& table, int place, int32_t score, int16_t lines) {
    // Copying from the bottom up reads each entry before it is overwritten. For place 10 the loop
    // does nothing, and the last entry is simply replaced. The caller must not pass place 0.
    for (int from = kHighScoreCount - 1; from >= place; --from)
        table.entries[from] = table.entries[from - 1];
    HighScoreEntry& entry = table.entries[place - 1];
    entry.name.fill(' ');
    entry.score = score;
    entry.lines = lines;
}

}  // namespace morvex
