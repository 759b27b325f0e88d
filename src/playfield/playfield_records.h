// SPDX-License-Identifier: GPL-2.0-or-later
// The part of the program the playfield sees: the two service objects and the records that the
// playfield, and both layers above it, read and change. The program object owns it once.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/console_services.h"
#include "platform/screen_services.h"
#include "playfield/cell_geometry.h"
#include "playfield/falling_piece.h"
#include "playfield/game_records.h"
#include "playfield/piece_catalogue.h"

namespace morvex {

class Host;

struct PlayfieldRecords {
    ScreenServices screen;
    ConsoleServices console;

    GameSettings gameSettings;
    KeyBindings keyBindings;
    GameState gameState;
    uint8_t lastKey = 0;
    ImageBuffer imageBuffer;

    PieceCatalogue pieceCatalogue{};
    CellGeometry cellGeometry;
    int16_t statisticsTop = 174;
    FallingPiece fallingPiece;
    PieceMatrix rotationScratch{};

  protected:
    // Built only as a part of the program object, which passes its host and directory on.
    PlayfieldRecords(Host& host, std::string directory, SystemCalls* calls)
        : screen(host), console(host, std::move(directory), calls) {}
    ~PlayfieldRecords() = default;
};

}  // namespace morvex
