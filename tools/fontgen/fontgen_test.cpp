// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "cp437.h"
#include "hershey_font.h"
#include "latin_letters.h"
#include "psf_font.h"

namespace morvex::fontgen {
namespace {

using Bytes = std::vector<uint8_t>;

// A version 1 font of 256 glyphs of height 8 whose glyph g has every row g, with the given
// table: for each glyph its 16-bit entries, without the closing 0xFFFF.
Bytes psf1(const std::vector<std::vector<uint16_t>>& table, uint8_t mode = 0x02) {
    Bytes b = {0x36, 0x04, mode, 8};
    for (int g = 0; g < 256; ++g) b.insert(b.end(), 8, static_cast<uint8_t>(g));
    for (int g = 0; g < 256; ++g) {
        std::vector<uint16_t> entry =
            g < static_cast<int>(table.size()) ? table[g] : std::vector<uint16_t>{};
        entry.push_back(0xFFFF);
        for (uint16_t u : entry) {
            b.push_back(static_cast<uint8_t>(u & 0xFF));
            b.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    return b;
}

void putLe32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A version 2 font of `count` glyphs of 8x8 (glyph g has every row g + 1) with raw UTF-8 table
// entries, each closed by 0xFF here.
Bytes psf2(const std::vector<std::string>& table, uint32_t flags = 1) {
    const uint32_t count = static_cast<uint32_t>(table.size());
    Bytes b = {0x72, 0xB5, 0x4A, 0x86};
    putLe32(b, 0);
    putLe32(b, 32);
    putLe32(b, flags);
    putLe32(b, count);
    putLe32(b, 8);
    putLe32(b, 8);
    putLe32(b, 8);
    for (uint32_t g = 0; g < count; ++g) b.insert(b.end(), 8, static_cast<uint8_t>(g + 1));
    for (const std::string& entry : table) {
        b.insert(b.end(), entry.begin(), entry.end());
        b.push_back(0xFF);
    }
    return b;
}

TEST(FontgenPsf, Version1TableMapsSingleCodePointsButNotSequences) {
    // Glyph 1: 'A' and U+0391; glyph 2: 'A' again (the first listing wins) and then a sequence
    // (U+0042 U+0301) that must not make glyph 2 the glyph of 'B'; glyph 3: 'B'.
    const PsfFont font = parsePsf(psf1({{}, {0x41, 0x391}, {0x41, 0xFFFE, 0x42, 0x301}, {0x42}}));
    EXPECT_EQ(font.width, 8);
    EXPECT_EQ(font.height, 8);
    ASSERT_EQ(font.glyphs.size(), 256u);
    EXPECT_EQ(font.glyphs[200], Bytes(8, 200));
    EXPECT_EQ(font.glyphOf.at(U'A'), 1);
    EXPECT_EQ(font.glyphOf.at(U'\u0391'), 1);
    EXPECT_EQ(font.glyphOf.at(U'B'), 3);
    EXPECT_EQ(font.glyphOf.count(U'\u0301'), 0u);
}

TEST(FontgenPsf, Version2TableDecodesUtf8AndSkipsSequences) {
    const PsfFont font = parsePsf(psf2({"A\xE2\x98\xBA",
                                        "\xC3\xA5\xFE"
                                        "a\xCC\x8A",
                                        "\xF0\x9F\x99\x82"}));
    ASSERT_EQ(font.glyphs.size(), 3u);
    EXPECT_EQ(font.glyphs[1], Bytes(8, 2));
    EXPECT_EQ(font.glyphOf.at(U'A'), 0);
    EXPECT_EQ(font.glyphOf.at(U'\u263A'), 0);
    EXPECT_EQ(font.glyphOf.at(U'\u00E5'), 1);
    EXPECT_EQ(font.glyphOf.count(U'a'), 0u);
    EXPECT_EQ(font.glyphOf.at(U'\U0001F642'), 2);
}

TEST(FontgenPsf, RejectsFilesItCannotUse) {
    Bytes cutGlyphs = psf1({});
    cutGlyphs.resize(4 + 100 * 8);
    Bytes cutTable = psf1({});
    cutTable.resize(cutTable.size() - 3);
    Bytes badUtf8 = psf2({"\xC3"});
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"unknown signature", {0x00, 0x01, 0x02, 0x03, 0x04}},
        {"version 1 without table", psf1({}, 0x00)},
        {"version 1 glyphs cut short", cutGlyphs},
        {"version 1 table cut short", cutTable},
        {"version 2 without table", psf2({"A"}, 0)},
        {"version 2 header cut short", Bytes{0x72, 0xB5, 0x4A, 0x86, 0, 0}},
        {"version 2 bad UTF-8", badUtf8},
    };
    for (const auto& [what, bytes] : cases)
        EXPECT_THROW(parsePsf(bytes), std::runtime_error) << what;
}

// A font that lists every byte's code point on glyph (byte), except the code points left out.
SourceFont completeFont(const std::string& name, const std::vector<char32_t>& leftOut) {
    std::vector<std::vector<uint16_t>> table(256);
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = kCp437Unicode[b];
        if (std::find(leftOut.begin(), leftOut.end(), cp) == leftOut.end())
            table[b].push_back(static_cast<uint16_t>(cp));
    }
    return {name, parsePsf(psf1(table))};
}

Glyph8x8 rowsOf(uint8_t row) {
    Glyph8x8 g;
    g.fill(row);
    return g;
}

TEST(FontgenCp437, EachByteTakesTheGlyphOfItsCodePoint) {
    SourceFont font = completeFont("first", {});
    font.font.glyphOf[U'\0'] = 7;
    const Cp437Font out = convertToCp437({font});
    // In the fixture, the glyph of byte b has every row b.
    for (int b : {1, 65, 127, 128, 176, 219, 254, 255}) EXPECT_EQ(out.glyphs[b], rowsOf(b)) << b;
    // Byte 0 is blank whatever the font lists for U+0000.
    EXPECT_EQ(out.glyphs[0], rowsOf(0));
}

TEST(FontgenCp437, MissingGlyphsComeFromTheNextFontThenTheStandIns) {
    // The first font lacks å, the right-pointing pointer (but has the black right triangle on
    // glyph 99), the reversed not sign (but has the not sign on glyph 0xC0) and infinity; the
    // second font has å on glyph 200 and an 'A' of its own on glyph 201.
    SourceFont first = completeFont("first", {U'\u00E5', U'\u25BA', U'\u2310', U'\u221E'});
    first.font.glyphOf[U'\u25B6'] = 99;
    first.font.glyphOf[U'\u00AC'] = 0xC0;
    std::vector<std::vector<uint16_t>> secondTable(256);
    secondTable[200] = {0xE5};
    secondTable[201] = {0x41};
    const SourceFont second{"second", parsePsf(psf1(secondTable))};
    const Cp437Font out = convertToCp437({first, second});

    EXPECT_EQ(out.glyphs[0x86], rowsOf(200));  // from the second font
    EXPECT_EQ(out.glyphs['A'], rowsOf('A'));   // the first font wins where both have it
    EXPECT_EQ(out.glyphs[0x10], rowsOf(99));   // through the alternative code point
    // The reversed not sign: the not sign (rows ##......) mirrored in seven columns.
    EXPECT_EQ(out.glyphs[0xA9], rowsOf(0x06));
    // Infinity is drawn by hand, and so are the Greek letters even though the font lists them.
    EXPECT_NE(out.glyphs[0xEC], rowsOf(0xEC));
    EXPECT_NE(out.glyphs[0xEC], rowsOf(0));
    EXPECT_NE(out.glyphs[0xE0], rowsOf(0xE0));
    EXPECT_EQ(out.glyphs[0xE1], rowsOf(0xE1));  // the sharp s is no Greek letter
    const std::string notes = [&] {
        std::string all;
        for (const std::string& s : out.standIns) all += s + "\n";
        return all;
    }();
    EXPECT_NE(notes.find("134 U+00E5: from second"), std::string::npos) << notes;
    EXPECT_NE(notes.find("16 U+25BA: first's glyph for U+25B6"), std::string::npos) << notes;
    EXPECT_NE(notes.find("236 U+221E: drawn by hand"), std::string::npos) << notes;
}

TEST(FontgenCp437, FailsWhenAByteHasNoGlyphOrTheFontIsNot8x8) {
    try {
        convertToCp437({completeFont("first", {U'Z'})});
        ADD_FAILURE() << "no failure without a Z";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("byte 90"), std::string::npos) << e.what();
    }
    SourceFont tall = completeFont("tall", {});
    tall.font.height = 16;
    EXPECT_THROW(convertToCp437({tall}), std::runtime_error);
    EXPECT_THROW(convertToCp437({}), std::runtime_error);
}

TEST(FontgenJhf, ReadsLimitsStrokesAndContinuedRecords) {
    // Glyph 1: a space, limits -8..8. Glyph 2: two strokes, the second record going on over a
    // line break: (0,-12)-(0,6), pen up, (-3,0)-(3,0)-(3,1).
    const std::string text =
        "    1  1JZ\n"
        " 3010  7IURFRX R\n"
        "OROSPS\n";
    const std::vector<HersheyGlyph> glyphs = parseJhf(text);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].number, 1);
    EXPECT_EQ(glyphs[0].left, -8);
    EXPECT_EQ(glyphs[0].right, 8);
    EXPECT_TRUE(glyphs[0].strokes.empty());
    EXPECT_EQ(glyphs[1].number, 3010);
    EXPECT_EQ(glyphs[1].left, -9);
    EXPECT_EQ(glyphs[1].right, 3);
    using Stroke = std::vector<std::pair<int, int>>;
    ASSERT_EQ(glyphs[1].strokes.size(), 2u);
    EXPECT_EQ(glyphs[1].strokes[0], (Stroke{{0, -12}, {0, 6}}));
    EXPECT_EQ(glyphs[1].strokes[1], (Stroke{{-3, 0}, {-3, 1}, {-2, 1}}));
}

TEST(FontgenJhf, RejectsMalformedRecords) {
    const char* cases[] = {
        "    1  3JZRF\n",  // fewer pairs than the count
        "    1  1JZRF\n",  // more pairs than the count
        "   x1  1JZ\n",    // not a number
        "    1  0\n",      // no limits
        "    1",           // header cut short
    };
    for (const char* text : cases) EXPECT_THROW(parseJhf(text), std::runtime_error) << text;
}

TEST(FontgenJhf, AnAdvanceNarrowerThanItsStrokesIsWidened) {
    struct Case {
        int left, right;
        std::vector<std::vector<std::pair<int, int>>> strokes;
        bool changed;
        int wantLeft, wantRight;
    };
    const Case cases[] = {
        {-8, -8, {{{-6, -12}, {6, 9}}}, true, -8, 8},  // the zero advance of a slip in the data
        {-10, 10, {{{-9, 0}, {9, 0}}}, false, -10, 10},
        {-7, 7, {{{-7, 0}, {7, 0}}}, false, -7, 7},  // strokes up to the limits are no slip
        {-8, 8, {}, false, -8, 8},                   // a space
    };
    for (const Case& c : cases) {
        HersheyGlyph g;
        g.left = c.left;
        g.right = c.right;
        g.strokes = c.strokes;
        EXPECT_EQ(widenToStrokes(g), c.changed) << c.left << " " << c.right;
        EXPECT_EQ(g.left, c.wantLeft);
        EXPECT_EQ(g.right, c.wantRight);
    }
}

// A stand-in for the Roman font's codes 32..126: small letters a box from the small letters' top
// to the baseline, capitals one from the cap line, the i a stem under a dot, the rest a bar.
std::vector<HersheyGlyph> boxFont() {
    std::vector<HersheyGlyph> glyphs(95);
    for (int c = 32; c <= 126; ++c) {
        HersheyGlyph& g = glyphs[c - 32];
        g.left = -8;
        g.right = 8;
        const int top = c >= 'A' && c <= 'Z' ? -12 : c >= 'a' && c <= 'z' ? -5 : 0;
        if (c != ' ') g.strokes = {{{-5, top}, {5, top}, {5, 9}, {-5, 9}, {-5, top}}};
        if (c == 'i') g.strokes = {{{0, -5}, {0, 9}}, {{-1, -12}, {1, -12}, {1, -10}}};
        if (c == '?') g.strokes = {{{-3, -12}, {3, -12}, {3, -3}}, {{0, 9}, {1, 9}}};
    }
    return glyphs;
}

struct Extent {
    int left = 1000, top = 1000, right = -1000, bottom = -1000;
};
Extent extentOf(const std::vector<std::vector<std::pair<int, int>>>& strokes) {
    Extent e;
    for (const auto& s : strokes)
        for (const auto& [x, y] : s) {
            e.left = std::min(e.left, x);
            e.right = std::max(e.right, x);
            e.top = std::min(e.top, y);
            e.bottom = std::max(e.bottom, y);
        }
    return e;
}

const HersheyGlyph& composed(const std::vector<ComposedGlyph>& glyphs, int byte) {
    for (const ComposedGlyph& c : glyphs)
        if (c.byte == byte) return c.glyph;
    throw std::runtime_error("byte " + std::to_string(byte) + " not built");
}

TEST(FontgenLatinLetters, AccentsStandClearOverTheLetterInItsMiddleAndTheCedillaUnderIt) {
    const std::vector<HersheyGlyph> font = boxFont();
    const std::vector<ComposedGlyph> letters = composeLatinLetters(font);
    const struct {
        int byte;
        char base;
        int lowest, highest;  // the accent's extent down the glyph
    } cases[] = {
        // Over a small letter: from y -8 up to -12; a dieresis's dots sit as high as the i's.
        {0x82, 'e', -8, -12},
        {0xA4, 'n', -8, -12},
        {0x81, 'u', -10, -12},
        // Over a capital: two units clear, up to -16.
        {0x8E, 'A', -14, -16},
        {0x90, 'E', -14, -16},
        {0xA5, 'N', -14, -16},
        // The cedilla: from the baseline down.
        {0x87, 'c', 15, 9},
        {0x80, 'C', 15, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        const HersheyGlyph& base = font[c.base - 32];
        const HersheyGlyph& g = composed(letters, c.byte);
        ASSERT_GT(g.strokes.size(), base.strokes.size());
        EXPECT_TRUE(std::equal(base.strokes.begin(), base.strokes.end(), g.strokes.begin()));
        const Extent accent = extentOf({g.strokes.begin() + base.strokes.size(), g.strokes.end()});
        EXPECT_EQ(accent.bottom, c.lowest);
        EXPECT_EQ(accent.top, c.highest);
        EXPECT_LE(std::abs(accent.left + accent.right), 1);  // the box letters' middle is x 0
        EXPECT_EQ(g.left, base.left);
        EXPECT_EQ(g.right, base.right);
    }
}

TEST(FontgenLatinLetters, AnAccentedIDropsItsDotAndTheInvertedMarksAreTurned) {
    const std::vector<HersheyGlyph> font = boxFont();
    const std::vector<ComposedGlyph> letters = composeLatinLetters(font);
    // i with a dieresis: the stem and the two dots, but not the i's own dot.
    const HersheyGlyph& iDieresis = composed(letters, 0x8B);
    EXPECT_EQ(iDieresis.strokes.front(), font['i' - 32].strokes.front());
    for (const auto& stroke : iDieresis.strokes) EXPECT_NE(stroke, font['i' - 32].strokes.back());
    // The inverted question mark: the bar at the foot, the hook at the baseline.
    const Extent turned = extentOf(composed(letters, 0xA8).strokes);
    EXPECT_EQ(turned.top, -12);
    EXPECT_EQ(turned.bottom, 9);
    EXPECT_EQ(composed(letters, 0xA8).strokes[1],
              (std::vector<std::pair<int, int>>{{0, -12}, {-1, -12}}));
}

TEST(FontgenLatinLetters, FailsNamingALetterTheFontLacks) {
    std::vector<HersheyGlyph> font = boxFont();
    font['u' - 32].strokes.clear();
    try {
        composeLatinLetters(font);
        ADD_FAILURE() << "no failure without a u";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'u'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(composeLatinLetters(std::vector<HersheyGlyph>(40)), std::runtime_error);
}

}  // namespace
}  // namespace morvex::fontgen
