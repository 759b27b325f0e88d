// SPDX-License-Identifier: GPL-2.0-or-later
// The eight option rows of the options screen: their labels and value texts, where the highlight
// of each value lies, what Space makes of a value; and the ">>" pointer that marks a row.
#pragma once
#include <array>
#include <cstdint>

#include "playfield/game_records.h"

namespace morvex {

struct ScreenRecords;

inline constexpr int kOptionRowCount = 8;

struct OptionRow {
    const char* label;
    int16_t y;  // of the label, the pointer and the first line of values
    int16_t GameSettings::*field;
    int16_t valueCount;
    // "Display next piece:" shows "Yes" (1) before "No" (0).
    bool reversed;
};

// Rows 1..8, top to bottom.
const OptionRow& optionRow(int row);

struct ValueText {
    int16_t y;
    const char* text;
};
// Nine lines: "Starting level:" needs two.
const std::array<ValueText, 9>& optionValueTexts();

struct ScreenPoint {
    int x;
    int y;
};
// Top-left corner of the ValueHighlight over value v of the row.
ScreenPoint highlightOrigin(int row, int16_t value);
// The value Space moves to: the next one, after the last back to the first.
int16_t nextOptionValue(int row, int16_t value);

// XORs the ValueHighlight over the row's current value; a second call removes it.
void highlightCurrentValue(ScreenRecords& program, int row);
void drawPointer(ScreenRecords& program);
void erasePointer(ScreenRecords& program);

}  // namespace morvex
