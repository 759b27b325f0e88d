// SPDX-License-Identifier: GPL-2.0-or-later
// The title and options screen: spinners, the ">>" pointer, eight options, F1, F10, Enter,
// Ctrl-Q; and what it keeps between its frames (the pointer, the frame counter, the spinners).
#pragma once
#include <array>
#include <cstdint>

namespace morvex {

struct ScreenRecords;

// The screen draws one frame of its spinners per this many milliseconds.
inline constexpr int kOptionsFrameDelayMs = 13;

struct SpinnerPoint {
    int16_t x = 0;
    int16_t y = 0;
};

struct OptionsScreenState {
    int16_t selectedRow = 1;
    bool leave = false;
    int16_t animationFrame = 0;
    // Indexed 1..12 and 1..20; entry 0 unused.
    std::array<int16_t, 13> spinnerPhase{};
    std::array<SpinnerPoint, 21> spinnerCircle{};
};

void showOptionsScreen(ScreenRecords& program);

}  // namespace morvex
