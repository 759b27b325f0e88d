// SPDX-License-Identifier: GPL-2.0-or-later
// The records every layer above the platform reads or changes: the options, the key bindings and
// the game in progress.
#pragma once
#include <array>
#include <cstdint>

#include "platform/key_codes.h"

namespace morvex {

struct GameSettings {
    int16_t showNext = 1;
    int16_t boardShape = 0;
    int16_t startLevel = 0;
    int16_t startHeight = 0;
    int16_t blockSet = 0;
    int16_t effectsSpeed = 1;
    int16_t amoeba = 0;
    int16_t appearingBlocks = 0;
    bool soundOn = true;
};

struct KeyBindings {
    uint8_t moveLeft = kScanLeft;
    uint8_t moveRight = kScanRight;
    uint8_t rotate = kKeyEnter;
    uint8_t drop = kScanDown;
    uint8_t speedDown = kScanUp;
};

// Ticks a piece waits between fall steps at level 0; each start level above it waits fewer.
inline constexpr int16_t kLevelZeroFallDelay = 10000;
inline constexpr int16_t kFallDelayPerStartLevel = 850;

struct GameState {
    int32_t score = 0;
    int16_t lines = 0;
    int16_t level = 0;
    int16_t fallDelay = kLevelZeroFallDelay;
    int16_t nextPiece = 1;
    // Pieces dealt, by statistics slot 1..15; slot 0 is unused.
    std::array<int16_t, 16> statistics{};
};

// The score is a 32-bit signed field: points that carry it past its top wrap round to its
// bottom, as such a field does, where a plain addition would overflow.
inline void addToScore(GameState& state, int32_t points) {
    state.score =
        static_cast<int32_t>(static_cast<uint32_t>(state.score) + static_cast<uint32_t>(points));
}

}  // namespace morvex
