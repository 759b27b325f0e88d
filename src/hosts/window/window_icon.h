// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon, the same picture as the installed icons: made by the icon generator at
// build time from the game's own cells, on the same transparent ground.
#pragma once
#include <cstdint>

#include "platform/palette.h"

namespace morvex {

extern const int kWindowIconSide;
// kWindowIconSide squared colour indices of the standard palette, row by row.
extern const uint8_t kWindowIconPixels[];
// For each of those pixels, whether it is part of a cell; the rest is the ground.
extern const bool kWindowIconOpaque[];

// The icon's pixel i as 0xAARRGGBB: its colour, the ground wholly transparent.
inline uint32_t windowIconArgb(int i) {
    return (kWindowIconOpaque[i] ? 0xFF000000u : 0u) | kPaletteRgb[kWindowIconPixels[i] & 15];
}

}  // namespace morvex
