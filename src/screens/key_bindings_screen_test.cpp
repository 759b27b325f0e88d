// SPDX-License-Identifier: GPL-2.0-or-later
// The key-bindings screen: key names, the five prompts with their highlight, refused codes,
// the key file written at the end, and the new bindings after a restart and in play.
#include "screens/key_bindings_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screens/key_names.h"
#include "tests/screen_test_support.h"

namespace morvex {
namespace {

using testing::countColour;
using testing::ReferenceScreen;
using testing::SimSession;
using testing::TempDir;

// A code is one byte without the mark of an extended key, so 72 is named UpArr even though it is
// also the character H, and 97 and 65 both give A. 96 and 123 lie just outside a to z and stay as
// they are. Code 0 is built with a length, because a plain literal would end at the NUL and give
// an empty name.
TEST(KeyNames, NameTheArrowsEnterSpaceAndEveryOtherCodeByItsCharacter) {
    const struct {
        uint8_t code;
        std::string name;
    } cases[] = {
        {13, "Enter"}, {32, "Space"}, {72, "UpArr"}, {75, "LtArr"}, {77, "RtArr"},
        {80, "DnArr"}, {97, "A"},     {122, "Z"},    {65, "A"},     {59, ";"},
        {71, "G"},     {96, "`"},     {123, "{"},    {27, "\x1b"},  {0, std::string(1, '\0')},
        {255, "\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyName(c.code), c.name) << int{c.code};
}

// Geometry written out here apart from the screen's own prompt table, so that a change there shows
// up as a failure.
struct Box {
    int left, top, right, bottom;  // the inside
    int nameX, nameY;
};
// In the order of the prompts: move left, move right, rotate, drop, speed down. Each inside is 119
// by 27 pixels (101 to 219, 83 to 109), the size of the highlight bar.
constexpr Box kBoxes[5] = {{101, 83, 219, 109, 160, 98},
                           {421, 83, 539, 109, 480, 98},
                           {261, 153, 379, 179, 320, 168},
                           {261, 223, 379, 249, 320, 238},
                           {261, 293, 379, 319, 320, 308}};

// The host is declared before the program, since members are built in that order and the program
// is constructed from the host.
struct KeyScreen : ::testing::Test {
    TempDir dir;
    HeadlessHost host;
    Program program{host, dir.path()};

    void SetUp() override {
        program.screen.openGraphics();
        // 180 by 40 pixels, more than the 119 by 27 highlight that the screen saves into this same
        // buffer.
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    }
    // Runs the screen; false when it stopped waiting for a key that never came.
    bool run(const std::vector<Keystroke>& keys) {
        // All keys are queued before the screen starts. An extended key is read as a 0 and then
        // its code, so one keystroke can answer two reads.
        for (const Keystroke& k : keys) host.scheduleKeyNow(k);
        try {
            redefineKeys(program);
        } catch (const HeadlessIdle&) {
            // The page stays as it was at the waiting prompt, which lets a test inspect a
            // half-finished pass. The key file is not yet written at this point.
            return false;
        }
        return true;
    }
    // Box b shows name in white, on black or, when highlighted, black on white.
    void expectBox(int b, const std::string& name, bool highlighted) {
        ReferenceScreen ref;
        ref.clear();
        ref.text(Font::Default, 2, HorizontalJustify::Centre, VerticalJustify::Centre,
                 kBoxes[b].nameX, kBoxes[b].nameY, name);
        // Without lit pixels a blank box would match a blank reference, and the comparison below
        // would prove nothing.
        ASSERT_GT(ref.litCount(), 0) << "the font draws no glyph pixels yet";
        const Box& box = kBoxes[b];
        int wrong = 0;
        // The highlight is a white bar put with XOR, so the expected colour is XORed with 15 too:
        // black 0 becomes 15 and white 15 becomes 0.
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
                wrong += program.screen.pixelOf(1, x, y) !=
                         ((ref.lit(x, y) ? 15 : 0) ^ (highlighted ? 15 : 0));
        EXPECT_EQ(wrong, 0) << "box " << b << " showing " << name;
        // The outline, one pixel outside the inside, in light cyan.
        EXPECT_EQ(program.screen.pixelOf(1, box.left - 1, box.top - 1), 11) << b;
        EXPECT_EQ(program.screen.pixelOf(1, box.right + 1, box.bottom + 1), 11) << b;
        EXPECT_EQ(program.screen.pixelOf(1, (box.left + box.right) / 2, box.bottom + 1), 11) << b;
    }
};

TEST_F(KeyScreen, ShowsTheDefaultsByNameAndHighlightsTheFirstPrompt) {
    EXPECT_FALSE(run({}));
    EXPECT_EQ(program.screen.visualPage(), 1);
    EXPECT_EQ(program.screen.activePage(), 1);
    const char* names[5] = {"LtArr", "RtArr", "Enter", "DnArr", "UpArr"};
    // With no key given the screen stops at its first read, so only box 0 carries the highlight.
    for (int b = 0; b < 5; ++b) expectBox(b, names[b], b == 0);
    // Around the boxes' insides the page is the title, the five labels and the outlines.
    using H = HorizontalJustify;
    using V = VerticalJustify;
    // The reference draws on its page 0, while the screen under test draws on page 1; the loop
    // below compares the two.
    ReferenceScreen ref;
    ref.clear();
    ref.colour(14).text(Font::Triplex, 4, H::Centre, V::Centre, 320, 20, "Redefine keys");
    ref.colour(11)
        .text(Font::Triplex, 4, H::Centre, V::Centre, 160, 60, "Move left")
        .text(Font::Triplex, 4, H::Centre, V::Centre, 480, 60, "Move right")
        .text(Font::Triplex, 4, H::Centre, V::Centre, 320, 130, "Rotate")
        .text(Font::Triplex, 4, H::Centre, V::Centre, 320, 200, "Drop piece")
        .text(Font::Triplex, 4, H::Centre, V::Centre, 320, 270, "Speed down");
    ref.screen.setDrawColour(11);
    for (const Box& box : kBoxes)
        ref.screen.drawRectangle(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    int wrong = 0;
    for (int y = 0; y < ScreenServices::kHeight; ++y)
        for (int x = 0; x < ScreenServices::kWidth; ++x) {
            bool inside = false;
            for (const Box& box : kBoxes)
                inside |= x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
            // Pixels inside the boxes are left out because expectBox has already checked them.
            wrong += !inside && program.screen.pixelOf(1, x, y) != ref.screen.pixelOf(0, x, y);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(countColour(program.screen, 1, 0, 300, 118, 326, 15), 0);  // the workspace is clear
}

TEST_F(KeyScreen, EachAnswerShowsItsNameAndMovesTheHighlightOn) {
    // The initialiser follows the order of the prompts, not that of the file: rotate is 32, drop
    // 59, speed down 71.
    program.keyBindings = {98, 77, 32, 59, 71};
    EXPECT_FALSE(run({Keystroke::plain('a'), Keystroke::plain('w')}));
    EXPECT_EQ(program.keyBindings.moveLeft, 97);
    expectBox(0, "A", false);
    expectBox(1, "W", false);
    // Two answers were accepted, so the third prompt is the one waiting.
    expectBox(2, "Space", true);
    expectBox(3, ";", false);
    expectBox(4, "G", false);
}

// The keys include those the screen refuses, the bindings are in prompt order, and lastKey is the
// code of the final key read, without the 0 before an extended one.
struct PromptCase {
    const char* what;
    std::vector<Keystroke> keys;
    KeyBindings bindings;
    uint8_t lastKey;
};
// GoogleTest finds this by argument type and prints the case's description instead of its raw
// bytes.
void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.what;
}

// KeyScreen already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class KeyPrompts : public KeyScreen, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(KeyPrompts, BindTheKeysGivenAndWriteTheFile) {
    const PromptCase& c = GetParam();
    // Stops here if a prompt is still waiting, since the file is written only after the fifth
    // answer.
    ASSERT_TRUE(run(c.keys)) << c.what;
    const KeyBindings& k = program.keyBindings;
    EXPECT_EQ(k.moveLeft, c.bindings.moveLeft) << c.what;
    EXPECT_EQ(k.moveRight, c.bindings.moveRight) << c.what;
    EXPECT_EQ(k.rotate, c.bindings.rotate) << c.what;
    EXPECT_EQ(k.drop, c.bindings.drop) << c.what;
    EXPECT_EQ(k.speedDown, c.bindings.speedDown) << c.what;
    // Rotate is asked third but stored last, after drop and speed down.
    const std::string file = {
        static_cast<char>(c.bindings.moveLeft), static_cast<char>(c.bindings.moveRight),
        static_cast<char>(c.bindings.drop), static_cast<char>(c.bindings.speedDown),
        static_cast<char>(c.bindings.rotate)};
    EXPECT_EQ(dir.read("defkeys.mvx"), file) << c.what;
    EXPECT_EQ(program.lastKey, c.lastKey) << c.what;
    EXPECT_EQ(program.screen.activePage(), 1);
    EXPECT_EQ(program.screen.visualPage(), 0);
    // Refused keys are consumed as well, so nothing is left over for the next reader.
    EXPECT_FALSE(program.console.keyPressed()) << c.what;
}

Keystroke ext(uint8_t scan) {
    return Keystroke::extendedKey(scan);
}
Keystroke key(char c) {
    return Keystroke::plain(static_cast<uint8_t>(c));
}
const Keystroke kEnter = Keystroke::plain(kKeyEnter);

// A code is compared with the other four bindings as they stand at that moment. In the swap case,
// 77 is refused for move left because move right holds it, k is taken, and 75 is then free for
// move right. A prompt's own present code is accepted, as the first case shows.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPrompts,
    ::testing::Values(PromptCase{"the defaults again, each its own code: file 75 77 80 72 13",
                                 {ext(75), ext(77), kEnter, ext(80), ext(72)},
                                 {75, 77, 13, 80, 72},
                                 72},
                      PromptCase{"the Right arrow refused for move left while move right holds it",
                                 {ext(77), key('x'), ext(77), kEnter, ext(80), ext(72)},
                                 {'x', 77, 13, 80, 72},
                                 72},
                      PromptCase{"a binds 97, and H is the Up arrow's code, refused for move left",
                                 {key('H'), key('a'), key('b'), key('c'), key('d'), key('e')},
                                 {97, 98, 99, 100, 101},
                                 'e'},
                      PromptCase{"rotate on Space: the fifth byte is 32",
                                 {ext(75), ext(77), key(' '), ext(80), ext(72)},
                                 {75, 77, 32, 80, 72},
                                 72},
                      PromptCase{
                          "a code changed in this pass counts with its new value",
                          {key('q'), key('q'), ext(75), key('q'), key('r'), ext(80), ext(72)},
                          {'q', 75, 'r', 80, 72},
                          72},
                      PromptCase{"two bindings cannot swap in one pass",
                                 {ext(77), key('k'), ext(75), kEnter, ext(80), ext(72)},
                                 {'k', 75, 13, 80, 72},
                                 72},
                      PromptCase{"Esc, Ctrl-S and F1 are keys like any other",
                                 {key('\x1b'), key('\x13'), ext(59), ext(80), ext(72)},
                                 {27, 19, 59, 80, 72},
                                 72}));

// F10 in the whole program, then a fresh start in the same directory.
TEST(KeyBindingsInTheProgram, NewBindingsHoldAfterARestart) {
    TempDir dir;
    {
        SimSession sim(dir);
        sim.key("F10");
        sim.frames(2);
        sim.key("j l Space k i");
        sim.frames(2);
        EXPECT_EQ(sim.screen().visualPage(), 0);
        // Typed as left, right, rotate, drop, speed down, but the file puts the rotate key, here a
        // space, last.
        EXPECT_EQ(dir.read("defkeys.mvx"), "jlki ");
    }
    // The first session has ended with its block, so these bindings can only come from the
    // directory.
    SimSession again(dir);
    const KeyBindings& k = again.program().keyBindings;
    EXPECT_EQ(k.moveLeft, 'j');
    EXPECT_EQ(k.moveRight, 'l');
    EXPECT_EQ(k.rotate, ' ');
    EXPECT_EQ(k.drop, 'k');
    EXPECT_EQ(k.speedDown, 'i');
}

// The next game answers to the new keys and no longer to the old ones.
TEST(KeyBindingsInTheProgram, NewBindingsAreInForceInTheNextGame) {
    TempDir dir;
    SimSession sim(dir);
    sim.key("F10");
    sim.frames(2);
    sim.key("j l Space k i");
    sim.frames(2);
    sim.key("Enter");
    sim.waitMs(20);
    Program& program = sim.program();
    const int16_t startX = program.fallingPiece.originX;
    const int16_t cell = program.cellGeometry.cellWidth;
    // With a cell width of 0 the position checks below would hold even if the piece did not move.
    ASSERT_GT(cell, 0);
    sim.key("Left");  // no longer bound
    sim.waitMs(20);
    EXPECT_EQ(program.fallingPiece.originX, startX);
    sim.key("j");
    sim.waitMs(20);
    EXPECT_EQ(program.fallingPiece.originX, startX - cell);
    sim.key("l l");
    sim.waitMs(20);
    // From one cell left of the start, two moves right end one cell right of it.
    EXPECT_EQ(program.fallingPiece.originX, startX + cell);
}

}  // namespace
}  // namespace morvex
