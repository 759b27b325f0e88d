// SPDX-License-Identifier: GPL-2.0-or-later
// The program's icon, drawn with the game's own cells on a transparent ground: a falling piece
// over a stack of settled blocks, with fewer and larger cells at the small sizes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// The hicolor sizes the desktop looks for, and the one the window carries.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kWindowIconSize = 64;

// size x size pixels, row by row: colour indices of the standard palette, and whether each is
// part of a cell (the rest is the transparent ground, index 0).
struct IconPicture {
    int size = 0;
    std::vector<uint8_t> indices;
    std::vector<bool> opaque;
};

IconPicture iconPicture(int size);
// Writes the icon at this size as an RGBA PNG; false when the file cannot be written.
bool writeIconPng(const std::string& path, int size);

}  // namespace morvex
