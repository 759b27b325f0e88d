// SPDX-License-Identifier: GPL-2.0-or-later
// The part of the program the screens see: the playfield's records, the high-score table, the
// banner's letters and what the options screen keeps between its frames.
#pragma once
#include <array>

#include "playfield/playfield_records.h"
#include "screens/high_score_file.h"
#include "screens/options_screen.h"

namespace morvex {

struct ScreenRecords : virtual PlayfieldRecords {
    HighScoreTable highScoreTable;
    std::array<char, 9> gameOverLetters{};  // letters 1..8
    OptionsScreenState optionsScreen;

  protected:
    // Abstract, by its destructor, so that it need not build the playfield records: the program
    // object builds them once for play and the screens alike.
    ScreenRecords() = default;
    virtual ~ScreenRecords() = 0;
};

inline ScreenRecords::~ScreenRecords() = default;

}  // namespace morvex
