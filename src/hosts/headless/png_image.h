// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures of a page in the standard palette, and reading them back for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// Writes width x height colour indices as a palette PNG; false when the file cannot be written.
bool writePalettePng(const std::string& path, const uint8_t* indices, int width, int height);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// Reads any PNG as RGB; false when it cannot be read.
bool readPngRgb(const std::string& path, RgbImage& image);

}  // namespace morvex
