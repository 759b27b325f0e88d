// SPDX-License-Identifier: GPL-2.0-or-later
// The icon at each size: the game's cells filling the square, on black.
#include "icon_art.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/palette.h"

namespace morvex {
namespace {

TEST(IconArt, EverySizeIsTheGridOfCellsFillingTheSquare) {
    for (const int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> pixels = drawIcon(size);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size) * size);
        const int cell = size / 4, margin = (size - 4 * cell) / 2;
        // The stack's bottom row is full: lit from the margin on the left to the right.
        const int bottom = margin + 4 * cell - 1;
        EXPECT_NE(pixels[static_cast<size_t>(bottom) * size + margin], kBlack);
        EXPECT_NE(pixels[static_cast<size_t>(bottom - cell / 2) * size + margin + 4 * cell - 1],
                  kBlack);
        // The falling piece leaves the top-left cell and the gap in the stack black.
        EXPECT_EQ(pixels[static_cast<size_t>(margin) * size + margin], kBlack);
        EXPECT_EQ(pixels[static_cast<size_t>(margin + 2 * cell) * size + margin + cell], kBlack);
        std::set<uint8_t> colours(pixels.begin(), pixels.end());
        EXPECT_GE(colours.size(), 8u) << "the piece's and the stack's colours";
    }
}

}  // namespace
}  // namespace morvex
