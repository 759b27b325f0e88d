// The amoeba that eats settled blocks pixel by pixel and, in the spreading modes, moves on.
#pragma once
#include <cstdint>

namespace morvex {

struct Program;

// The amoeba option's levels, as GameSettings.amoeba holds them.
enum AmoebaLevel : int16_t {
    kAmoebaOff = 0,
    kAmoebaEasy = 1,
    kAmoebaHard = 2,
    kAmoebaSpread = 3,
    kAmoebaSprWide = 4,
};

// One step: the start test when idle, one eaten pixel while eating, the closing lines after that.
void amoebaTick(Program& program);
// Row completion reports each full row (its top y) before the rows above it sink.
void amoebaRowCleared(Program& program, int rowY);

}  // namespace morvex
