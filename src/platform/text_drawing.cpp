// SPDX-License-Identifier: GPL-2.0-or-later
// Text in the two fonts: the 8x8 bitmap font with square dots of the text size, and the stroked
// triplex font drawn as one-pixel lines; both justified by their text box.
#include "platform/text_drawing.h"

#include <cmath>

#include "platform/font_tables.h"

namespace morvex {

namespace {

// At its natural size 4 the stroked font draws 0.8 of a pixel per font unit across and 8/7 of a
// pixel down: the capitals, 21 units tall, stand 24 pixels high, and a six-letter title sits well
// inside the 180-pixel title box and between the title screen's spinners.
constexpr int kTriplexNaturalSize = 4;
constexpr double kTriplexUnitWidthPx = 0.8;
constexpr double kTriplexUnitHeightPx = 8.0 / 7.0;

int roundToPixel(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

const fonts::StrokeGlyph& strokeGlyphOf(unsigned char code) {
    return fonts::kTriplexGlyphs[code];
}

int naturalAdvance(const fonts::StrokeGlyph& glyph) {
    return glyph.right - glyph.left;
}

int triplexAdvanceUnits(std::string_view text) {
    int units = 0;
    for (unsigned char c : text) units += naturalAdvance(strokeGlyphOf(c));
    return units;
}

int dotSize(const TextStyle& style) {
    return style.size > 0 ? style.size : 1;
}

// Pixels per font unit of the stroked font, across and down.
double triplexScaleX(const TextStyle& style) {
    return kTriplexUnitWidthPx * dotSize(style) / kTriplexNaturalSize * style.userMx / style.userDx;
}

double triplexScaleY(const TextStyle& style) {
    return kTriplexUnitHeightPx * dotSize(style) / kTriplexNaturalSize * style.userMy /
           style.userDy;
}

void drawStrokedLine(TextInk& ink, double x1, double y1, double x2, double y2) {
    ink.line(roundToPixel(x1), roundToPixel(y1), roundToPixel(x2), roundToPixel(y2));
}

void drawDefaultText(const TextStyle& style, int left, int top, std::string_view text,
                     TextInk& ink) {
    const int s = dotSize(style);
    int cellLeft = left;
    for (unsigned char c : text) {
        const fonts::BitmapGlyph& glyph = fonts::kDefaultFont[c];
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                if (!(glyph[row] & (0x80 >> col))) continue;
                const int dotX = cellLeft + col * s, dotY = top + row * s;
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx) ink.plot(dotX + dx, dotY + dy);
            }
        cellLeft += 8 * s;
    }
    ink.covered(left, top, cellLeft - 1, top + 8 * s - 1);
}

// penX: where the string's advance begins; capY: the row of the cap line.
void drawTriplexText(const TextStyle& style, double penX, double capY, std::string_view text,
                     TextInk& ink) {
    const double sx = triplexScaleX(style), sy = triplexScaleY(style);
    for (unsigned char c : text) {
        const fonts::StrokeGlyph& glyph = strokeGlyphOf(c);
        const fonts::StrokePoint* points = fonts::kTriplexPoints + glyph.firstPoint;
        auto xOf = [&](const fonts::StrokePoint& p) { return penX + (p.x - glyph.left) * sx; };
        auto yOf = [&](const fonts::StrokePoint& p) {
            return capY + (p.y - fonts::kTriplexCapLine) * sy;
        };
        for (int k = 0; k < glyph.pointCount; ++k) {
            const fonts::StrokePoint& p = points[k];
            const bool lone =
                p.startsStroke && (k + 1 == glyph.pointCount || points[k + 1].startsStroke);
            if (lone) drawStrokedLine(ink, xOf(p), yOf(p), xOf(p), yOf(p));
            if (p.startsStroke) continue;
            drawStrokedLine(ink, xOf(points[k - 1]), yOf(points[k - 1]), xOf(p), yOf(p));
        }
        penX += naturalAdvance(glyph) * sx;
    }
}

}  // namespace

int textWidthPx(const TextStyle& style, std::string_view text) {
    if (style.font == Font::Triplex)
        return roundToPixel(triplexAdvanceUnits(text) * triplexScaleX(style));
    return 8 * dotSize(style) * static_cast<int>(text.size());
}

// The stroked font's box is its cap height: from the cap line down to the baseline.
int textHeightPx(const TextStyle& style) {
    if (style.font == Font::Triplex)
        return roundToPixel((fonts::kTriplexBaseline - fonts::kTriplexCapLine) *
                            triplexScaleY(style));
    return 8 * dotSize(style);
}

// Bitmap text: a box of w x h pixels that covers x..x+w-1 (left), x-w/2..x-w/2+w-1 (centre) or
// x-w+1..x (right), and y..y+h-1 (top), y-h/2..y-h/2+h-1 (centre) or y-h+1..y (bottom).
// Stroked text: the point is where the string's advance begins (left), its middle (centre) or
// where it ends (right); and the cap line (top), the baseline (bottom) or halfway between them
// (centre). Descenders and accents reach outside that box.
void drawTextInk(const TextStyle& style, int x, int y, std::string_view text, TextInk& ink) {
    const HorizontalJustify h = style.horizontal;
    const VerticalJustify v = style.vertical;
    if (style.font == Font::Triplex) {
        const double widthPx = triplexAdvanceUnits(text) * triplexScaleX(style);
        const double heightPx =
            (fonts::kTriplexBaseline - fonts::kTriplexCapLine) * triplexScaleY(style);
        const double penX = h == HorizontalJustify::Left     ? x
                            : h == HorizontalJustify::Centre ? x - widthPx / 2
                                                             : x - widthPx;
        const double capY = v == VerticalJustify::Top      ? y
                            : v == VerticalJustify::Centre ? y - heightPx / 2
                                                           : y - heightPx;
        drawTriplexText(style, penX, capY, text, ink);
        return;
    }
    const int w = textWidthPx(style, text), ht = textHeightPx(style);
    const int left = h == HorizontalJustify::Left     ? x
                     : h == HorizontalJustify::Centre ? x - w / 2
                                                      : x - w + 1;
    const int top = v == VerticalJustify::Top      ? y
                    : v == VerticalJustify::Centre ? y - ht / 2
                                                   : y - ht + 1;
    drawDefaultText(style, left, top, text, ink);
}

}  // namespace morvex
