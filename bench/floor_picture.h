// SPDX-License-Identifier: GPL-2.0-or-later
// The picture the floor with the X work in it converts, laid out in its window as the game lays
// out its own: 640x350 source pixels of 16 colours, scaled by nearest neighbour into the widest
// 4:3 box that fits, centred.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "screen_areas.h"

namespace morvex::bench {

// Where each of the picture's 640 columns and 350 rows begins in a window, as the game lays the
// picture out there: entry i is the first window column (row) of source column (row) i, the last
// entry the end.
struct PictureLayout {
    static constexpr int kWidth = 640, kHeight = 350;
    std::array<int, kWidth + 1> columnStart{};
    std::array<int, kHeight + 1> rowStart{};
};
PictureLayout layoutFor(int windowWidth, int windowHeight);

// A rectangle of source columns and rows, ends included.
struct SourceRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};
// The source pixels that a window area shows; empty (x2 < x1) when it shows none.
SourceRect sourceOf(const PictureLayout& layout, const Damage& area);

// Converts the source rectangle of the picture (one byte of colour a pixel, 640 a row) into the
// window's pixels: each source row once into its first window row, copied to the rows below.
void convertArea(const PictureLayout& layout, const uint8_t* picture, const SourceRect& r,
                 const std::array<uint32_t, 16>& pixelOfColour, uint32_t* pixels, int stridePixels);

// The palette turned by `turn` colours: every present shows pixels that differ from the last.
std::array<uint32_t, 16> turnedPalette(uint32_t turn);
// A picture with every colour in it, as the game's screens have.
std::vector<uint8_t> stripedPicture();

}  // namespace morvex::bench
