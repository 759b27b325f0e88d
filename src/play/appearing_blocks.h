// Blocks that appear by themselves on top of a random column during play.
#pragma once

namespace morvex {

struct Program;

// The cell a new block of column x would take, or -1 when the column receives nothing.
int appearingBlockLandingY(Program& program, int x);
void appearingBlocksTick(Program& program);

}  // namespace morvex
