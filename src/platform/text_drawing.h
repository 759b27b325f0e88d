// SPDX-License-Identifier: GPL-2.0-or-later
// Text in the two fonts as pixels: the 8x8 bitmap font with square dots of the text size, and the
// stroked font as one-pixel lines; both justified by their text box. The screen services own the
// style and say where the ink goes.
#pragma once
#include <cstdint>
#include <string_view>

namespace morvex {

enum class Font : uint8_t { Default, Triplex };
enum class HorizontalJustify : uint8_t { Left = 0, Centre = 1, Right = 2 };
enum class VerticalJustify : uint8_t { Bottom = 0, Centre = 1, Top = 2 };

struct TextStyle {
    Font font = Font::Default;
    int size = 1;
    // The stroked font's user scale, mx/dx across and my/dy down, of its natural size.
    int userMx = 1, userDx = 1, userMy = 1, userDy = 1;
    HorizontalJustify horizontal = HorizontalJustify::Left;
    VerticalJustify vertical = VerticalJustify::Top;
};

// Where the glyphs' pixels go.
class TextInk {
  public:
    virtual ~TextInk() = default;
    virtual void plot(int x, int y) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    // The box that a bitmap string covers, whether or not every pixel of it is ink.
    virtual void covered(int x1, int y1, int x2, int y2) = 0;
};

// The box that text would cover, before justification: width and height in pixels.
int textWidthPx(const TextStyle& style, std::string_view text);
int textHeightPx(const TextStyle& style);
// Draws the glyph pixels of text (bytes in code page 437) at x, y as the style justifies it.
void drawTextInk(const TextStyle& style, int x, int y, std::string_view text, TextInk& ink);

}  // namespace morvex
