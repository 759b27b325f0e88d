// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/palette.h"
#include "platform/screen_services.h"

namespace morvex {
namespace {

using H = HorizontalJustify;
using V = VerticalJustify;

struct Ink {
    Rect box;
    int pixels = 0;
};

struct TextDrawing : ::testing::Test {
    HeadlessHost host;
    ScreenServices screen{host};

    void SetUp() override {
        screen.openGraphics();
        screen.setDrawColour(kWhite);
    }

    // The bounding box and number of the non-black pixels of the active page.
    Ink ink() const {
        Ink result;
        result.box = {ScreenServices::kWidth, ScreenServices::kHeight, -1, -1};
        const uint8_t* page = screen.page(screen.activePage());
        for (int y = 0; y < ScreenServices::kHeight; ++y)
            for (int x = 0; x < ScreenServices::kWidth; ++x) {
                if (page[y * ScreenServices::kWidth + x] == 0) continue;
                ++result.pixels;
                result.box.x1 = std::min(result.box.x1, x);
                result.box.y1 = std::min(result.box.y1, y);
                result.box.x2 = std::max(result.box.x2, x);
                result.box.y2 = std::max(result.box.y2, y);
            }
        return result;
    }

    Ink draw(Font font, int size, H h, V v, int x, int y, const std::string& text) {
        drawOnly(font, size, h, v, x, y, text);
        return ink();
    }
    void drawOnly(Font font, int size, H h, V v, int x, int y, const std::string& text) {
        screen.clearPage();
        screen.setTextStyle(font, size);
        screen.setTextJustify(h, v);
        screen.drawText(x, y, text);
    }

    // A line of the high-score table: the stroked font at five sevenths, left and centred.
    void tableRow(int x, int y, const std::string& text) {
        screen.setTextStyle(Font::Triplex, 4);
        screen.setUserCharSize(5, 7, 5, 7);
        screen.setTextJustify(H::Left, V::Centre);
        screen.drawText(x, y, text);
    }

    int pixelsOfColour(int colour) const {
        int n = 0;
        for (int y = 0; y < ScreenServices::kHeight; ++y)
            for (int x = 0; x < ScreenServices::kWidth; ++x) n += screen.readPixel(x, y) == colour;
        return n;
    }

    // The 8x8 dots that byte c draws at size 1, one row of the result per row of the glyph.
    std::array<uint8_t, 8> glyphRows(unsigned char c) {
        drawOnly(Font::Default, 1, H::Left, V::Top, 8, 8, std::string(1, static_cast<char>(c)));
        std::array<uint8_t, 8> rows{};
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                if (screen.readPixel(8 + col, 8 + r)) rows[r] |= static_cast<uint8_t>(0x80 >> col);
        return rows;
    }
};

struct BoxCase {
    H h;
    V v;
    int size;
    Rect box;
};

// Three full blocks (byte 219) at (100, 50) fill their text box exactly.
TEST_F(TextDrawing, BitmapTextFillsItsJustifiedBox) {
    const BoxCase cases[] = {
        {H::Left, V::Centre, 1, {100, 46, 123, 53}},  {H::Left, V::Top, 1, {100, 50, 123, 57}},
        {H::Centre, V::Centre, 1, {88, 46, 111, 53}}, {H::Centre, V::Top, 1, {88, 50, 111, 57}},
        {H::Right, V::Bottom, 1, {77, 43, 100, 50}},  {H::Right, V::Centre, 1, {77, 46, 100, 53}},
        {H::Left, V::Centre, 2, {100, 42, 147, 57}},  {H::Left, V::Top, 2, {100, 50, 147, 65}},
        {H::Centre, V::Centre, 2, {76, 42, 123, 57}}, {H::Centre, V::Top, 2, {76, 50, 123, 65}},
        {H::Right, V::Bottom, 2, {53, 35, 100, 50}},  {H::Right, V::Centre, 2, {53, 42, 100, 57}},
    };
    for (const BoxCase& c : cases) {
        const Ink got = draw(Font::Default, c.size, c.h, c.v, 100, 50, "\xDB\xDB\xDB");
        SCOPED_TRACE(testing::Message()
                     << "h " << int(c.h) << " v " << int(c.v) << " size " << c.size);
        EXPECT_EQ(got.box.x1, c.box.x1);
        EXPECT_EQ(got.box.y1, c.box.y1);
        EXPECT_EQ(got.box.x2, c.box.x2);
        EXPECT_EQ(got.box.y2, c.box.y2);
        EXPECT_EQ(got.pixels, 24 * 8 * c.size * c.size);
        EXPECT_EQ(screen.textWidth("\xDB\xDB\xDB"), 24 * c.size);
        EXPECT_EQ(screen.textHeight(), 8 * c.size);
    }
}

TEST_F(TextDrawing, BitmapGlyphsAreTheVgaShapesWithDotsOfTheTextSize) {
    const std::array<uint8_t, 8> capitalA = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
    EXPECT_EQ(glyphRows('A'), capitalA);

    // Size 2 on a red page: every dot of the A becomes a 2x2 square in the draw colour, and
    // every other pixel keeps its red.
    screen.setFillColour(kRed);
    screen.fillBar(0, 0, 639, 349);
    screen.setDrawColour(kYellow);
    screen.setTextStyle(Font::Default, 2);
    screen.setTextJustify(H::Left, V::Top);
    screen.drawText(300, 200, "A");
    for (int y = 190; y < 226; ++y)
        for (int x = 290; x < 326; ++x) {
            const int row = (y - 200) / 2, col = (x - 300) / 2;
            const bool dot =
                y >= 200 && x >= 300 && row < 8 && col < 8 && (capitalA[row] & (0x80 >> col));
            ASSERT_EQ(screen.readPixel(x, y), dot ? kYellow : kRed) << x << "," << y;
        }
}

TEST_F(TextDrawing, BitmapFontIsLaidOutInCodePage437Order) {
    using Rows = std::array<uint8_t, 8>;
    const std::pair<int, Rows> cases[] = {
        {0, {}},
        {32, {}},
        {255, {}},
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
        {220, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},              // lower half
        {221, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half
        {222, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},              // upper half
        {1, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},    // white smiling face
        {179, {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},  // light vertical
        {186, {0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},  // double vertical
    };
    for (const auto& [byte, rows] : cases) EXPECT_EQ(glyphRows(byte), rows) << byte;
}

// Bytes that a PC shows as different symbols never share a glyph (fonts that stand in one
// symbol for another, double box lines for single ones or arrows for triangles, would).
TEST_F(TextDrawing, EveryByteButTheBlankOnesHasAGlyphOfItsOwn) {
    std::map<std::array<uint8_t, 8>, int> owner;
    for (int c = 0; c < 256; ++c) {
        const std::array<uint8_t, 8> rows = glyphRows(static_cast<unsigned char>(c));
        const bool blank = rows == std::array<uint8_t, 8>{};
        EXPECT_EQ(blank, c == 0 || c == 32 || c == 255) << c;
        if (blank) continue;
        const auto [it, fresh] = owner.emplace(rows, c);
        EXPECT_TRUE(fresh) << c << " draws the glyph of " << it->second;
    }
}

TEST_F(TextDrawing, BitmapTextIsClippedAtEveryEdge) {
    const std::pair<std::array<int, 2>, Rect> cases[] = {
        {{-4, 100}, {0, 100, 3, 107}}, {{636, 100}, {636, 100, 639, 107}},
        {{100, -5}, {100, 0, 107, 2}}, {{100, 347}, {100, 347, 107, 349}},
        {{-3, -6}, {0, 0, 4, 1}},      {{637, 345}, {637, 345, 639, 349}},
    };
    for (const auto& [at, box] : cases) {
        const Ink got = draw(Font::Default, 1, H::Left, V::Top, at[0], at[1], "\xDB");
        SCOPED_TRACE(testing::Message() << at[0] << "," << at[1]);
        EXPECT_EQ(got.box.x1, box.x1);
        EXPECT_EQ(got.box.y1, box.y1);
        EXPECT_EQ(got.box.x2, box.x2);
        EXPECT_EQ(got.box.y2, box.y2);
        EXPECT_EQ(got.pixels, (box.x2 - box.x1 + 1) * (box.y2 - box.y1 + 1));
    }
    EXPECT_EQ(draw(Font::Default, 2, H::Left, V::Top, -1000, 1000, "\xDB\xDB").pixels, 0);
}

// Whole-pixel moves of stroked text move its pixels unchanged, so the part still on the
// screen after a move past an edge must be exactly what was there before.
TEST_F(TextDrawing, StrokedTextPastAnEdgeKeepsItsVisiblePart) {
    const std::pair<std::array<int, 2>, std::array<int, 2>> moves[] = {
        {{70, 100}, {-30, 100}},
        {{500, 100}, {600, 100}},
        {{100, 50}, {100, -10}},
        {{100, 300}, {100, 330}},
    };
    for (const auto& [from, to] : moves) {
        drawOnly(Font::Triplex, 4, H::Left, V::Top, from[0], from[1], "MgMg");
        const std::vector<uint8_t> before(screen.page(0), screen.page(0) + 640 * 350);
        const Ink moved = draw(Font::Triplex, 4, H::Left, V::Top, to[0], to[1], "MgMg");
        SCOPED_TRACE(testing::Message() << to[0] << "," << to[1]);
        ASSERT_GT(moved.pixels, 0);
        const int dx = to[0] - from[0], dy = to[1] - from[1];
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                const int ox = x - dx, oy = y - dy;
                const bool inside = ox >= 0 && ox < 640 && oy >= 0 && oy < 350;
                ASSERT_EQ(screen.readPixel(x, y), inside ? before[oy * 640 + ox] : 0)
                    << x << "," << y;
            }
    }
    EXPECT_EQ(draw(Font::Triplex, 4, H::Left, V::Top, 5000, -5000, "Morvex").pixels, 0);
}

TEST_F(TextDrawing, TriplexTitleFitsTheGameScreenTitleBox) {
    screen.setDrawColour(kLightMagenta);
    const Ink got = draw(Font::Triplex, 4, H::Left, V::Top, 487, 18, "Morvex");
    EXPECT_GE(got.box.x1, 441);
    EXPECT_LE(got.box.x2, 619);
    EXPECT_GE(got.box.y1, 11);
    EXPECT_LE(got.box.y2, 59);
    // Top justification puts the cap line on the point; the capitals stand about 24 pixels.
    EXPECT_EQ(got.box.y1, 18);
    EXPECT_NEAR(got.box.y2 - got.box.y1, 24, 1);
    EXPECT_EQ(pixelsOfColour(kLightMagenta), got.pixels);
    EXPECT_EQ(screen.textHeight(), 24);
}

struct CentreCase {
    const char* text;
    int x, y;
};

// Capitals have no descenders: their strokes fill the cap-line-to-baseline box, so centred text
// has its ink centred on the point.
TEST_F(TextDrawing, CentredTriplexTextCentresOnItsPoint) {
    const CentreCase cases[] = {
        {"MORVEX", 320, 20},    {"HIGH SCORES", 320, 20}, {"REDEFINE KEYS", 320, 20},
        {"MOVE LEFT", 160, 60}, {"SPEED DOWN", 320, 270}, {"I", 50, 300},
    };
    for (const CentreCase& c : cases) {
        const Ink got = draw(Font::Triplex, 4, H::Centre, V::Centre, c.x, c.y, c.text);
        SCOPED_TRACE(c.text);
        EXPECT_NEAR((got.box.x1 + got.box.x2) / 2.0, c.x, 2.0);
        EXPECT_NEAR((got.box.y1 + got.box.y2) / 2.0, c.y, 1.0);
    }
}

TEST_F(TextDrawing, TriplexRightAndBottomJustifyByAdvanceAndBaseline) {
    // Right: the advance ends on the point, so the ink ends just left of it (the side bearing).
    Ink got = draw(Font::Triplex, 4, H::Right, V::Centre, 500, 100, "1234567890");
    EXPECT_LE(got.box.x2, 500);
    EXPECT_GE(got.box.x2, 496);
    EXPECT_LE(got.box.x2 - got.box.x1 + 1, screen.textWidth("1234567890"));
    // Bottom: the baseline is on the point; only descenders go below it.
    got = draw(Font::Triplex, 4, H::Left, V::Bottom, 100, 200, "HEX");
    EXPECT_EQ(got.box.y2, 200);
    EXPECT_EQ(got.box.y1, 200 - 24);
    got = draw(Font::Triplex, 4, H::Left, V::Bottom, 100, 200, "gypq");
    EXPECT_GT(got.box.y2, 200);
}

// The stroked labels of the screens stay clear of the boxes and drawings around them.
TEST_F(TextDrawing, TriplexLabelsStayInsideTheirScreensLayout) {
    struct Layout {
        const char* text;
        int x, y;
        Rect room;  // where the ink must stay
    };
    const Layout layouts[] = {
        // The title screen's title, between the spinners of radius 15 at x 240 and 400.
        {"Morvex", 320, 20, {256, 0, 384, 39}},
        // The key-bindings labels, above their key boxes and apart from each other.
        {"Move left", 160, 60, {0, 40, 319, 81}},
        {"Move right", 480, 60, {320, 40, 639, 81}},
        {"Rotate", 320, 130, {0, 111, 639, 151}},
        {"Drop piece", 320, 200, {0, 181, 639, 221}},
        {"Speed down", 320, 270, {0, 251, 639, 291}},
        {"Redefine keys", 320, 20, {0, 0, 639, 59}},
        {"High Scores", 320, 20, {0, 0, 639, 59}},
    };
    for (const Layout& l : layouts) {
        const Ink got = draw(Font::Triplex, 4, H::Centre, V::Centre, l.x, l.y, l.text);
        SCOPED_TRACE(l.text);
        EXPECT_GE(got.box.x1, l.room.x1);
        EXPECT_LE(got.box.x2, l.room.x2);
        EXPECT_GE(got.box.y1, l.room.y1);
        EXPECT_LE(got.box.y2, l.room.y2);
    }
}

// The high-score table's face: five sevenths of the natural size across and down, every glyph
// at its own width; the next style is the natural size again.
TEST_F(TextDrawing, UserCharSizeScalesTheNaturalFaceBothWaysUntilTheNextStyle) {
    const std::string texts[] = {"ORVEX", "mmmmmmmmmm", "WWWW", "[Jgjpqy|]", "High Scores"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        screen.setTextStyle(Font::Triplex, 4);
        const int naturalWidth = screen.textWidth(text);
        const Ink natural = draw(Font::Triplex, 4, H::Left, V::Centre, 70, 98, text);
        screen.clearPage();
        tableRow(70, 98, text);
        const Ink scaled = ink();
        EXPECT_NEAR(screen.textWidth(text), naturalWidth * 5.0 / 7.0, 0.5);
        EXPECT_NEAR(scaled.box.x2 - scaled.box.x1, (natural.box.x2 - natural.box.x1) * 5.0 / 7.0,
                    1.0);
        EXPECT_NEAR(scaled.box.y2 - scaled.box.y1, (natural.box.y2 - natural.box.y1) * 5.0 / 7.0,
                    1.0);
    }
    // The capitals, 24 pixels tall at the natural size, stand 17, their middle on the point.
    EXPECT_EQ(screen.textHeight(), 17);
    screen.setTextStyle(Font::Triplex, 4);
    EXPECT_EQ(screen.textHeight(), 24);
    EXPECT_EQ(screen.textWidth("mmmmmmmmmm"), 272);
}

struct AccentCase {
    unsigned char byte;
    char base;
    bool below;  // the cedilla hangs under the letter; every other accent stands over it
};

// At the natural size, so that every unit shows: each accented letter of code page 437 draws its
// base letter's pixels (the small i without its dot) and the accent's in a band of its own over
// the letter (under it for the cedilla), in the middle of the letter, and advances as far.
TEST_F(TextDrawing, AccentedLettersAreTheirBaseLetterWithTheAccentStrokedOverIt) {
    const AccentCase cases[] = {
        {0x80, 'C', true},  {0x81, 'u', false}, {0x82, 'e', false}, {0x83, 'a', false},
        {0x84, 'a', false}, {0x85, 'a', false}, {0x86, 'a', false}, {0x87, 'c', true},
        {0x88, 'e', false}, {0x89, 'e', false}, {0x8A, 'e', false}, {0x8B, 'i', false},
        {0x8C, 'i', false}, {0x8D, 'i', false}, {0x8E, 'A', false}, {0x8F, 'A', false},
        {0x90, 'E', false}, {0x93, 'o', false}, {0x94, 'o', false}, {0x95, 'o', false},
        {0x96, 'u', false}, {0x97, 'u', false}, {0x98, 'y', false}, {0x99, 'O', false},
        {0x9A, 'U', false}, {0xA0, 'a', false}, {0xA1, 'i', false}, {0xA2, 'o', false},
        {0xA3, 'u', false}, {0xA4, 'n', false}, {0xA5, 'N', false},
    };
    // The top of the small letters, as the n shows it.
    const int smallTop = draw(Font::Triplex, 4, H::Left, V::Top, 100, 100, "n").box.y1;
    for (const AccentCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << int{c.byte} << " on " << c.base);
        const Ink baseInk = draw(Font::Triplex, 4, H::Left, V::Top, 100, 100, {c.base});
        std::vector<uint8_t> base(screen.page(0), screen.page(0) + 640 * 350);
        if (c.base == 'i')  // its dot gives way to the accent
            std::fill(base.begin(), base.begin() + 640 * smallTop, 0);
        drawOnly(Font::Triplex, 4, H::Left, V::Top, 100, 100, {static_cast<char>(c.byte)});
        Rect accent{640, 350, -1, -1};
        for (int i = 0; i < 640 * 350; ++i) {
            const int x = i % 640, y = i / 640;
            if (base[i]) {
                ASSERT_NE(screen.readPixel(x, y), 0) << "base pixel gone at " << x << "," << y;
            }
            if (!screen.readPixel(x, y) || base[i]) continue;
            accent = {std::min(accent.x1, x), std::min(accent.y1, y), std::max(accent.x2, x),
                      std::max(accent.y2, y)};
        }
        ASSERT_FALSE(accent.empty()) << "no accent";
        const int letterTop = c.base == 'i' ? smallTop : baseInk.box.y1;
        if (c.below) {
            EXPECT_GT(accent.y1, 100 + 24 - 1);  // under the baseline
        } else {
            EXPECT_LT(accent.y2, letterTop - 1);  // a clear row between accent and letter
            EXPECT_GE(accent.y1, 100 - 5);        // no higher than the brackets reach
        }
        EXPECT_NEAR((accent.x1 + accent.x2) / 2.0, (baseInk.box.x1 + baseInk.box.x2) / 2.0, 2.5);
        EXPECT_EQ(screen.textWidth(std::string(1, static_cast<char>(c.byte))),
                  screen.textWidth(std::string(1, c.base)));
    }
}

// The letters a name can hold, ASCII's and those of the upper half, each draw a glyph of their
// own; the rest of the upper half (box drawing, Greek, symbols) stays blank.
TEST_F(TextDrawing, EveryLetterOfTheStrokedFontDrawsAGlyphOfItsOwn) {
    std::vector<int> letters;
    for (int c = 33; c <= 126; ++c) letters.push_back(c);
    for (int c = 0x80; c <= 0x9A; ++c) letters.push_back(c);
    for (int c : {0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xAD, 0xE1, 0xE6})
        letters.push_back(c);
    std::map<std::vector<uint8_t>, int> owner;
    for (int c = 0; c < 256; ++c) {
        drawOnly(Font::Triplex, 4, H::Left, V::Top, 100, 100, {static_cast<char>(c)});
        const bool letter = std::find(letters.begin(), letters.end(), c) != letters.end();
        const Ink got = ink();
        EXPECT_EQ(got.pixels > 0, letter) << c;
        if (!letter) continue;
        ASSERT_GE(got.box.x1, 80) << c;
        ASSERT_LT(got.box.x2, 180) << c;
        ASSERT_GE(got.box.y1, 80) << c;
        ASSERT_LT(got.box.y2, 140) << c;
        std::vector<uint8_t> picture;
        for (int y = 80; y < 140; ++y)
            picture.insert(picture.end(), screen.page(0) + y * 640 + 80,
                           screen.page(0) + y * 640 + 180);
        const auto [it, fresh] = owner.emplace(picture, c);
        EXPECT_TRUE(fresh) << c << " draws the glyph of " << it->second;
    }
}

TEST_F(TextDrawing, BytesOutsideTheStrokedRepertoireAdvanceLikeASpace) {
    drawOnly(Font::Triplex, 4, H::Left, V::Top, 100, 100, "A B");
    const std::vector<uint8_t> withSpace(screen.page(0), screen.page(0) + 640 * 350);
    const std::string odd[] = {
        "A\x01"
        "B",
        "A\x7F"
        "B",
        "A\xC8"
        "B",
        std::string("A\0B", 3)};
    for (const std::string& text : odd) {
        drawOnly(Font::Triplex, 4, H::Left, V::Top, 100, 100, text);
        EXPECT_TRUE(std::equal(withSpace.begin(), withSpace.end(), screen.page(0)))
            << int(static_cast<unsigned char>(text[1]));
        EXPECT_EQ(screen.textWidth(text), screen.textWidth("A B"));
    }
    EXPECT_EQ(draw(Font::Triplex, 4, H::Left, V::Top, 100, 100, "\x01\x1F\x7F\xFF").pixels, 0);
}

TEST_F(TextDrawing, TextDrawsOnlyOnTheActivePage) {
    screen.setActivePage(1);
    screen.setTextStyle(Font::Triplex, 4);
    screen.drawText(100, 100, "Morvex");
    screen.setTextStyle(Font::Default, 2);
    screen.drawText(100, 200, "Morvex");
    int onPage1 = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(screen.pixelOf(0, x, y), 0);
            onPage1 += screen.pixelOf(1, x, y) != 0;
        }
    EXPECT_GT(onPage1, 0);
}

}  // namespace
}  // namespace morvex
