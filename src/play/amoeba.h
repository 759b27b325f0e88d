// The amoeba that eats settled blocks pixel by pixel and, in the spreading modes, moves on.
#pragma once

namespace morvex {

struct Program;

void amoebaTick(Program& program);
void amoebaRowCleared(Program& program, int rowY);

}  // namespace morvex
