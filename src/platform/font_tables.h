// SPDX-License-Identifier: GPL-2.0-or-later
// The two fonts of the screen services as constant tables, converted at build time from the
// system's font files: the 8x8 bitmap font in code page 437 order and the stroked triplex font.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace morvex::fonts {

// One row of eight dots per byte, the leftmost dot in the high bit; eight rows from the top.
using BitmapGlyph = std::array<uint8_t, 8>;
extern const std::array<BitmapGlyph, 256> kDefaultFont;

// Stroked glyph coordinates are font units, x to the right of the glyph's reference line and y
// downwards; a glyph's strokes are polylines through consecutive points.
struct StrokePoint {
    int8_t x;
    int8_t y;
    bool startsStroke;  // pen up before this point
};

struct StrokeGlyph {
    int8_t left;   // where the pen stands on arrival, relative to the reference line
    int8_t right;  // where it stands on leaving: right - left is the advance
    uint16_t firstPoint;
    uint16_t pointCount;
};

// The stroked font in code page 437 order: the printable ASCII codes and the letters of the upper
// half that a name can hold; every other byte is a blank as wide as the space.
inline constexpr size_t kTriplexGlyphCount = 256;
extern const std::array<StrokeGlyph, kTriplexGlyphCount> kTriplexGlyphs;
extern const StrokePoint kTriplexPoints[];
// The tops and the foot of the capitals, in font units: the box that stroked text is justified
// by runs from the cap line to the baseline.
extern const int kTriplexCapLine;
extern const int kTriplexBaseline;
// The foot of the deepest descender: no glyph reaches lower.
extern const int kTriplexDescentLine;

}  // namespace morvex::fonts
