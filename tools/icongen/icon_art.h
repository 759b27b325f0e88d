// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon, drawn with the game's own cells on its black: a falling piece over a
// stack of settled blocks, at any size from 16 pixels up.
#pragma once
#include <cstdint>
#include <vector>

namespace morvex {

// The hicolor sizes the desktop looks for, and the one the window carries.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kWindowIconSize = 64;

// size x size colour indices of the standard palette, row by row.
std::vector<uint8_t> drawIcon(int size);

}  // namespace morvex
