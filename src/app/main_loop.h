// Start-up and the endless loop of screens: options, game, game-over banner, high scores.
#pragma once

namespace morvex {

struct Program;

void startUp(Program& program);
[[noreturn]] void runMainLoop(Program& program);
void startNewGame(Program& program);

}  // namespace morvex
