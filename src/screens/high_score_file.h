// SPDX-License-Identifier: GPL-2.0-or-later
// The ten best results, place 1 first, as they are kept in memory and in "hiscores.mvx": the file
// loaded or created with the default table at start-up, and saved after a new entry.
#pragma once
#include <array>
#include <cstdint>

namespace morvex {

struct ScreenRecords;

inline constexpr const char* kHighScoreFileName = "hiscores.mvx";
inline constexpr const char kDefaultHighScoreName[] = "*** Morvex ***           ";

inline constexpr int kNameLength = 25;
inline constexpr int kHighScoreCount = 10;

struct HighScoreEntry {
    std::array<uint8_t, kNameLength> name{};
    int32_t score = 0;
    int16_t lines = 0;

    bool operator==(const HighScoreEntry&) const = default;
};

// Places 1..10 are entries[0..9].
struct HighScoreTable {
    std::array<HighScoreEntry, kHighScoreCount> entries{};

    bool operator==(const HighScoreTable&) const = default;
};

void loadHighScores(ScreenRecords& program);
// Writes the whole table in memory to the file.
void saveHighScores(ScreenRecords& program);
// Saves the new entry at place of the table in memory into the table that the file holds now,
// under the file's lock: a result that another game saved since this one loaded the table
// stays. The entry goes where the ranking puts it there, and the table in memory becomes the
// one saved. Returns the entry's place in it, 0 when the results saved meanwhile leave it none
// (the file is then left as it is).
int saveHighScore(ScreenRecords& program, int place);

}  // namespace morvex
