// SPDX-License-Identifier: GPL-2.0-or-later
#include "screens/option_rows.h"

#include "platform/palette.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

// Three pixels left of the value texts, which start at x 250. The highlight is 61 pixels wide, so
// a step of 64 leaves three columns between neighbouring boxes.
constexpr int kValueX = 247;
constexpr int kValueStepX = 64;
// A line of value texts holds five boxes; the sixth value starts the next line, 15 pixels down.
constexpr int kValuesPerLine = 5;
constexpr int kLineStepY = 15;
// The highlight's white middle starts 4 rows down; the text it lights up starts 2 rows below that.
constexpr int kHighlightAboveText = 6;

constexpr int kPointerX = 20;

// Entry 0 is a filler so that rows count from 1. Its field is null and must not be used to reach a
// setting.
const std::array<OptionRow, kOptionRowCount + 1> kRows = {{
    {"", 0, nullptr, 0, false},
    {"Display next piece:", 95, &GameSettings::showNext, 2, true},
    {"Morvex mode:", 120, &GameSettings::boardShape, 5, false},
    {"Starting level:", 145, &GameSettings::startLevel, 10, false},
    {"Starting height:", 185, &GameSettings::startHeight, 5, false},
    {"Block set:", 210, &GameSettings::blockSet, 4, false},
    {"Effects speed:", 235, &GameSettings::effectsSpeed, 3, false},
    {"Morvex Amoeba:", 260, &GameSettings::amoeba, 5, false},
    {"Appearing blocks:", 285, &GameSettings::appearingBlocks, 3, false},
}};

// The spaces place each value in a slot of eight characters, to match kValueStepX; changing them
// shifts a text out from under its highlight.
const std::array<ValueText, 9> kValueTexts = {{
    {95, "  Yes      No  "},
    {120, "Regular  Small   Large    Wide   Skinny"},
    {145, "   0       1       2       3       4"},
    {160, "   5       6       7       8       9"},
    {185, "   0      1/5     1/3     1/2     2/3"},
    {210, "Regular Xtended Insane!   All"},
    {235, "  Slow  Regular  Quick"},
    {260, "  Off     Easy    Hard   Spread SprWide"},
    {285, "  Off     Some    Many"},
}};

}  // namespace

const OptionRow& optionRow(int row) {
    return kRows[row];
}

const std::array<ValueText, 9>& optionValueTexts() {
    return kValueTexts;
}

ScreenPoint highlightOrigin(int row, int16_t value) {
    const OptionRow& r = kRows[row];
    const int box = r.reversed ? r.valueCount - 1 - value : value;
    return {kValueX + kValueStepX * (box % kValuesPerLine),
            r.y - kHighlightAboveText + kLineStepY * (box / kValuesPerLine)};
}

int16_t nextOptionValue(int row, int16_t value) {
    return value + 1 >= kRows[row].valueCount ? 0 : static_cast<int16_t>(value + 1);
}

// imageBuffer must still hold the highlight's picture, and the field must be unchanged between
// drawing and removal, since the place is worked out from it.
void highlightCurrentValue(ScreenRecords& program, int row) {
    const ScreenPoint at = highlightOrigin(row, program.gameSettings.*kRows[row].field);
    program.screen.restoreImage(at.x, at.y, program.imageBuffer, PutMode::Xor);
}

void drawPointer(ScreenRecords& program) {
    program.screen.setDrawColour(kLightCyan);
    program.screen.drawText(kPointerX, kRows[program.optionsScreen.selectedRow].y, ">>");
}

void erasePointer(ScreenRecords& program) {
    program.screen.setFillColour(kBlack);
    // Clears the pointer column over all eight rows, so it does not matter whether selectedRow has
    // changed yet.
    program.screen.fillBar(20, 80, 40, 310);
}

}  // namespace morvex
