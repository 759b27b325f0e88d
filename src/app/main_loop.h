// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up and the endless loop of screens: options, game, game-over banner, high scores.
#pragma once
#include <cstddef>

namespace morvex {

struct Program;

// The whole run: start-up, then the main loop until the program ends; returns the exit status.
int runProgram(Program& program);
void startUp(Program& program);
// Allocates the ImageBuffer; when that fails the program stops with run-time error 203.
void allocateImageBuffer(Program& program, size_t bytes);
[[noreturn]] void runMainLoop(Program& program);
void startNewGame(Program& program);

}  // namespace morvex
