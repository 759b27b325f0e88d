// SPDX-License-Identifier: GPL-2.0-or-later
// The icon at each size, as the PNG file the desktop is given: cells of the game's own colours
// on a transparent ground, filling the square, and cells large enough to read at the small sizes.
#include "icon_art.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <set>

#include "platform/palette.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

struct RgbaIcon {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool opaque(int x, int y) const { return rgba[4 * (static_cast<size_t>(y) * width + x) + 3]; }
};

RgbaIcon written(int size) {
    testing::TempDir dir;
    const std::string path = dir.file("morvex.png");
    RgbaIcon icon;
    EXPECT_TRUE(writeIconPng(path, size));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return icon;
    image.format = PNG_FORMAT_RGBA;
    icon.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, icon.rgba.data(), 0, nullptr)) return icon;
    icon.width = static_cast<int>(image.width);
    icon.height = static_cast<int>(image.height);
    return icon;
}

// The shortest run of cell pixels along any row or column: a cell's side at most, and less
// where a cell is cut short or a stray pixel stands alone.
int shortestOpaqueRun(const RgbaIcon& icon) {
    int shortest = icon.width;
    auto scan = [&](int lines, int length, auto opaqueAt) {
        for (int line = 0; line < lines; ++line) {
            int run = 0;
            for (int i = 0; i <= length; ++i) {
                if (i < length && opaqueAt(line, i)) {
                    ++run;
                    continue;
                }
                if (run > 0) shortest = std::min(shortest, run);
                run = 0;
            }
        }
    };
    scan(icon.height, icon.width, [&](int y, int x) { return icon.opaque(x, y); });
    scan(icon.width, icon.height, [&](int x, int y) { return icon.opaque(x, y); });
    return shortest;
}

TEST(IconArt, EverySizeIsTheGamesCellsOnATransparentGroundFillingTheSquare) {
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const RgbaIcon icon = written(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        int transparent = 0;
        int x1 = size, y1 = size, x2 = -1, y2 = -1;
        std::set<uint32_t> colours;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = &icon.rgba[4 * (static_cast<size_t>(y) * size + x)];
                ASSERT_TRUE(p[3] == 0 || p[3] == 255) << x << "," << y << ": alpha " << int{p[3]};
                if (p[3] == 0) {
                    ++transparent;
                    continue;
                }
                const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                // The cell styles never use black: an opaque black pixel is ground left opaque.
                EXPECT_NE(rgb, kPaletteRgb[kBlack]) << x << "," << y;
                EXPECT_NE(std::find(std::begin(kPaletteRgb), std::end(kPaletteRgb), rgb),
                          std::end(kPaletteRgb))
                    << x << "," << y;
                colours.insert(rgb);
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
        // The falling piece leaves room around it; the cells reach to within a pixel of each side.
        EXPECT_GE(transparent, size * size / 5);
        EXPECT_FALSE(icon.opaque(0, 0));
        EXPECT_LE(x1, 1);
        EXPECT_LE(y1, 1);
        EXPECT_GE(x2, size - 2);
        EXPECT_GE(y2, size - 2);
        EXPECT_GE(colours.size(), 6u) << "the piece's and the stack's colours";
    }
}

// At 16 to 32 pixels, three cells across instead of four: a cell of 16 pixels' icon is 5 pixels
// across and down, its fill and its edge lines each still seen.
TEST(IconArt, TheSmallSizesHaveFewerLargerCells) {
    const struct {
        int size, leastCellPx;
    } cases[] = {{16, 5}, {22, 7}, {24, 8}, {32, 10}, {48, 12}, {64, 16}, {128, 32}, {256, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_GE(shortestOpaqueRun(written(c.size)), c.leastCellPx);
    }
}

}  // namespace
}  // namespace morvex
