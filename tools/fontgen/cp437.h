// SPDX-License-Identifier: GPL-2.0-or-later
// Laying out a console font in the PC's code page 437 order: the code point each byte shows,
// and the conversion of an 8x8 PSF font into 256 glyphs with the stand-ins it needed.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "psf_font.h"

namespace morvex::fontgen {

// What a PC shows for each byte, the control codes included (as their graphic symbols).
inline constexpr std::array<char32_t, 256> kCp437Unicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

using Glyph8x8 = std::array<uint8_t, 8>;

struct SourceFont {
    std::string name;
    PsfFont font;
};

struct Cp437Font {
    std::array<Glyph8x8, 256> glyphs{};
    // One line for every byte that did not get the first font's glyph of its own code point.
    std::vector<std::string> standIns;
};

namespace cp437_detail {

struct Alternative {
    int byte;
    char32_t codePoint;
};
// Code points of the same symbol that some fonts list instead of the usual one.
inline constexpr Alternative kAlternatives[] = {{0x10, 0x25B6}, {0x11, 0x25C0}};

// Glyphs drawn here in the style of the VGA fonts: seven columns wide, strokes two dots thick
// where there is room, capitals on rows 0..6, small letters on rows 2..6.
struct DrawnGlyph {
    int byte;
    const char* rows[8];
};
// The Greek letters of code page 437 (but for the German sharp s and the micro sign): the
// console fonts list them, but with the shapes of other symbols (pi as three bars, sigma as
// less-or-equal, alpha as a second sharp s, ...), so they are always drawn here.
inline constexpr DrawnGlyph kGreekLetters[] = {
    {0xE0,
     {"........", "........", ".###.##.", "##.###..", "##..##..", "##.###..", ".###.##.",
      "........"}},
    {0xE2,
     {"#######.", ".##...#.", ".##.....", ".##.....", ".##.....", ".##.....", "####....",
      "........"}},
    {0xE3,
     {"........", "........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..",
      "........"}},
    {0xE4,
     {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.",
      "........"}},
    {0xE5,
     {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....",
      "........"}},
    {0xE7,
     {"........", "........", ".######.", "#..##...", "...##...", "...##...", "...###..",
      "........"}},
    {0xE8,
     {"######..", "..##....", ".####...", "##..##..", ".####...", "..##....", "######..",
      "........"}},
    {0xE9,
     {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...",
      "........"}},
    {0xEA,
     {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.",
      "........"}},
    {0xEB,
     {"..####..", ".##.....", "..##....", ".#####..", "##..##..", "##..##..", ".####...",
      "........"}},
    {0xED,
     {"........", "......#.", ".#####..", "##..###.", "##.#.##.", "###..##.", ".#####..",
      "#......."}},
    {0xEE,
     {"........", "........", ".#####..", "##......", "####....", "##......", ".#####..",
      "........"}},
};
// Symbols that none of the console fonts has.
inline constexpr DrawnGlyph kMissingSymbols[] = {
    {0x9E,
     {"###.....", "#..#....", "#..#.#..", "###.###.", "#....#..", "#....#.#", "#.....#.",
      "........"}},
    {0xEC,
     {"........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..", "........",
      "........"}},
    {0xEF,
     {"........", "..###...", ".##.##..", "##...##.", "##...##.", "##...##.", "##...##.",
      "........"}},
    {0xF0,
     {"........", "#######.", "........", "#######.", "........", "#######.", "........",
      "........"}},
};

inline Glyph8x8 glyphFromRows(const char* const (&rows)[8]) {
    Glyph8x8 g{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (rows[r][c] == '#') g[r] |= static_cast<uint8_t>(0x80 >> c);
    return g;
}

// Mirrors a glyph within the seven columns that the VGA glyphs draw in.
inline Glyph8x8 mirrored(const Glyph8x8& g) {
    Glyph8x8 out{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 7; ++c)
            if (g[r] & (0x80 >> c)) out[r] |= static_cast<uint8_t>(0x80 >> (6 - c));
    return out;
}

inline std::string hex(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

inline bool lookup(const PsfFont& font, char32_t cp, Glyph8x8& g) {
    const auto it = font.glyphOf.find(cp);
    if (it == font.glyphOf.end()) return false;
    for (int r = 0; r < 8; ++r) g[r] = font.glyphs[it->second][r];
    return true;
}

}  // namespace cp437_detail

// Each byte takes the glyph of its code point from the first font that lists it; then come the
// alternative code points, the glyphs derived from others and the glyphs drawn here. Throws
// std::runtime_error when a font is not 8x8 or a byte is left without any glyph.
inline Cp437Font convertToCp437(const std::vector<SourceFont>& fonts) {
    using namespace cp437_detail;
    if (fonts.empty()) throw std::runtime_error("no bitmap font given");
    for (const SourceFont& f : fonts)
        if (f.font.width != 8 || f.font.height != 8)
            throw std::runtime_error(f.name + ": the bitmap font must have 8x8 glyphs, not " +
                                     std::to_string(f.font.width) + "x" +
                                     std::to_string(f.font.height));
    Cp437Font out;
    std::array<bool, 256> found{};
    auto note = [&](int byte, const std::string& how) {
        out.standIns.push_back(std::to_string(byte) + " " + hex(kCp437Unicode[byte]) + ": " + how);
    };
    // Byte 0 shows nothing on a PC, whatever a font lists for U+0000.
    found[0] = true;
    for (const DrawnGlyph& d : kGreekLetters) {
        out.glyphs[d.byte] = glyphFromRows(d.rows);
        found[d.byte] = true;
        note(d.byte, "drawn by hand");
    }
    for (size_t f = 0; f < fonts.size(); ++f)
        for (int b = 1; b < 256; ++b) {
            if (found[b] || !lookup(fonts[f].font, kCp437Unicode[b], out.glyphs[b])) continue;
            found[b] = true;
            if (f > 0) note(b, "from " + fonts[f].name);
        }
    for (const Alternative& a : kAlternatives)
        for (const SourceFont& f : fonts) {
            if (found[a.byte] || !lookup(f.font, a.codePoint, out.glyphs[a.byte])) continue;
            found[a.byte] = true;
            note(a.byte, f.name + "'s glyph for " + hex(a.codePoint));
        }
    // The reversed not sign is the not sign turned round.
    if (!found[0xA9] && found[0xAA]) {
        out.glyphs[0xA9] = mirrored(out.glyphs[0xAA]);
        found[0xA9] = true;
        note(0xA9, "U+00AC mirrored");
    }
    for (const DrawnGlyph& d : kMissingSymbols) {
        if (found[d.byte]) continue;
        out.glyphs[d.byte] = glyphFromRows(d.rows);
        found[d.byte] = true;
        note(d.byte, "drawn by hand");
    }
    for (int b = 0; b < 256; ++b)
        if (!found[b])
            throw std::runtime_error("no bitmap font has a glyph for code page 437 byte " +
                                     std::to_string(b) + " (" + hex(kCp437Unicode[b]) + ")");
    return out;
}

}  // namespace morvex::fontgen
