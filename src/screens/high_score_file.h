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
void saveHighScores(ScreenRecords& program);

}  // namespace morvex
