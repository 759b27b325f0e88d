// The colour-cycling "GAMEOVER" banner over the final game screen.
#pragma once

namespace morvex {

struct Program;

void showGameOver(Program& program);

}  // namespace morvex
