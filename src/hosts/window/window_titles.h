// SPDX-License-Identifier: GPL-2.0-or-later
// What the game's window is called, by what it is doing.
#pragma once

namespace morvex {

inline constexpr const char* kWindowTitle = "Morvex";
// While the Pause key (or its stand-ins) holds the program.
inline constexpr const char* kPausedTitle = "Morvex (paused)";
// Once a recording has been shown to its end.
inline constexpr const char* kReplayEndedTitle = "Morvex (replay ended)";

}  // namespace morvex
