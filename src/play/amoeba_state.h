// The amoeba's progress: its counter and the corner of the cell it is eating.
#pragma once
#include <cstdint>

namespace morvex {

struct AmoebaState {
    int16_t counter = 0;  // 0 idle, 1..99 eating, 100 and above closing
    int16_t cellX = 0;
    int16_t cellY = 0;
};

}  // namespace morvex
