#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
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
        for (int y = 0; y < ScreenServices::kHeight; ++y)
            for (int x = 0; x < ScreenServices::kWidth; ++x) {
                if (screen.readPixel(x, y) == 0) continue;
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

TEST_F(TextDrawing, UserCharSizeScalesTheStrokedFontUntilTheNextStyle) {
    const std::string name = "*** Morvex ***";
    screen.setTextStyle(Font::Triplex, 4);
    const int naturalWidth = screen.textWidth(name);
    const Ink natural = draw(Font::Triplex, 4, H::Left, V::Centre, 70, 98, "MORVEX");

    screen.clearPage();
    screen.setTextStyle(Font::Triplex, 4);
    screen.setUserCharSize(5, 7, 5, 7);
    EXPECT_NEAR(screen.textWidth(name), naturalWidth * 5.0 / 7.0, 1.0);
    EXPECT_EQ(screen.textHeight(), 17);
    screen.setTextJustify(H::Left, V::Centre);
    screen.drawText(70, 98, "MORVEX");
    const Ink scaled = ink();
    const double naturalInkWidth = natural.box.x2 - natural.box.x1;
    EXPECT_NEAR((scaled.box.x2 - scaled.box.x1) / naturalInkWidth, 5.0 / 7.0, 0.03);
    EXPECT_NEAR((scaled.box.y2 - scaled.box.y1) / 24.0, 5.0 / 7.0, 0.05);
    // The high-score rows: a name centred on y = 24p + 50 stays inside the field that name entry
    // clears, 24p + 40 to 24p + 65 (descenders included).
    screen.clearPage();
    screen.drawText(70, 98, "Jury gq_");
    const Ink row = ink();
    EXPECT_GE(row.box.y1, 88);
    EXPECT_LE(row.box.y2, 113);

    screen.setTextStyle(Font::Triplex, 4);
    EXPECT_EQ(screen.textWidth(name), naturalWidth);
}

// Name entry clears x 70 to 360 before it redraws a name: 23 typed letters and the cursor must
// stay inside, or Backspace would leave pieces of old letters behind.
TEST_F(TextDrawing, A23LetterNameAndItsCursorFitTheNameField) {
    for (const char* name :
         {"ABCDEFGHIJKLMNOPQRSTUVW_", "abcdefghijklmnopqrstuvw_", "Pqrstuvwxyz ABCDEFGHIJK_"}) {
        screen.clearPage();
        screen.setTextStyle(Font::Triplex, 4);
        screen.setUserCharSize(5, 7, 5, 7);
        screen.setTextJustify(H::Left, V::Centre);
        screen.drawText(70, 98, name);
        const Ink got = ink();
        EXPECT_GE(got.box.x1, 70) << name;
        EXPECT_LE(got.box.x2, 360) << name;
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
