// The game in progress: one turn per piece, the tick-counted fall wait and its keys, landings.
#pragma once

namespace morvex {

struct Program;

// The column just left of the middle of the well, as a pixel x.
int spawnX(const Program& program);
int statisticsSlot(const Program& program, int piece);
void playGame(Program& program);

}  // namespace morvex
