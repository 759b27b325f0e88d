// SPDX-License-Identifier: GPL-2.0-or-later
// The banner draws in the text style the last landing left in force (DefaultFont size 2,
// anchored right and bottom), so each letter's place is its bottom-right corner.
#include "screens/game_over.h"

#include <array>
#include <string_view>

#include "platform/palette.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

constexpr int kLetterCount = 8;
constexpr int kLetterY = 182;
constexpr int kPhaseCount = 7;
constexpr int kFrameDelayMs = 100;

}  // namespace

void fillGameOverLetters(ScreenRecords& program) {
    constexpr std::string_view kText = "GAMEOVER";
    for (int i = 1; i <= kLetterCount; ++i) program.gameOverLetters[i] = kText[i - 1];
}

void showGameOver(ScreenRecords& program) {
    ScreenServices& screen = program.screen;
    ConsoleServices& console = program.console;
    screen.setFillColour(kWhite);
    screen.fillBar(215, 155, 430, 190);
    screen.setDrawColour(kBlack);
    screen.drawRectangle(215, 155, 430, 190);

    // A gap of 40 pixels between the fourth and fifth letters splits "GAME" from "OVER".
    std::array<int, kLetterCount + 1> letterX{};
    for (int i = 1; i <= kLetterCount; ++i) letterX[i] = 20 * i + (i <= 4 ? 230 : 250);

    // Keys typed while the last piece landed must not end the banner.
    while (console.keyPressed()) program.lastKey = console.readKey();

    int phase = 1;
    do {
        for (int i = 1; i <= kLetterCount; ++i) {
            int colour = phase + i;
            if (colour >= 8) colour -= kPhaseCount;  // once only: phase 7 gives R dark grey
            screen.setDrawColour(colour);
            screen.drawText(letterX[i], kLetterY, std::string_view(&program.gameOverLetters[i], 1));
        }
        phase = phase == kPhaseCount ? 1 : phase + 1;
        console.delayMs(kFrameDelayMs);
    } while (!console.keyPressed());
    // Of an extended key only the 0 is read; the high-score screen drains its scan code.
    program.lastKey = console.readKey();
}

}  // namespace morvex
