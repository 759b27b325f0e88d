// SPDX-License-Identifier: GPL-2.0-or-later
// The rules of play that the bot checks the game against, written down once more from the rules
// themselves: geometry per board shape, block sets, colours, scores, the high-score table and its
// file, the names typed on the high-score screen.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_queue.h"
#include "platform/screen_services.h"
#include "playfield/game_records.h"
#include "screens/high_score_file.h"

namespace morvex::bot {

// The eight options of a game, in the order of the options screen's rows.
struct GameOptions {
    std::array<int16_t, 8> value{1, 0, 0, 0, 0, 1, 0, 0};

    int16_t showNext() const { return value[0]; }
    int16_t boardShape() const { return value[1]; }
    int16_t startLevel() const { return value[2]; }
    int16_t startHeight() const { return value[3]; }
    int16_t blockSet() const { return value[4]; }
    int16_t effectsSpeed() const { return value[5]; }
    int16_t amoeba() const { return value[6]; }
    int16_t appearingBlocks() const { return value[7]; }
    bool operator==(const GameOptions&) const = default;
};

// How many values each option row has.
inline constexpr std::array<int, 8> kOptionValueCount = {2, 5, 10, 5, 4, 3, 5, 3};

std::string describe(const GameOptions& options);

struct BoardShape {
    int cellWidth;
    int cellHeight;
};
BoardShape boardShapeOf(int boardShape);
int garbageRowsOf(int startHeight, int wellRows);
int statisticsTopOf(int blockSet);
int firstPieceOf(int blockSet);
int pieceCountOf(int blockSet);
int statisticsSlotOf(int blockSet, int piece);
int fillColourOf(int piece);
int rowScoreOf(int rowsCleared);
// Whether the hazards that may have had ticks while a piece fell explain a cell of the well that
// went from colour was to colour now: an appearing block fills an empty cell in a colour 1 to 7,
// the amoeba empties a cell, and a cell the amoeba emptied may be filled by an appearing block
// in the same turn.
bool hazardsExplain(uint8_t was, uint8_t now, bool amoebaMayHaveRun, bool appearingMayHaveRun);
// The column a new piece starts in: just left of the middle.
int spawnColumnOf(int wellColumns);

// The places on page 0 that play draws in: the well and the insides of the panels that show
// the score, the lines, the next piece (when shown), the level and the statistics.
std::vector<Rect> playAreas(const GameOptions& options);
// Where now differs from before outside the areas, as "x,y was c now d"; empty when nowhere.
std::string changeOutside(const uint8_t* before, const uint8_t* now,
                          const std::vector<Rect>& areas);

// The place 1..10 that a score takes, 0 for none, and the table after it is put there.
int highScorePlaceOf(const HighScoreTable& table, int32_t score);
void insertHighScoreEntry(HighScoreTable& table, int place, int32_t score, int16_t lines);
// The name that a run of codes typed on the high-score screen leaves, up to and with the Enter.
std::array<uint8_t, kNameLength> typedName(const std::vector<uint8_t>& codes);
// The codes that readKey gives for the keystrokes, an extended key as 0 and its scan code.
std::vector<uint8_t> codesOf(const std::vector<Keystroke>& keys);
// "hiscores.mvx" as it must be written for the table.
std::string highScoreFileOf(const HighScoreTable& table);
// "defkeys.mvx" as it must be written for the bindings: left, right, drop, speed down, rotate.
std::string keyFileOf(const KeyBindings& bindings);
// What lies in the game's directory beside its two files, sorted: what a save left behind.
std::vector<std::string> strayFilesIn(const std::string& directory);

}  // namespace morvex::bot
