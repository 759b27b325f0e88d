// SPDX-License-Identifier: GPL-2.0-or-later
// Text in the two fonts: the 8x8 bitmap font with square dots of the text size, and the stroked
// triplex font drawn as one-pixel lines; both justified by their text box.
#include "platform/text_drawing.h"

#include <algorithm>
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

// At a user size the stroked font is set compact, for the lines of the high-score table, 24
// pixels apart. Name entry clears 24p + 40 to 24p + 65 around the line at 24p + 50, so a line's
// ink must keep to the 22 rows that neither neighbour's clearing reaches, from 8 above its centre
// to 13 below. The compact face therefore draws 16/15 of a pixel per unit down instead of 8/7 (at
// five sevenths the capitals stand 16 pixels, and the 28 units from the cap line to the foot of
// the descenders take 21.3); a glyph that reaches above the cap line (a bracket, an accented
// capital) is squeezed down into it; and no glyph advances more than 21 units, a wider one being
// squeezed across to that, so that 23 of the widest letters and the cursor stay inside the field,
// x 70 to 360, and Backspace leaves nothing behind.
constexpr double kTriplexCompactUnitHeightPx = 16.0 / 15.0;
constexpr int kTriplexCompactMaxAdvance = 21;

int roundToPixel(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

const fonts::StrokeGlyph& strokeGlyphOf(unsigned char code) {
    return fonts::kTriplexGlyphs[code];
}

int naturalAdvance(const fonts::StrokeGlyph& glyph) {
    return glyph.right - glyph.left;
}

int advanceUnits(const TextStyle& style, const fonts::StrokeGlyph& glyph) {
    const int natural = naturalAdvance(glyph);
    return style.userSize ? std::min(natural, kTriplexCompactMaxAdvance) : natural;
}

int triplexAdvanceUnits(const TextStyle& style, std::string_view text) {
    int units = 0;
    for (unsigned char c : text) units += advanceUnits(style, strokeGlyphOf(c));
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
    const double unitPx = style.userSize ? kTriplexCompactUnitHeightPx : kTriplexUnitHeightPx;
    return unitPx * dotSize(style) / kTriplexNaturalSize * style.userMy / style.userDy;
}

// Where a glyph's strokes go in font units: x from the pen, y as in the font.
class GlyphFit {
  public:
    GlyphFit(const TextStyle& style, const fonts::StrokeGlyph& glyph) : left_(glyph.left) {
        const int natural = naturalAdvance(glyph);
        if (natural > 0) xScale_ = static_cast<double>(advanceUnits(style, glyph)) / natural;
        if (!style.userSize || glyph.pointCount == 0) return;
        const fonts::StrokePoint* points = fonts::kTriplexPoints + glyph.firstPoint;
        int top = points[0].y, bottom = points[0].y;
        for (int k = 1; k < glyph.pointCount; ++k) {
            top = std::min<int>(top, points[k].y);
            bottom = std::max<int>(bottom, points[k].y);
        }
        const int fitTop = std::max(top, fonts::kTriplexCapLine);
        const int fitBottom = std::min(bottom, fonts::kTriplexDescentLine);
        if (bottom > top && (fitTop != top || fitBottom != bottom)) {
            top_ = top;
            fitTop_ = fitTop;
            yScale_ = static_cast<double>(fitBottom - fitTop) / (bottom - top);
        }
    }
    double x(const fonts::StrokePoint& p) const { return (p.x - left_) * xScale_; }
    double y(const fonts::StrokePoint& p) const { return fitTop_ + (p.y - top_) * yScale_; }

  private:
    int left_;
    double xScale_ = 1;
    int top_ = 0, fitTop_ = 0;
    double yScale_ = 1;
};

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
        const GlyphFit fit(style, glyph);
        auto xOf = [&](const fonts::StrokePoint& p) { return penX + fit.x(p) * sx; };
        auto yOf = [&](const fonts::StrokePoint& p) {
            return capY + (fit.y(p) - fonts::kTriplexCapLine) * sy;
        };
        for (int k = 0; k < glyph.pointCount; ++k) {
            const fonts::StrokePoint& p = points[k];
            const bool lone =
                p.startsStroke && (k + 1 == glyph.pointCount || points[k + 1].startsStroke);
            if (lone) drawStrokedLine(ink, xOf(p), yOf(p), xOf(p), yOf(p));
            if (p.startsStroke) continue;
            drawStrokedLine(ink, xOf(points[k - 1]), yOf(points[k - 1]), xOf(p), yOf(p));
        }
        penX += advanceUnits(style, glyph) * sx;
    }
}

}  // namespace

int textWidthPx(const TextStyle& style, std::string_view text) {
    if (style.font == Font::Triplex)
        return roundToPixel(triplexAdvanceUnits(style, text) * triplexScaleX(style));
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
        const double widthPx = triplexAdvanceUnits(style, text) * triplexScaleX(style);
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
