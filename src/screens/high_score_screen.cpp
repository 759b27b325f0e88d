// SPDX-License-Identifier: GPL-2.0-or-later
// The high-score screen: drawn on page 1 behind the page on view, then shown whole; a new
// entry's name is typed in place with an underscore cursor that is a character of the name.
#include "screens/high_score_screen.h"

#include <string_view>

#include "platform/palette.h"
#include "screens/high_score_file.h"
#include "screens/high_score_ranking.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

constexpr int kSpacePauseMs = 500;
// A name holds 23 typed characters; the cursor can rest on the 24th.
constexpr int kLastCursorPlace = 24;

int rowY(int place) {
    return 24 * place + 50;
}

std::string_view nameText(const HighScoreEntry& entry) {
    return {reinterpret_cast<const char*>(entry.name.data()), entry.name.size()};
}

void drawTitles(ScreenServices& screen) {
    screen.setDrawColour(kLightGreen);
    screen.setTextStyle(Font::Triplex, 4);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 20, "High Scores");
    screen.setTextStyle(Font::Default, 1);
    screen.setDrawColour(kLightBlue);
    screen.drawText(85, 60, "Name");
    screen.drawText(470, 60, "Score");
    screen.drawText(580, 60, "Lines");
}

void drawTable(ScreenRecords& program, int newPlace) {
    ScreenServices& screen = program.screen;
    screen.setTextStyle(Font::Triplex, 4);
    screen.setUserCharSize(5, 7, 5, 7);
    for (int place = 1; place <= kHighScoreCount; ++place) {
        const HighScoreEntry& entry = program.highScoreTable.entries[place - 1];
        const int y = rowY(place);
        screen.setDrawColour(place == newPlace ? kWhite : kLightRed);
        screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Centre);
        screen.drawText(40, y, std::to_string(place));
        screen.drawText(50, y, ".");
        screen.setTextJustify(HorizontalJustify::Left, VerticalJustify::Centre);
        screen.drawText(70, y, nameText(entry));
        screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Centre);
        screen.drawText(500, y, std::to_string(entry.score));
        screen.drawText(600, y, std::to_string(entry.lines));
    }
}

// Redraws the name in the scaled stroked font the table left in force.
void drawNameField(ScreenRecords& program, int place) {
    ScreenServices& screen = program.screen;
    screen.setFillColour(kBlack);
    screen.fillBar(70, 24 * place + 40, 360, 24 * place + 65);
    screen.setDrawColour(kWhite);
    screen.setTextJustify(HorizontalJustify::Left, VerticalJustify::Centre);
    screen.drawText(70, rowY(place), nameText(program.highScoreTable.entries[place - 1]));
}

void enterName(ScreenRecords& program, int place) {
    auto& name = program.highScoreTable.entries[place - 1].name;
    int cursor = 1;
    for (;;) {
        name[cursor - 1] = '_';
        drawNameField(program, place);
        // Every code counts, an extended key's 0 and scan code as two characters.
        const uint8_t code = program.lastKey = program.console.readKey();
        if (code == kKeyEnter) break;
        if (code == kKeyBackspace) {
            if (cursor > 1) {
                name[cursor - 1] = ' ';
                --cursor;
            }
        } else if (cursor < kLastCursorPlace) {
            name[cursor - 1] = code;
            ++cursor;
        }
    }
    name[cursor - 1] = ' ';
    drawNameField(program, place);
}

}  // namespace

void showHighScores(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    ConsoleServices& console = program.console;
    screen.setActivePage(1);
    screen.clearPage();
    // Old keys must not answer this screen. A space that ended the banner buys half a second.
    while (console.keyPressed()) program.lastKey = console.readKey();
    if (program.lastKey == kKeySpace) console.delayMs(kSpacePauseMs);

    drawTitles(screen);
    const int place = highScorePlace(program.highScoreTable, program.gameState.score);
    if (place > 0)
        insertHighScore(program.highScoreTable, place, program.gameState.score,
                        program.gameState.lines);
    drawTable(program, place);
    screen.setVisualPage(1);
    if (place > 0) {
        enterName(program, place);
        saveHighScores(program);
    }

    screen.setTextStyle(Font::Default, 1);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.setDrawColour(kBrown);
    screen.drawText(320, 335, "<<< Press a key. >>>");
    program.lastKey = console.readKey();
    screen.clearPage();
    screen.setVisualPage(0);
}

}  // namespace morvex
