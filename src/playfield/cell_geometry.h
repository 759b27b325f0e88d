// SPDX-License-Identifier: GPL-2.0-or-later
// The well: a fixed rectangle of the screen cut into cells whose size the board shape sets.
#pragma once
#include <cstdint>

namespace morvex {

inline constexpr int kWellLeft = 230;
inline constexpr int kWellRight = 409;
inline constexpr int kWellTop = 0;
inline constexpr int kWellBottom = 349;
inline constexpr int kWellWidth = 180;
inline constexpr int kWellHeight = 350;

struct CellGeometry {
    int16_t cellWidth = 18;
    int16_t cellHeight = 14;
};

}  // namespace morvex
