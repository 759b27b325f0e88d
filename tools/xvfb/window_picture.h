// SPDX-License-Identifier: GPL-2.0-or-later
// A window's pixels as captured from the X server, and how they are checked against the
// 640x350 picture that the window must show: no Xlib here, so that any test may include it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/screen_services.h"

namespace morvex::testing {

// The pixels of a window, 0xRRGGBB each, row by row.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Where the 640x350 picture must stand in a window of the given size, and a description of what
// is wrong with a picture captured from it (empty when nothing is).
struct Layout {
    int windowW, windowH;
    int pictureX, pictureY, pictureW, pictureH;
};

inline std::string pictureFault(const WindowPicture& p, const Layout& l) {
    std::ostringstream fault;
    if (p.width != l.windowW || p.height != l.windowH) {
        fault << "window " << p.width << "x" << p.height;
        return fault.str();
    }
    // Where each of the 640 columns and 350 rows begins: within one such block, one colour.
    std::vector<bool> columnStarts(p.width + 1, false), rowStarts(p.height + 1, false);
    for (int x = 0; x <= 640; ++x) columnStarts[l.pictureX + x * l.pictureW / 640] = true;
    for (int y = 0; y <= 350; ++y) rowStarts[l.pictureY + y * l.pictureH / 350] = true;
    bool anyLit = false;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.at(x, y);
            const bool inside = x >= l.pictureX && x < l.pictureX + l.pictureW && y >= l.pictureY &&
                                y < l.pictureY + l.pictureH;
            if (!inside) {
                if (c == 0) continue;
                fault << "bar pixel " << x << "," << y << " is lit";
                return fault.str();
            }
            anyLit |= c != 0;
            if (std::find(kPaletteRgb.begin(), kPaletteRgb.end(), c) == kPaletteRgb.end()) {
                fault << "pixel " << x << "," << y << " is " << std::hex << c
                      << ", no palette colour";
                return fault.str();
            }
            if ((!columnStarts[x] && c != p.at(x - 1, y)) ||
                (!rowStarts[y] && c != p.at(x, y - 1))) {
                fault << "pixel " << x << "," << y << " differs within its block";
                return fault.str();
            }
        }
    }
    if (!anyLit) return "the picture is black";
    return "";
}

// Where a window laid out as l differs from the picture, or "" when it shows it block for block.
inline std::string mismatch(const WindowPicture& p, const std::vector<uint8_t>& expected,
                            const Layout& l = {1280, 960, 0, 0, 1280, 960}) {
    if (p.width != l.windowW || p.height != l.windowH)
        return "window " + std::to_string(p.width) + "x" + std::to_string(p.height);
    for (int y = 0; y < ScreenServices::kHeight; ++y) {
        for (int x = 0; x < ScreenServices::kWidth; ++x) {
            const uint32_t want = kPaletteRgb[expected[y * ScreenServices::kWidth + x]];
            const uint32_t got = p.at(l.pictureX + x * l.pictureW / ScreenServices::kWidth,
                                      l.pictureY + y * l.pictureH / ScreenServices::kHeight);
            if (got != want) {
                std::ostringstream out;
                out << "pixel " << x << "," << y << ": " << std::hex << got << " for " << want;
                return out.str();
            }
        }
    }
    return "";
}

}  // namespace morvex::testing
