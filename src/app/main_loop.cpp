// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/main_loop.h"

#include <new>
#include <stdexcept>

#include "app/program.h"
#include "platform/program_exit.h"
#include "play/amoeba.h"
#include "play/turn_loop.h"
#include "playfield/game_screen.h"
#include "playfield/piece_catalogue.h"
#include "screens/game_over.h"
#include "screens/high_score_file.h"
#include "screens/high_score_screen.h"
#include "screens/key_file.h"
#include "screens/options_screen.h"

namespace morvex {

namespace {

// The place named in the message when the ImageBuffer cannot be allocated.
constexpr uint16_t kSiteImageBuffer = 0x0090;

}  // namespace

// Two exceptions can come from assign: bad_alloc when the allocator refuses, and length_error when
// the size is beyond any vector, such as SIZE_MAX.
void allocateImageBuffer(Program& program, size_t bytes) {
    try {
        program.imageBuffer.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        program.console.fatalFileError(kErrorOutOfMemory, kSiteImageBuffer);
    } catch (const std::length_error&) {
        program.console.fatalFileError(kErrorOutOfMemory, kSiteImageBuffer);
    }
}

void startUp(Program& program) {
    // The defaults go in first, so without a key file they stand.
    program.keyBindings = KeyBindings{};
    if (program.console.fileExists(kKeyFileName)) loadKeyBindings(program);
    loadHighScores(program);
    program.console.randomize();
    buildPieceCatalogue(program);
    buildAmoebaNeighbours(program);
    fillGameOverLetters(program);
    program.screen.openGraphics();
    allocateImageBuffer(program, static_cast<size_t>(program.screen.imageSize(230, 0, 409, 39)));
    // Set once per run, outside the main loop, so startNewGame finds the settings as they were
    // left.
    program.gameSettings = GameSettings{};
}

void startNewGame(Program& program) {
    GameState& state = program.gameState;
    // Level 0 gets the full kLevelZeroFallDelay; start level 3 gets three steps less.
    state.fallDelay = static_cast<int16_t>(
        kLevelZeroFallDelay - kFallDelayPerStartLevel * program.gameSettings.startLevel);
    state.score = 0;
    state.lines = 0;
    state.level = program.gameSettings.startLevel;
    state.statistics.fill(0);
}

// The throw on Ctrl-Q leaves the loop; runProgram turns it into status 1.
void runMainLoop(Program& program) {
    for (;;) {
        showOptionsScreen(program);
        if (program.lastKey == kKeyCtrlQ) {
            program.screen.closeGraphics();
            throw ProgramExit{1};
        }
        program.screen.clearPage();
        // Reads the start level from the settings, so it must come after the options screen.
        startNewGame(program);
        drawGameScreen(program);
        dealNextPiece(program);
        playGame(program);
        if (program.lastKey != kKeyEsc) showGameOver(program);
        // lastKey is tested afresh: Esc from the game skips both screens, Esc stored during the
        // banner just this one.
        if (program.lastKey != kKeyEsc) showHighScores(program);
    }
}

// A ProgramExit from start-up, as when the ImageBuffer fails, also ends here as a status.
int runProgram(Program& program) {
    try {
        startUp(program);
        runMainLoop(program);
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace morvex
