// SPDX-License-Identifier: GPL-2.0-or-later
// The amoeba that eats settled blocks pixel by pixel and, in the spreading modes, moves on.
#pragma once
#include <cstdint>

namespace morvex {

struct PlayRecords;

// The amoeba's progress: its counter and the corner of the cell it is eating.
struct AmoebaState {
    int16_t counter = 0;  // 0 idle, 1..99 eating, 100 and above closing
    int16_t cellX = 0;
    int16_t cellY = 0;
};

// One neighbour of a cell, in cell units.
struct NeighbourOffset {
    int16_t dx = 0;
    int16_t dy = 0;
};

// The amoeba option's levels, as GameSettings.amoeba holds them.
enum AmoebaLevel : int16_t {
    kAmoebaOff = 0,
    kAmoebaEasy = 1,
    kAmoebaHard = 2,
    kAmoebaSpread = 3,
    kAmoebaSprWide = 4,
};

// Fills the table of the eight neighbours the spreading amoeba moves to, once at start-up.
void buildAmoebaNeighbours(PlayRecords& program);
// One step: the start test when idle, one eaten pixel while eating, the closing lines after that.
void amoebaTick(PlayRecords& program);
// Row completion reports each full row (its top y) before the rows above it sink.
void amoebaRowCleared(PlayRecords& program, int rowY);

}  // namespace morvex
