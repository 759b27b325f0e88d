// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon, the same picture as the installed icons: made by the icon generator at
// build time from the game's own cells.
#pragma once
#include <cstdint>

namespace morvex {

extern const int kWindowIconSide;
// kWindowIconSide squared colour indices of the standard palette, row by row.
extern const uint8_t kWindowIconPixels[];

}  // namespace morvex
