// SPDX-License-Identifier: GPL-2.0-or-later
// The high-score screen: drawn on page 1 behind the page on view, then shown whole; a new
// entry's name is typed in place with an underscore cursor that is a character of the name.
#include "screens/high_score_screen.h"

#include <string>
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
constexpr int kNameLeftX = 70;
constexpr int kNameRightX = 360;

int rowY(int place) {
    return 24 * place + 50;
}

std::string_view nameText(const HighScoreEntry& entry) {
    return {reinterpret_cast<const char*>(entry.name.data()), entry.name.size()};
}

void drawNameHead(ScreenServices& screen) {
    screen.setTextStyle(Font::Default, 1);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.setDrawColour(kLightBlue);
    screen.drawText(85, 60, "Name");
}

void drawTitles(ScreenServices& screen) {
    screen.setDrawColour(kLightGreen);
    screen.setTextStyle(Font::Triplex, 4);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 20, "High Scores");
    drawNameHead(screen);
    screen.drawText(470, 60, "Score");
    screen.drawText(580, 60, "Lines");
}

// The table's face: the stroked font at five sevenths of the title's size both ways.
void setTableFace(ScreenServices& screen) {
    screen.setTextStyle(Font::Triplex, 4);
    screen.setUserCharSize(5, 7, 5, 7);
}

// A name in the table's face; one that would run past the name field, which name entry clears
// from x 70 to 360, is squeezed across to end inside it, so that it neither reaches the score nor
// leaves pieces past the field when Backspace shortens it. Other names keep every glyph's width.
void drawName(ScreenServices& screen, int place, std::string_view name, int colour) {
    setTableFace(screen);
    const size_t inked = name.find_last_not_of(' ');
    const int widthPx =
        inked == std::string_view::npos ? 0 : screen.textWidth(name.substr(0, inked + 1));
    // One pixel more than measured: the measure is rounded, and the squeezed ink must not round
    // past the field.
    if (kNameLeftX + widthPx > kNameRightX)
        screen.setUserCharSize(5 * (kNameRightX - kNameLeftX), 7 * (widthPx + 1), 5, 7);
    screen.setDrawColour(colour);
    screen.setTextJustify(HorizontalJustify::Left, VerticalJustify::Centre);
    screen.drawText(kNameLeftX, rowY(place), name);
}

void drawTable(ScreenRecords& program, int newPlace) {
    ScreenServices& screen = program.screen;
    for (int place = 1; place <= kHighScoreCount; ++place) {
        const HighScoreEntry& entry = program.highScoreTable.entries[place - 1];
        const int y = rowY(place);
        const int colour = place == newPlace ? kWhite : kLightRed;
        setTableFace(screen);
        screen.setDrawColour(colour);
        screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Centre);
        screen.drawText(40, y, std::to_string(place));
        screen.drawText(50, y, ".");
        drawName(screen, place, nameText(entry), colour);
        setTableFace(screen);
        screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Centre);
        screen.drawText(500, y, std::to_string(entry.score));
        screen.drawText(600, y, std::to_string(entry.lines));
    }
}

// Clears the name field and draws the name as it now stands. The field's clearing reaches into
// the names of the lines above and below, whose descenders and accents cross into it, and the
// name's own accents and brackets reach out of it: so the name as last drawn is first drawn
// again in black, and what lies around the field is drawn again before the name.
void drawNameField(ScreenRecords& program, int place, std::string& shown) {
    ScreenServices& screen = program.screen;
    const auto& entries = program.highScoreTable.entries;
    drawName(screen, place, shown, kBlack);
    screen.setFillColour(kBlack);
    screen.fillBar(kNameLeftX, 24 * place + 40, kNameRightX, 24 * place + 65);
    if (place == 1) drawNameHead(screen);
    if (place > 1) drawName(screen, place - 1, nameText(entries[place - 2]), kLightRed);
    if (place < kHighScoreCount) drawName(screen, place + 1, nameText(entries[place]), kLightRed);
    shown = nameText(entries[place - 1]);
    drawName(screen, place, shown, kWhite);
}

void enterName(ScreenRecords& program, int place) {
    auto& name = program.highScoreTable.entries[place - 1].name;
    std::string shown(nameText(program.highScoreTable.entries[place - 1]));
    int cursor = 1;
    for (;;) {
        name[cursor - 1] = '_';
        drawNameField(program, place, shown);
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
    drawNameField(program, place, shown);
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
        // Another game may have saved since this one loaded the table: what is shown is the
        // table as saved, with this entry where it went in it.
        const HighScoreTable typed = program.highScoreTable;
        const int savedPlace = saveHighScore(program, place);
        if (savedPlace != place || program.highScoreTable != typed) {
            screen.clearPage();
            drawTitles(screen);
            drawTable(program, savedPlace);
        }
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
