// SPDX-License-Identifier: GPL-2.0-or-later
// The program object: every program-wide record and the two service objects. Every procedure of
// the game takes it by reference, so a test builds a fresh program in a few lines.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/records.h"
#include "platform/console_services.h"
#include "platform/screen_services.h"
#include "play/amoeba.h"
#include "playfield/cell_geometry.h"
#include "playfield/falling_piece.h"
#include "playfield/piece_catalogue.h"
#include "screens/high_score_file.h"
#include "screens/options_screen.h"

namespace morvex {

class Host;

struct Program {
    // directory is the game's current directory, where its two files live; calls are the system
    // calls of the file services, the real ones when null.
    Program(Host& host, std::string directory, SystemCalls* calls = nullptr);

    ScreenServices screen;
    ConsoleServices console;

    GameSettings gameSettings;
    KeyBindings keyBindings;
    GameState gameState;
    uint8_t lastKey = 0;
    ImageBuffer imageBuffer;
    HighScoreTable highScoreTable;

    PieceCatalogue pieceCatalogue{};
    CellGeometry cellGeometry;
    int16_t statisticsTop = 174;
    FallingPiece fallingPiece;
    PieceMatrix rotationScratch{};

    AmoebaState amoebaState;
    std::array<NeighbourOffset, 9> amoebaNeighbours{};  // entries 1..8
    std::array<char, 9> gameOverLetters{};              // letters 1..8

    OptionsScreenState optionsScreen;
};

}  // namespace morvex
