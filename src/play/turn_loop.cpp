// SPDX-License-Identifier: GPL-2.0-or-later
// The game in progress: one turn per piece, the tick-counted fall wait with its keys, the hard
// drop and the landing.
#include "play/turn_loop.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/palette.h"
#include "play/amoeba.h"
#include "play/appearing_blocks.h"
#include "play/play_records.h"
#include "play/row_completion.h"
#include "playfield/cell_geometry.h"
#include "playfield/falling_piece.h"
#include "playfield/piece_catalogue.h"

namespace morvex {
namespace {

constexpr int kInsaneBlockSet = 2;
constexpr int kHardDropStepMs = 6;
constexpr int kSoundBoxMs = 500;
// The drop bonus counts pixels fallen, two points per 7.
constexpr int kDropBonusPixels = 7;
constexpr int kLandingPoints = 2;

// What one turn keeps between the ticks of its fall waits.
struct Turn {
    bool dropRequested = false;
    int16_t tickCounter = 0;
};

void showNextPiece(PlayRecords& program) {
    ScreenServices& screen = program.screen;
    screen.setFillColour(kBlack);
    screen.fillBar(21, 200, 199, 269);
    dealNextPiece(program);
    drawPiecePicture(program, program.gameState.nextPiece, 74, 200, 18, 14);
}

void countInStatistics(PlayRecords& program, int piece) {
    ScreenServices& screen = program.screen;
    const int slot = statisticsSlot(program, piece);
    program.gameState.statistics[slot] += 1;
    const int top = program.statisticsTop + 21 * slot;
    screen.setFillColour(kBlack);
    screen.fillBar(510, top, 619, top + 12);
    screen.setTextStyle(Font::Default, 1);
    screen.setDrawColour(kWhite);
    screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Bottom);
    screen.drawText(600, top + 10, std::to_string(program.gameState.statistics[slot]));
}

// The box covers part of the well, so what was under it goes back before the next pixel test.
void toggleSound(PlayRecords& program) {
    ScreenServices& screen = program.screen;
    program.gameSettings.soundOn = !program.gameSettings.soundOn;
    screen.saveImage(280, 130, 360, 170, program.imageBuffer);
    screen.setFillColour(kBlack);
    screen.fillBar(280, 130, 360, 170);
    screen.setDrawColour(kWhite);
    screen.drawRectangle(280, 130, 360, 170);
    screen.setTextStyle(Font::Default, 1);
    screen.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
    screen.drawText(320, 142, "Sound");
    screen.drawText(320, 160, program.gameSettings.soundOn ? "On" : "Off");
    program.console.delayMs(kSoundBoxMs);
    screen.setTextStyle(Font::Default, 2);
    screen.restoreImage(280, 130, program.imageBuffer, PutMode::Copy);
}

// The comparisons are independent: a code bound twice runs both bindings.
void handleKey(PlayRecords& program, Turn& turn) {
    ConsoleServices& console = program.console;
    uint8_t code = console.readKey();
    if (code == 0) code = console.readKey();
    program.lastKey = code;

    const KeyBindings& keys = program.keyBindings;
    const FallingPiece& piece = program.fallingPiece;
    const int cellWidth = program.cellGeometry.cellWidth;
    if (code == keys.rotate) tryRotate(program);
    if (code == keys.moveLeft && piece.originX > kWellLeft) tryMoveLeft(program);
    if (code == keys.moveRight && piece.originX < 410 - cellWidth - piece.xExtent * cellWidth)
        tryMoveRight(program);
    if (code == keys.drop) turn.dropRequested = true;
    if (code == keys.speedDown)
        turn.tickCounter = static_cast<int16_t>(program.gameState.fallDelay - 1);
    if (code == kKeyEsc) turn.dropRequested = true;
    if (code == kKeyCtrlS) toggleSound(program);
}

void runHazards(PlayRecords& program, int tickCounter) {
    if (tickCounter % kAmoebaTickEvery == 0 && program.gameSettings.amoeba != kAmoebaOff)
        amoebaTick(program);
    if (tickCounter % kAppearingTickEvery == 0 &&
        program.gameSettings.appearingBlocks != kAppearingOff)
        appearingBlocksTick(program);
}

// The number of ticks that may pass without a look at the keys: up to the end of the wait or
// the next hazard tick, whichever comes first.
int ticksToNextEvent(const PlayRecords& program, int tickCounter) {
    int next = program.gameState.fallDelay;
    if (program.gameSettings.amoeba != kAmoebaOff)
        next = std::min(next, (tickCounter / kAmoebaTickEvery + 1) * kAmoebaTickEvery);
    if (program.gameSettings.appearingBlocks != kAppearingOff)
        next = std::min(next, (tickCounter / kAppearingTickEvery + 1) * kAppearingTickEvery);
    return std::max(next - tickCounter, 1);
}

// Counts exactly as a loop of single ticks would, one key per tick, yet sleeps while no key
// comes: the ticks between two events hold no hazard tick, so they may pass in one stretch.
void fallWait(PlayRecords& program, Turn& turn) {
    ConsoleServices& console = program.console;
    turn.tickCounter = 0;
    while (turn.tickCounter < program.gameState.fallDelay && !turn.dropRequested) {
        int passed = 1;
        if (console.keyPressed()) {
            handleKey(program, turn);
            console.passTicks(1);
        } else {
            passed = console.passTicks(ticksToNextEvent(program, turn.tickCounter));
        }
        turn.tickCounter = static_cast<int16_t>(turn.tickCounter + passed);
        runHazards(program, turn.tickCounter);
    }
}

void hardDrop(PlayRecords& program, Turn& turn) {
    FallingPiece& piece = program.fallingPiece;
    turn.dropRequested = false;
    const int16_t dropStartY = piece.originY;
    do {
        drawFallingPiece(program);
        program.console.delayMs(kHardDropStepMs);
    } while (!stepDown(program));
    piece.originY = static_cast<int16_t>(piece.originY - program.cellGeometry.cellHeight);
    drawFallingPiece(program);
    addToScore(program.gameState, 2 * ((piece.originY - dropStartY) / kDropBonusPixels));
}

// Returns true when the game is over.
bool playTurn(PlayRecords& program) {
    FallingPiece& piece = program.fallingPiece;
    const int current = program.gameState.nextPiece;
    if (program.gameSettings.showNext == 1) {
        showNextPiece(program);
    } else {
        dealNextPiece(program);
    }
    loadFallingPiece(program, current);
    piece.originX = static_cast<int16_t>(spawnX(program));
    piece.originY = 0;
    Turn turn;
    countInStatistics(program, current);
    program.screen.setTextStyle(Font::Default, 2);

    for (;;) {
        drawFallingPiece(program);
        fallWait(program, turn);
        if (turn.dropRequested && program.lastKey != kKeyEsc) hardDrop(program, turn);
        const bool blocked = stepDown(program);
        if (blocked || program.lastKey == kKeyEsc) break;
    }

    piece.originY = static_cast<int16_t>(piece.originY - program.cellGeometry.cellHeight);
    drawFallingPiece(program);
    addToScore(program.gameState, kLandingPoints);
    completeRows(program);
    return piece.originY == 0 || program.lastKey == kKeyEsc;
}

}  // namespace

int spawnX(const PlayRecords& program) {
    const int cellWidth = program.cellGeometry.cellWidth;
    return kWellLeft + (kWellWidth / cellWidth / 2) * cellWidth - cellWidth;
}

int statisticsSlot(const PlayRecords& program, int piece) {
    return program.gameSettings.blockSet == kInsaneBlockSet ? piece - 10 : piece;
}

void playGame(PlayRecords& program) {
    program.amoebaState.counter = 0;
    while (!playTurn(program)) {
    }
}

}  // namespace morvex
