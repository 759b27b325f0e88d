// SPDX-License-Identifier: GPL-2.0-or-later
// Full rows found by reading the screen, cleared with their effect and filled from above by
// copying bands of the well; then the landing's points, the lines and the level.
#include "play/row_completion.h"

#include <string>

#include "platform/palette.h"
#include "play/amoeba.h"
#include "play/play_records.h"
#include "playfield/cell_geometry.h"

namespace morvex {
namespace {

enum EffectsSpeed : int16_t { kEffectsSlow = 0, kEffectsRegular = 1, kEffectsQuick = 2 };

constexpr int kFanfareRows = 4;
constexpr int kLinesPerLevel = 10;
constexpr int kLastShorteningLevel = 9;
constexpr int kFallDelayStep = 850;
constexpr int kRegularStepMs = 7;
constexpr int kSlowStepMs = 2;
constexpr int kEmptiedRowHz = 900;
// The mirror image of x about the well's centre line, which runs between x 319 and 320.
constexpr int mirrored(int x) {
    return 639 - x;
}

// A cell counts as occupied by its top-left pixel: one read per column.
bool rowIsFull(PlayRecords& program, int y) {
    const int cellWidth = program.cellGeometry.cellWidth;
    for (int x = kWellLeft; x <= 410 - cellWidth; x += cellWidth)
        if (program.screen.readPixel(x, y) == kBlack) return false;
    return true;
}

bool rowHasBlocks(PlayRecords& program, int y) {
    const int cellWidth = program.cellGeometry.cellWidth;
    for (int x = kWellLeft; x <= 410 - cellWidth; x += cellWidth)
        if (program.screen.readPixel(x, y) != kBlack) return true;
    return false;
}

// Each cell of the left half shrinks to its centre together with its mirror cell; on a board
// with an odd number of columns the middle one is left for the collapse.
void regularEffect(PlayRecords& program, int y) {
    ScreenServices& screen = program.screen;
    ConsoleServices& console = program.console;
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    for (int x = kWellLeft; x <= 320 - w; x += w) {
        for (int k = 0; k <= w / 2; ++k) {
            screen.setDrawColour(kBlack);
            screen.drawRectangle(x + k, y + k, x + w - 1 - k, y + h - 1 - k);
            screen.drawRectangle(mirrored(x + k), y + k, mirrored(x + w - 1 - k), y + h - 1 - k);
            if (program.gameSettings.soundOn) console.startTone(700 - 20 * k);
            console.delayMs(kRegularStepMs);
        }
        console.stopTone();
    }
}

// Even pixel lines are wiped from the left wall rightwards, odd ones from the right wall leftwards.
void slowEffect(PlayRecords& program, int y) {
    ScreenServices& screen = program.screen;
    ConsoleServices& console = program.console;
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    for (int x = kWellLeft; x <= 410 - w; x += w) {
        for (int k = 0; k < h; ++k) {
            screen.setDrawColour(kBlack);
            if (k % 2 == 0) {
                screen.drawLine(x, y + k, x + w - 1, y + k);
            } else {
                screen.drawLine(mirrored(x), y + k, mirrored(x + w - 1), y + k);
            }
            if (program.gameSettings.soundOn) console.startTone(800 - 15 * k);
            console.delayMs(kSlowStepMs);
        }
        console.stopTone();
    }
}

// The content above row y sinks one row, up to the first empty row; whatever lies above that
// gap stays where it is. Nothing lies above the top line, so the top row is emptied.
void collapse(PlayRecords& program, int y) {
    ScreenServices& screen = program.screen;
    const int h = program.cellGeometry.cellHeight;
    const bool slow = program.gameSettings.effectsSpeed == kEffectsSlow;
    int c = y;
    while (c > 0 && rowHasBlocks(program, c - h)) {
        if (slow) {
            // The band slides a pixel line per copy; the lines it leaves repeat its top line.
            for (int s = c - h; s <= c - 1; ++s) {
                screen.saveImage(kWellLeft, s, kWellRight, s + h - 1, program.imageBuffer);
                screen.restoreImage(kWellLeft, s + 1, program.imageBuffer, PutMode::Copy);
            }
        } else {
            screen.saveImage(kWellLeft, c - h, kWellRight, c - 1, program.imageBuffer);
            screen.restoreImage(kWellLeft, c, program.imageBuffer, PutMode::Copy);
        }
        c -= h;
    }
    if (!slow && program.gameSettings.soundOn) program.console.startTone(kEmptiedRowHz);
    screen.setFillColour(kBlack);
    screen.fillBar(kWellLeft, c, kWellRight, c + h - 1);
    if (!slow) program.console.stopTone();
}

void clearRow(PlayRecords& program, int y) {
    switch (program.gameSettings.effectsSpeed) {
        case kEffectsSlow:
            slowEffect(program, y);
            break;
        case kEffectsRegular:
            regularEffect(program, y);
            break;
        default:
            break;
    }
}

void showScoreAndLines(PlayRecords& program) {
    ScreenServices& screen = program.screen;
    screen.setFillColour(kBlack);
    screen.fillBar(50, 55, 195, 70);
    screen.fillBar(120, 111, 199, 129);
    screen.setDrawColour(kWhite);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Top);
    screen.drawText(150, 55, std::to_string(program.gameState.score));
    screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Bottom);
    screen.drawText(193, 129, std::to_string(program.gameState.lines));
}

// Tested once per landing: levels gained at once play one tone and shorten the fall once.
void raiseLevel(PlayRecords& program) {
    GameState& state = program.gameState;
    const int startLevel = program.gameSettings.startLevel;
    if (state.lines / kLinesPerLevel <= state.level - startLevel) return;
    state.level = static_cast<int16_t>(startLevel + state.lines / kLinesPerLevel);
    ScreenServices& screen = program.screen;
    screen.setFillColour(kBlack);
    screen.fillBar(120, 301, 199, 319);
    screen.setDrawColour(kWhite);
    screen.drawText(193, 320, std::to_string(state.level));
    playLevelUpTone(program);
    if (state.level <= kLastShorteningLevel)
        state.fallDelay = static_cast<int16_t>(state.fallDelay - kFallDelayStep);
}

// One step of the level-up tone: hz1 for ms, then hz2 for ms.
void tonePair(ConsoleServices& console, int hz1, int hz2, int ms) {
    console.startTone(hz1);
    console.delayMs(ms);
    console.startTone(hz2);
    console.delayMs(ms);
}

}  // namespace

int rowScore(int rowsCleared) {
    switch (rowsCleared) {
        case 1:
            return 100;
        case 2:
            return 250;
        case 3:
            return 500;
        case 4:
            return 1500;
        default:
            return 0;  // none, or five and more: only garbage or appearing blocks make those
    }
}

void completeRows(PlayRecords& program) {
    const int h = program.cellGeometry.cellHeight;
    int16_t rowsCleared = 0;
    int16_t y = static_cast<int16_t>(kWellHeight - h);
    while (y >= 0) {
        if (!rowIsFull(program, y)) {
            y = static_cast<int16_t>(y - h);
            continue;
        }
        amoebaRowCleared(program, y);
        clearRow(program, y);
        const int16_t lastCleared = y;
        rowsCleared += 1;
        collapse(program, y);
        // The row that sank into it may be full too.
        y = lastCleared;
    }

    GameState& state = program.gameState;
    addToScore(state, rowScore(rowsCleared));
    state.lines = static_cast<int16_t>(state.lines + rowsCleared);
    if (rowsCleared == kFanfareRows && program.gameSettings.soundOn) playFourRowFanfare(program);
    showScoreAndLines(program);
    raiseLevel(program);
}

void playLevelUpTone(PlayRecords& program) {
    if (!program.gameSettings.soundOn) return;
    ConsoleServices& console = program.console;
    // The first step's second tone is 0 Hz, which the speaker ignores: 100 Hz sounds for 24 ms.
    for (int i = 1; i <= 15; ++i) tonePair(console, 100 * i, 100 * i - 100, 12);
    console.stopTone();
    console.delayMs(100);
    for (int i = 13; i <= 15; ++i) tonePair(console, 100 * i, 100 * i - 100, 15);
    console.stopTone();
    console.delayMs(100);
    for (int i = 150; i >= 110; --i) tonePair(console, 10 * i, 10 * i + 15, 6);
    console.stopTone();
}

void playFourRowFanfare(PlayRecords& program) {
    ConsoleServices& console = program.console;
    for (int round = 0; round < 4; ++round) {
        for (int b = 1; b <= 10; ++b) tonePair(console, 100 * b, 1100 - 100 * b, 10);
    }
    console.stopTone();
}

}  // namespace morvex
