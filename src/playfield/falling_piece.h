// The one piece in play: a 4x4 matrix at a pixel origin in the well.
#pragma once
#include <array>
#include <cstdint>

namespace morvex {

// Indexed [x][y], x to the right and y downwards.
using PieceMatrix = std::array<std::array<int16_t, 4>, 4>;

struct FallingPiece {
    PieceMatrix matrix{};
    int16_t boxSize = 0;
    int16_t xExtent = 0;
    int16_t yExtent = 0;
    int16_t originX = 0;
    int16_t originY = 0;
    int16_t number = 1;
    int16_t fillColour = 0;
};

}  // namespace morvex
