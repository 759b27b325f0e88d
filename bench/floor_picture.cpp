// SPDX-License-Identifier: GPL-2.0-or-later
#include "floor_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/palette.h"

namespace morvex::bench {

// Maps between a 640x350 picture and a window, and paints parts of that picture. The layout comes
// first: its start tables serve both the search from a window area back to source pixels and the
// painting of those pixels. Painting reads the entry after its last column and row, which the
// tables' extra end entry allows.
PictureLayout layoutFor(int windowWidth, int windowHeight) {
    // The widest 4:3 box that fits, centred, as the game shows the original monitor's shape.
    int pictureW = windowWidth, pictureH = windowWidth * 3 / 4;
    if (pictureH > windowHeight) {
        pictureH = windowHeight;
        pictureW = windowHeight * 4 / 3;
    }
    const int left = (windowWidth - pictureW) / 2, top = (windowHeight - pictureH) / 2;
    PictureLayout layout;
    // Starts round down: a picture 800 wide gives 0, 1, 2, 3, 5 from its left edge, so some
    // columns are one pixel wider than others.
    for (int x = 0; x <= PictureLayout::kWidth; ++x)
        layout.columnStart[x] = left + x * pictureW / PictureLayout::kWidth;
    for (int y = 0; y <= PictureLayout::kHeight; ++y)
        layout.rowStart[y] = top + y * pictureH / PictureLayout::kHeight;
    return layout;
}

namespace {

// The first source entry whose span ends past `from`, and the last that begins before `to`.
template <size_t N>
void sourceSpan(const std::array<int, N>& starts, int from, int to, int& first, int& last) {
    // The entry before the first start beyond `from` is the one that holds it. Where entries share
    // a start, this takes the last, the only one with any width.
    first =
        static_cast<int>(std::upper_bound(starts.begin(), starts.end(), from) - starts.begin()) - 1;
    last =
        static_cast<int>(std::lower_bound(starts.begin(), starts.end(), to) - starts.begin()) - 1;
    // Cuts off the window's border; N - 2 is the last real entry, as N - 1 is only the end. An
    // area wholly in the border leaves last below first.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(N) - 2);
}

}  // namespace

SourceRect sourceOf(const PictureLayout& layout, const Damage& area) {
    SourceRect r;
    sourceSpan(layout.columnStart, area.x, area.x + area.width, r.x1, r.x2);
    sourceSpan(layout.rowStart, area.y, area.y + area.height, r.y1, r.y2);
    if (r.x2 < r.x1 || r.y2 < r.y1) return {};
    return r;
}

void convertArea(const PictureLayout& layout, const uint8_t* picture, const SourceRect& r,
                 const std::array<uint32_t, 16>& pixelOfColour, uint32_t* pixels,
                 int stridePixels) {
    const int left = layout.columnStart[r.x1];
    const size_t rowBytes = static_cast<size_t>(layout.columnStart[r.x2 + 1] - left) * 4;
    for (int y = r.y1; y <= r.y2; ++y) {
        const int top = layout.rowStart[y], bottom = layout.rowStart[y + 1];
        // In a picture under 350 rows high some source rows have no window row; painting one could
        // spill outside the rectangle.
        if (top == bottom) continue;
        uint32_t* first = pixels + static_cast<ptrdiff_t>(top) * stridePixels;
        const uint8_t* source = picture + y * PictureLayout::kWidth;
        for (int x = r.x1; x <= r.x2; ++x)
            std::fill(first + layout.columnStart[x], first + layout.columnStart[x + 1],
                      pixelOfColour[source[x] & 15]);
        for (int row = top + 1; row < bottom; ++row)
            std::memcpy(pixels + static_cast<ptrdiff_t>(row) * stridePixels + left, first + left,
                        rowBytes);
    }
}

std::array<uint32_t, 16> turnedPalette(uint32_t turn) {
    std::array<uint32_t, 16> pixelOfColour{};
    for (uint32_t c = 0; c < 16; ++c) pixelOfColour[c] = kPaletteRgb[(c + turn) & 15];
    return pixelOfColour;
}

std::vector<uint8_t> stripedPicture() {
    std::vector<uint8_t> picture(PictureLayout::kWidth * PictureLayout::kHeight);
    // Stripes of 8 pixels repeat every 128, and 640 is five times that, so they stand upright.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i / 8) & 15);
    return picture;
}

}  // namespace morvex::bench
