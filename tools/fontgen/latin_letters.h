// SPDX-License-Identifier: GPL-2.0-or-later
// The letters of code page 437's upper half that a player can type into a name, built for the
// stroked font from its own ASCII glyphs: each accented letter is its base letter with the accent
// stroked above it (the cedilla below), and the few other letters are put together from the
// glyphs they come from (the ligatures, the ordinals, the inverted marks) or drawn here.
#pragma once
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hershey_font.h"

namespace morvex::fontgen {

namespace latin_detail {

using Point = std::pair<int, int>;
using Stroke = std::vector<Point>;
using Strokes = std::vector<Stroke>;

// Font units, as in the Roman fonts: x about the glyph's reference line, y downwards, capitals
// from the cap line at -12 to the baseline at 9, small letters from -5.
inline constexpr int kCapLine = -12;
inline constexpr int kBaseline = 9;
inline constexpr int kSmallTop = -5;
// Over a small letter an accent stands on y -8, three units clear of its top, and reaches up to
// the capitals' height, as the dot of the i does; over a capital it stands two units clear and
// reaches up to -16, the top of the brackets, so the font's lines grow no taller.
inline constexpr int kSmallAccentFoot = -8;
inline constexpr int kSmallAccentHeight = 4;
inline constexpr int kCapitalAccentGap = 2;
inline constexpr int kCapitalAccentHeight = 2;

enum class Accent { Acute, Grave, Circumflex, Dieresis, Ring, Tilde, Cedilla };

// Each accent with its foot at y 0 and its middle at x 0, h units tall. Strokes lie side by side
// where the font's own strokes would, so that the mark has the weight of its letter.
inline Strokes accentStrokes(Accent accent, int h) {
    auto dot = [](int left, int top) {
        return Strokes{
            {{left, top}, {left, top + 2}, {left + 2, top + 2}, {left + 2, top}, {left, top}},
            {{left + 1, top}, {left + 1, top + 2}},
            {{left, top + 1}, {left + 2, top + 1}}};
    };
    switch (accent) {
        case Accent::Acute:
            return {{{-2, 0}, {h - 2, -h}}, {{-1, 0}, {h - 1, -h}}};
        case Accent::Grave:
            return {{{2, 0}, {2 - h, -h}}, {{1, 0}, {1 - h, -h}}};
        case Accent::Circumflex:
            return {{{-4, 0}, {0, -h}, {4, 0}}, {{-3, 0}, {0, 1 - h}, {3, 0}}};
        case Accent::Dieresis: {
            Strokes both = dot(-4, -h);
            const Strokes right = dot(2, -h);
            both.insert(both.end(), right.begin(), right.end());
            return both;
        }
        case Accent::Ring:
            return {{{-1, -h},
                     {1, -h},
                     {2, 1 - h},
                     {2, -1},
                     {1, 0},
                     {-1, 0},
                     {-2, -1},
                     {-2, 1 - h},
                     {-1, -h}}};
        case Accent::Tilde: {
            // Half a wave up and half a wave down across ten units, y = -h/2 (1 - sin(pi x / 5)):
            // the height at x = -5..5 in quarters of h.
            constexpr int kTilde[11] = {2, 3, 4, 4, 3, 2, 1, 0, 0, 1, 2};
            Stroke wave;
            for (int x = -5; x <= 5; ++x) wave.push_back({x, -(kTilde[x + 5] * h + 2) / 4});
            return {wave};
        }
        case Accent::Cedilla:
            // Hangs from the foot of the letter, y 0 on the baseline, down to the descenders.
            return {{{0, 0}, {0, 2}, {2, 3}, {3, 4}, {2, 6}, {-2, 6}},
                    {{1, 0}, {1, 2}, {3, 3}},
                    {{2, 4}, {1, 5}, {-2, 5}}};
    }
    return {};
}

struct InkBox {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

inline InkBox inkOf(const Strokes& strokes) {
    InkBox box;
    for (const Stroke& s : strokes)
        for (const auto& [x, y] : s) {
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

inline Strokes moved(Strokes strokes, int dx, int dy) {
    for (Stroke& s : strokes)
        for (auto& [x, y] : s) {
            x += dx;
            y += dy;
        }
    return strokes;
}

inline void append(Strokes& to, const Strokes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Halves a glyph's strokes about (0, originY), rounding away from that point.
inline Strokes halved(const Strokes& strokes, int originY) {
    auto half = [](int v) { return v >= 0 ? (v + 1) / 2 : -((-v + 1) / 2); };
    Strokes out = strokes;
    for (Stroke& s : out)
        for (auto& [x, y] : s) {
            x = half(x);
            y = originY + half(y - originY);
        }
    return out;
}

// The letter turned upside down within the capitals' box (as the inverted question and
// exclamation marks are), about the middle of its ink across.
inline HersheyGlyph turned(const HersheyGlyph& g) {
    const InkBox ink = inkOf(g.strokes);
    HersheyGlyph out = g;
    for (auto& s : out.strokes)
        for (auto& [x, y] : s) {
            x = ink.left + ink.right - x;
            y = kCapLine + kBaseline - y;
        }
    return out;
}

struct AccentedLetter {
    int byte;
    char base;
    Accent accent;
};

inline constexpr AccentedLetter kAccentedLetters[] = {
    {0x80, 'C', Accent::Cedilla},    {0x81, 'u', Accent::Dieresis}, {0x82, 'e', Accent::Acute},
    {0x83, 'a', Accent::Circumflex}, {0x84, 'a', Accent::Dieresis}, {0x85, 'a', Accent::Grave},
    {0x86, 'a', Accent::Ring},       {0x87, 'c', Accent::Cedilla},  {0x88, 'e', Accent::Circumflex},
    {0x89, 'e', Accent::Dieresis},   {0x8A, 'e', Accent::Grave},    {0x8B, 'i', Accent::Dieresis},
    {0x8C, 'i', Accent::Circumflex}, {0x8D, 'i', Accent::Grave},    {0x8E, 'A', Accent::Dieresis},
    {0x8F, 'A', Accent::Ring},       {0x90, 'E', Accent::Acute},    {0x93, 'o', Accent::Circumflex},
    {0x94, 'o', Accent::Dieresis},   {0x95, 'o', Accent::Grave},    {0x96, 'u', Accent::Circumflex},
    {0x97, 'u', Accent::Grave},      {0x98, 'y', Accent::Dieresis}, {0x99, 'O', Accent::Dieresis},
    {0x9A, 'U', Accent::Dieresis},   {0xA0, 'a', Accent::Acute},    {0xA1, 'i', Accent::Acute},
    {0xA2, 'o', Accent::Acute},      {0xA3, 'u', Accent::Acute},    {0xA4, 'n', Accent::Tilde},
    {0xA5, 'N', Accent::Tilde},
};

inline bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// The small i without its dot, which an accent replaces: the strokes that lie wholly above the
// small letters' top go.
inline Strokes dotless(const Strokes& strokes) {
    Strokes out;
    for (const Stroke& s : strokes)
        if (inkOf({s}).bottom > kSmallTop) out.push_back(s);
    return out;
}

inline HersheyGlyph accented(const HersheyGlyph& base, char baseCode, Accent accent) {
    HersheyGlyph g = base;
    if (baseCode == 'i') g.strokes = dotless(g.strokes);
    const InkBox ink = inkOf(g.strokes);
    // The middle of the letter's ink, rounded toward its reference line.
    const int middle = (ink.left + ink.right) / 2;
    const bool capital = isCapital(baseCode);
    const int foot = accent == Accent::Cedilla ? ink.bottom
                     : capital                 ? ink.top - kCapitalAccentGap
                                               : kSmallAccentFoot;
    append(g.strokes,
           moved(accentStrokes(accent, capital ? kCapitalAccentHeight : kSmallAccentHeight), middle,
                 foot));
    return g;
}

// The sharp s: a long stem that arches over into two bowls on the right, as the letter is set in
// the Roman fonts, with the weight of the font's own strokes.
inline const Strokes kSharpS = {
    {{-6, 9},
     {-6, -6},
     {-5, -9},
     {-3, -11},
     {0, -12},
     {2, -12},
     {4, -11},
     {5, -9},
     {5, -7},
     {4, -5},
     {1, -3}},
    {{-5, 9}, {-5, -7}, {-4, -10}, {-2, -11}, {0, -12}},
    {{-8, 9}, {-4, 9}},
    {{1, -3}, {4, -2}, {6, 0}, {7, 3}, {6, 6}, {4, 8}, {2, 9}, {0, 9}},
    {{2, -3}, {5, -1}, {6, 3}, {5, 6}, {3, 8}},
};

// The part of the capital AE that is the A's: its thin leg from the E's top corner down to a
// foot, with the foot's serifs, and the bar across to the E's stem.
inline const Strokes kCapitalAeLeg = {
    {{2, -12}, {-7, 8}}, {{-9, 9}, {-4, 9}}, {{-7, 8}, {-8, 9}},
    {{-7, 8}, {-5, 9}},  {{-5, 3}, {2, 3}},
};

// The hooked f: a stem that curves from a hook above the small letters down into a tail below
// the baseline, with a bar at the small letters' top.
inline const Strokes kHookedF = {
    {{7, -11},
     {6, -12},
     {4, -12},
     {2, -11},
     {1, -9},
     {-1, 12},
     {-2, 15},
     {-4, 16},
     {-6, 16},
     {-7, 15}},
    {{2, -10}, {0, 12}, {-2, 15}},
    {{-4, -5}, {5, -5}},
};

}  // namespace latin_detail

struct ComposedGlyph {
    int byte;
    HersheyGlyph glyph;
};

// The glyphs for bytes 128 and up, made from ascii: the font's glyphs for codes 32..126 in order.
// Throws std::runtime_error when a glyph that a letter is made from has no strokes.
inline std::vector<ComposedGlyph> composeLatinLetters(const std::vector<HersheyGlyph>& ascii) {
    using namespace latin_detail;
    auto glyphOf = [&](char c) -> const HersheyGlyph& {
        const size_t at = static_cast<size_t>(c - 32);
        if (at >= ascii.size() || ascii[at].strokes.empty())
            throw std::runtime_error(std::string("the stroked font has no glyph for '") + c +
                                     "', which letters of code page 437 are built from");
        return ascii[at];
    };
    std::vector<ComposedGlyph> out;
    for (const AccentedLetter& l : kAccentedLetters)
        out.push_back({l.byte, accented(glyphOf(l.base), l.base, l.accent)});

    // The small ligature: the e's bowl set against the a's stem.
    const HersheyGlyph& a = glyphOf('a');
    const HersheyGlyph& e = glyphOf('e');
    HersheyGlyph smallAe = a;
    const int eShift = inkOf(a.strokes).right - 5 - inkOf(e.strokes).left;
    append(smallAe.strokes, moved(e.strokes, eShift, 0));
    smallAe.right = e.right + eShift;
    out.push_back({0x91, smallAe});
    // The capital: the A's thin leg and its bar run into the stem of an E.
    const int stemShift = 8;
    HersheyGlyph capitalAe = glyphOf('E');
    capitalAe.strokes = moved(capitalAe.strokes, stemShift, 0);
    append(capitalAe.strokes, kCapitalAeLeg);
    capitalAe.left = -11;
    capitalAe.right += stemShift;
    out.push_back({0x92, capitalAe});
    // The ordinals: a small a and o over a bar, raised to the cap line.
    auto ordinal = [&](char letter) {
        HersheyGlyph g;
        g.strokes = halved(glyphOf(letter).strokes, kCapLine);
        const InkBox ink = inkOf(g.strokes);
        g.strokes = moved(g.strokes, -(ink.left + ink.right) / 2, kCapLine - ink.top);
        g.strokes.push_back({{-4, -3}, {4, -3}});
        g.left = -7;
        g.right = 7;
        return g;
    };
    out.push_back({0xA6, ordinal('a')});
    out.push_back({0xA7, ordinal('o')});
    out.push_back({0xA8, turned(glyphOf('?'))});
    out.push_back({0xAD, turned(glyphOf('!'))});
    // The micro sign is a u whose first stem runs on down to the descenders.
    HersheyGlyph micro = glyphOf('u');
    const int stem = inkOf(micro.strokes).left + 3;
    micro.strokes.push_back({{stem, 0}, {stem, 16}});
    micro.strokes.push_back({{stem + 1, 0}, {stem + 1, 15}});
    out.push_back({0xE6, micro});
    HersheyGlyph sharpS;
    sharpS.strokes = kSharpS;
    sharpS.left = -10;
    sharpS.right = 10;
    out.push_back({0xE1, sharpS});
    HersheyGlyph hookedF;
    hookedF.strokes = kHookedF;
    hookedF.left = -9;
    hookedF.right = 9;
    out.push_back({0x9F, hookedF});
    return out;
}

}  // namespace morvex::fontgen
