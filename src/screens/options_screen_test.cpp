// SPDX-License-Identifier: GPL-2.0-or-later
// The options screen run inside the whole program: the highlight's pixels, Space on every row,
// the pointer, the keys that act and those that do not, the ways out and back, the spinners.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/screen_test_support.h"

namespace morvex {
namespace {

using testing::countColour;
using testing::ReferenceScreen;
using testing::SimSession;
using testing::TempDir;

// Top-left corner of a highlight, in pixels of page 0.
struct Origin {
    int x = 0;
    int y = 0;
};

// Where the highlight lies for the default values, rows 1..8.
constexpr std::array<Origin, 9> kDefaultOrigins = {{{0, 0},
                                                    {247, 89},
                                                    {247, 114},
                                                    {247, 139},
                                                    {247, 179},
                                                    {247, 204},
                                                    {311, 229},
                                                    {247, 254},
                                                    {247, 279}}};

struct ValueLine {
    int y;
    const char* text;
};
// Written out again instead of taken from optionValueTexts(), so that a change to the program's
// table shows up as a mismatch.
constexpr ValueLine kValueLines[] = {
    {95, "  Yes      No  "},
    {120, "Regular  Small   Large    Wide   Skinny"},
    {145, "   0       1       2       3       4"},
    {160, "   5       6       7       8       9"},
    {185, "   0      1/5     1/3     1/2     2/3"},
    {210, "Regular Xtended Insane!   All"},
    {235, "  Slow  Regular  Quick"},
    {260, "  Off     Easy    Hard   Spread SprWide"},
    {285, "  Off     Some    Many"},
};

// The colour of each of the highlight's 19 rows.
int highlightRowColour(int row) {
    // Top to bottom: two rows of 8, two of 7, eleven of 15, two of 7, two of 8.
    if (row <= 1 || row >= 17) return 8;
    if (row <= 3 || row >= 15) return 7;
    return 15;
}

// Compares the value column of page 0 with white value texts and a highlight XOR-ed over each
// row's value at the given origins.
void expectValueArea(const ScreenServices& screen, const std::array<Origin, 9>& origins) {
    ReferenceScreen ref;
    ref.clear();
    for (const ValueLine& line : kValueLines)
        ref.text(Font::Default, 1, HorizontalJustify::Left, VerticalJustify::Top, 250, line.y,
                 line.text);
    int mismatches = 0;
    std::string first;
    // The area reaches past every possible highlight: boxes start between x 247 and 503 and
    // between y 89 and 279, and extend 60 and 18 pixels further. A box drawn slightly off its
    // place is therefore caught as well.
    for (int y = 84; y <= 300; ++y) {
        for (int x = 240; x <= 575; ++x) {
            // White text is 15 and the background 0. Under the middle of a highlight, text becomes
            // 15 ^ 15 = 0 and background 0 ^ 15 = 15.
            int expected = ref.lit(x, y) ? 15 : 0;
            // Starts at 1 because origins[0] is a filler, like entry 0 of the program's own rows.
            for (int row = 1; row <= 8; ++row) {
                const Origin o = origins[row];
                if (x >= o.x && x < o.x + 61 && y >= o.y && y < o.y + 19)
                    expected ^= highlightRowColour(y - o.y);
            }
            // The increment runs for each wrong pixel, but the message is built for the first
            // alone, which keeps a failure down to one readable line.
            if (screen.pixelOf(0, x, y) != expected && mismatches++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                        std::to_string(screen.pixelOf(0, x, y)) + ", expected " +
                        std::to_string(expected);
        }
    }
    EXPECT_EQ(mismatches, 0) << "first: " << first;
}

// Joins n copies with single spaces: "Down" twice gives "Down Down", and n = 0 gives an empty
// string.
std::string repeated(const std::string& name, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + name;
    return s;
}

TEST(OptionsScreen, ShowsEveryDefaultValueHighlightedOnPage0) {
    TempDir dir;
    SimSession sim(dir);
    sim.frames(1);
    EXPECT_EQ(sim.screen().visualPage(), 0);
    EXPECT_EQ(sim.screen().activePage(), 0);
    expectValueArea(sim.screen(), kDefaultOrigins);
}

// A row, how often Space is pressed on it, and the value and highlight corner expected afterwards,
// counted from the default value.
struct SpaceCase {
    int row;
    int presses;
    int16_t GameSettings::*field;
    int16_t value;
    Origin origin;
};
void PrintTo(const SpaceCase& c, std::ostream* os) {
    *os << "row " << c.row << ", " << c.presses << " presses";
}

class OptionsSpace : public ::testing::TestWithParam<SpaceCase> {};

// The other seven rows keep their default origins, so a highlight that moves on the wrong row
// fails too.
TEST_P(OptionsSpace, CyclesTheRowAndMovesItsHighlight) {
    const SpaceCase& c = GetParam();
    TempDir dir;
    SimSession sim(dir);
    std::string keys = repeated("Down", c.row - 1);
    // The separator is left out for row 1, where no Down comes first.
    keys += (keys.empty() ? "" : " ") + repeated("Space", c.presses);
    sim.key(keys);
    // A Down takes two frames, one for its 0 and one for its scan code, and a Space takes one. The
    // last frame is to spare: row 3 with 10 presses runs 4 + 10 + 1 = 15.
    sim.frames(2 * (c.row - 1) + c.presses + 1);
    EXPECT_EQ(sim.program().gameSettings.*c.field, c.value);
    std::array<Origin, 9> origins = kDefaultOrigins;
    origins[c.row] = c.origin;
    expectValueArea(sim.screen(), origins);
}

// Every row is taken to its highest value and round to 0. Row 3 also stops at 4 and 5, on either
// side of the break between its two lines. Row 6 starts from 1, so a single press already reaches
// its last value.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, OptionsSpace,
    ::testing::Values(SpaceCase{1, 1, &GameSettings::showNext, 0, {311, 89}},
                      SpaceCase{1, 2, &GameSettings::showNext, 1, {247, 89}},
                      SpaceCase{2, 4, &GameSettings::boardShape, 4, {503, 114}},
                      SpaceCase{2, 5, &GameSettings::boardShape, 0, {247, 114}},
                      SpaceCase{3, 4, &GameSettings::startLevel, 4, {503, 139}},
                      SpaceCase{3, 5, &GameSettings::startLevel, 5, {247, 154}},
                      SpaceCase{3, 9, &GameSettings::startLevel, 9, {503, 154}},
                      SpaceCase{3, 10, &GameSettings::startLevel, 0, {247, 139}},
                      SpaceCase{4, 4, &GameSettings::startHeight, 4, {503, 179}},
                      SpaceCase{4, 5, &GameSettings::startHeight, 0, {247, 179}},
                      SpaceCase{5, 3, &GameSettings::blockSet, 3, {439, 204}},
                      SpaceCase{5, 4, &GameSettings::blockSet, 0, {247, 204}},
                      SpaceCase{6, 1, &GameSettings::effectsSpeed, 2, {375, 229}},
                      SpaceCase{6, 2, &GameSettings::effectsSpeed, 0, {247, 229}},
                      SpaceCase{7, 4, &GameSettings::amoeba, 4, {503, 254}},
                      SpaceCase{7, 5, &GameSettings::amoeba, 0, {247, 254}},
                      SpaceCase{8, 2, &GameSettings::appearingBlocks, 2, {375, 279}},
                      SpaceCase{8, 3, &GameSettings::appearingBlocks, 0, {247, 279}}));

// The key is read after the frame's delay and the tone is stopped before the next one, so the
// click and its end carry the same time on the simulated clock.
TEST(OptionsScreen, SpaceClicksForTheRestOfItsFrameEvenWithTheSoundOff) {
    TempDir dir;
    SimSession sim(dir);
    sim.program().gameSettings.soundOn = false;
    sim.key("Space");
    sim.frames(3);
    const std::vector<ToneChange>& log = sim.host().toneLog();
    std::vector<size_t> clicks;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].hz == 1000) clicks.push_back(i);
    // These two checks must abort the test, since the lines below index the log at the click and
    // at the entry after it.
    ASSERT_EQ(clicks.size(), 1u);
    ASSERT_LT(clicks[0] + 1, log.size());
    EXPECT_EQ(log[clicks[0] + 1].hz, 0);
    EXPECT_EQ(log[clicks[0] + 1].atUs, log[clicks[0]].atUs);
    // With the sound off, the log may hold nothing but the click and the stops.
    for (const ToneChange& t : log) EXPECT_TRUE(t.hz == 0 || t.hz == 1000) << t.hz;
}

// Keys to type, the number of frames they take (two for an arrow, one for a letter) and the row
// expected at the end.
struct PointerCase {
    const char* keys;
    int frames;
    int row;
};
void PrintTo(const PointerCase& c, std::ostream* os) {
    *os << c.keys;
}

class OptionsPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(OptionsPointer, MovesAndWrapsBothWays) {
    const PointerCase& c = GetParam();
    TempDir dir;
    SimSession sim(dir);
    sim.key(c.keys);
    sim.frames(c.frames + 1);
    EXPECT_EQ(sim.program().optionsScreen.selectedRow, c.row);
}

// "Up" wraps from row 1 to 8, and "Up Down" crosses the edge and returns. "H" and "P" have the
// codes of the arrows' second byte and so move the pointer in one frame; seven of "P" reach row 8
// and the eighth wraps to 1.
INSTANTIATE_TEST_SUITE_P(Keys, OptionsPointer,
                         ::testing::Values(PointerCase{"Up", 2, 8}, PointerCase{"Up Down", 4, 1},
                                           PointerCase{"Down Down", 4, 3}, PointerCase{"H H", 2, 7},
                                           PointerCase{"P P P P P P P P", 8, 1},
                                           PointerCase{"P P P P P P P", 7, 8}));

// The ">>" in colour 11 at the selected row's y, and nowhere else in the pointer column.
TEST(OptionsScreen, DrawsThePointerAtTheSelectedRowOnly) {
    // Drawn once, for row 1. The comparison below moves it to the other rows by adding the same
    // offset to each case's y.
    ReferenceScreen ref;
    ref.clear();
    ref.text(Font::Default, 1, HorizontalJustify::Left, VerticalJustify::Top, 20, 95, ">>");
    // Without lit pixels the loop below would compare nothing and the counts would agree at 0, so
    // the test would pass on an empty screen.
    ASSERT_GT(ref.litCount(), 0) << "the font draws no glyph pixels yet";
    const struct {
        const char* keys;
        int frames;
        int y;
    } cases[] = {{"Space", 1, 95}, {"Up", 2, 285}, {"Up Down", 4, 95}, {"P P P", 3, 185}};
    // A new session per case, so that each starts with the pointer on row 1.
    for (const auto& c : cases) {
        TempDir dir;
        SimSession sim(dir);
        sim.key(c.keys);
        sim.frames(c.frames + 1);
        const ScreenServices& screen = sim.screen();
        int lit = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 20; x <= 40; ++x) {
                if (!ref.lit(x, 95 + y)) continue;
                EXPECT_EQ(screen.pixelOf(0, x, c.y + y), 11) << c.keys << " at " << x;
                ++lit;
            }
        // Counts colour 11 over the same rectangle that erasePointer clears. Any number above lit
        // means that a pointer was left behind on another row.
        EXPECT_EQ(countColour(screen, 0, 20, 80, 40, 310, 11), lit) << c.keys;
    }
}

// An extended key arrives as two codes, 0 and then its scan code, and the screen reads one code a
// frame.
struct ExtendedCase {
    const char* key;
    uint8_t scanCode;
    int rowAfterSecondFrame;
};
void PrintTo(const ExtendedCase& c, std::ostream* os) {
    *os << c.key;
}

class OptionsExtendedKey : public ::testing::TestWithParam<ExtendedCase> {};

// The first frame sees the 0, which matches no case in actOnKey, so the pointer must still be on
// row 1. The second sees the scan code and moves it.
TEST_P(OptionsExtendedKey, ActsOneFrameAfterItsZero) {
    const ExtendedCase& c = GetParam();
    TempDir dir;
    SimSession sim(dir);
    sim.key(c.key);
    sim.frames(1);
    EXPECT_EQ(sim.program().lastKey, 0);
    EXPECT_EQ(sim.program().optionsScreen.selectedRow, 1);
    sim.frames(1);
    EXPECT_EQ(sim.program().lastKey, c.scanCode);
    EXPECT_EQ(sim.program().optionsScreen.selectedRow, c.rowAfterSecondFrame);
}

INSTANTIATE_TEST_SUITE_P(Arrows, OptionsExtendedKey,
                         ::testing::Values(ExtendedCase{"Down", 80, 2}, ExtendedCase{"Up", 72, 8}));

// What is on view after the key.
enum class Showing { Options, KeyBindings, HighScores };

struct LetterCase {
    const char* key;
    uint8_t lastKey;
    int row;
    Showing showing;
};
void PrintTo(const LetterCase& c, std::ostream* os) {
    *os << c.key;
}

class OptionsLetter : public ::testing::TestWithParam<LetterCase> {};

// Two frames: enough for an extended key, and a plain one has acted after the first.
TEST_P(OptionsLetter, ActsLikeTheKeyWithItsCode) {
    const LetterCase& c = GetParam();
    TempDir dir;
    SimSession sim(dir);
    sim.key(c.key);
    sim.frames(2);
    Program& program = sim.program();
    const ScreenServices& screen = sim.screen();
    EXPECT_EQ(program.lastKey, c.lastKey);
    EXPECT_EQ(program.optionsScreen.selectedRow, c.row);
    // Both other screens are shown on page 1, so the page alone cannot tell them apart. The pixel
    // of the first prompt does, and so does the score, which is set to -1 just before the
    // high-score table is opened.
    switch (c.showing) {
        case Showing::Options:
            EXPECT_EQ(screen.visualPage(), 0);
            EXPECT_EQ(program.gameState.score, 0);
            break;
        case Showing::KeyBindings:
            EXPECT_EQ(screen.visualPage(), 1);
            EXPECT_EQ(screen.pixelOf(1, 101, 83), 15);  // the first prompt's highlight
            EXPECT_EQ(program.gameState.score, 0);
            break;
        case Showing::HighScores:
            EXPECT_EQ(screen.visualPage(), 1);
            EXPECT_NE(screen.pixelOf(1, 101, 83), 15);
            EXPECT_EQ(program.gameState.score, -1);
            break;
    }
}

// 'H', 'P', 'D' and ';' have the codes 72, 80, 68 and 59, the scan codes of Up, Down, F10 and F1,
// and must act like them. The lower-case letters are 32 higher and match nothing. Esc and Home are
// read into lastKey but change neither the row nor the screen.
INSTANTIATE_TEST_SUITE_P(Keys, OptionsLetter,
                         ::testing::Values(LetterCase{"H", 'H', 8, Showing::Options},
                                           LetterCase{"P", 'P', 2, Showing::Options},
                                           LetterCase{"D", 'D', 1, Showing::KeyBindings},
                                           LetterCase{";", ';', 1, Showing::HighScores},
                                           LetterCase{"F10", 68, 1, Showing::KeyBindings},
                                           LetterCase{"F1", 59, 1, Showing::HighScores},
                                           LetterCase{"h", 'h', 1, Showing::Options},
                                           LetterCase{"p", 'p', 1, Showing::Options},
                                           LetterCase{"d", 'd', 1, Showing::Options},
                                           LetterCase{"Esc", 27, 1, Showing::Options},
                                           LetterCase{"Home", 71, 1, Showing::Options}));

TEST(OptionsScreen, F10AndBackKeepsTheValuesAndRestartsPointerAndSpinners) {
    TempDir dir;
    SimSession sim(dir);
    // "No" on row 1, level 3 on row 3, then the pointer on row 4.
    sim.key("Space Down Down Space Space Space Down");
    // The seven keys need ten frames: three arrows at two each and four Spaces at one. The
    // remaining twenty let the counter and spinners run well away from their starting values.
    sim.frames(30);
    ASSERT_EQ(sim.program().optionsScreen.selectedRow, 4);
    sim.key("F10");
    sim.frames(2);
    ASSERT_EQ(sim.screen().visualPage(), 1);
    const int16_t frameCounter = sim.program().optionsScreen.animationFrame;
    // Thirty frames, then one for F10's 0 and one for its scan code; the frame in which the screen
    // is left still counts.
    EXPECT_EQ(frameCounter, 32);
    // Rotate on Space frees Enter for speed down: the last key read is Enter, and it must not
    // start a game.
    sim.key("Left Right Space Down Enter");
    Program& program = sim.program();
    EXPECT_EQ(program.keyBindings.rotate, 32);
    EXPECT_EQ(program.keyBindings.speedDown, 13);
    // The value of kNoAction, stored over the Enter that was read last.
    EXPECT_EQ(program.lastKey, 14);
    EXPECT_EQ(program.optionsScreen.selectedRow, 1);
    // No frame of the options screen has finished since the return, as the starting phases below
    // show too. The counter stands where F10 left it because that way back does not reset it.
    EXPECT_EQ(program.optionsScreen.animationFrame, frameCounter);
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(program.optionsScreen.spinnerPhase[i], 13 - i) << i;
    EXPECT_EQ(program.gameSettings.showNext, 0);
    EXPECT_EQ(program.gameSettings.startLevel, 3);
    EXPECT_EQ(sim.screen().visualPage(), 0);
    EXPECT_EQ(sim.screen().activePage(), 0);
    std::array<Origin, 9> origins = kDefaultOrigins;
    // "No" is the second box, 247 + 64 = 311; level 3 is the fourth, 247 + 3 * 64 = 439.
    origins[1] = {311, 89};
    origins[3] = {439, 139};
    expectValueArea(sim.screen(), origins);
    sim.frames(5);
    EXPECT_EQ(program.optionsScreen.animationFrame, frameCounter + 5);
    EXPECT_EQ(sim.screen().visualPage(), 0);
    EXPECT_EQ(program.gameState.score, 0);
}

// The way back from F1 goes through the outer loop of showOptionsScreen, so here the frame counter
// starts again, unlike after F10.
TEST(OptionsScreen, F1ThenEnterComesBackToAFreshScreenAndStartsNoGame) {
    TempDir dir;
    SimSession sim(dir);
    sim.key("Down Space");
    sim.frames(10);
    sim.key("F1");
    sim.frames(2);
    ASSERT_EQ(sim.screen().visualPage(), 1);
    EXPECT_EQ(sim.program().gameState.score, -1);
    sim.key("Enter");
    sim.frames(3);
    Program& program = sim.program();
    EXPECT_EQ(sim.screen().visualPage(), 0);
    // F1's code, put back after the table was closed with Enter; no key has been read in the three
    // frames since.
    EXPECT_EQ(program.lastKey, 59);
    // Still the -1 that was set for showing the table, so no game has set up a score of its own.
    EXPECT_EQ(program.gameState.score, -1);
    EXPECT_EQ(program.optionsScreen.selectedRow, 1);
    // Counted from 0 again: just the three frames run since the return.
    EXPECT_EQ(program.optionsScreen.animationFrame, 3);
    // The setting survives the rebuild, and its highlight is drawn at the second box, x 311.
    EXPECT_EQ(program.gameSettings.boardShape, 1);
    std::array<Origin, 9> origins = kDefaultOrigins;
    origins[2] = {311, 114};
    expectValueArea(sim.screen(), origins);
}

// Point k lies at k * 18 degrees with both coordinates rounded: point 1 is 15 cos 18 = 14.27 and
// 15 sin 18 = 4.64, giving (14, 5). Point 5 is (0, 15), and point 20 closes the circle at (15, 0).
TEST(OptionsScreen, SpinnerCircleIsTwentyRoundedPointsOfRadius15) {
    // Entry 0 is a filler, since the points count from 1. The circle is read before any frame is
    // requested, so it must be filled when the screen is first set up.
    const int xs[21] = {0,   14,  12, 9,  5, 0, -5, -9, -12, -14, -15,
                        -14, -12, -9, -5, 0, 5, 9,  12, 14,  15};
    const int ys[21] = {0,  5,  9,   12,  14,  15,  14,  12, 9,  5, 0,
                        -5, -9, -12, -14, -15, -14, -12, -9, -5, 0};
    TempDir dir;
    SimSession sim(dir);
    const auto& circle = sim.program().optionsScreen.spinnerCircle;
    for (int k = 1; k <= 20; ++k) {
        EXPECT_EQ(circle[k].x, xs[k]) << k;
        EXPECT_EQ(circle[k].y, ys[k]) << k;
    }
}

// Over seventy frames spinner i moves 55 + i points, so from phases 12, 11, ..., 1 all twelve
// meet at phase 8, and seventy frames later spinner i is at i + 3.
TEST(OptionsScreen, SpinnersMeetEverySeventyFramesAndDrawHeadAndFadingTail) {
    // Six spinners on each side, 40 pixels apart, with a wider gap around the title at x 320.
    // Entry 0 is a filler.
    const int centres[13] = {0, 40, 80, 120, 160, 200, 240, 400, 440, 480, 520, 560, 600};
    TempDir dir;
    SimSession sim(dir);
    // The heads are found at the phases held in state, so the program is stopped after a frame's
    // drawing and before its phases advance.
    sim.frames(70);
    const OptionsScreenState& state = sim.program().optionsScreen;
    const ScreenServices& screen = sim.screen();
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(state.spinnerPhase[i], 8) << i;
        const int cx = centres[i];
        // The centres are at y 20, so point 8 of the circle, (-12, 9), appears at (cx - 12, 29).
        // The other offsets come from points 7, 6, 4 and 1 in the same way.
        EXPECT_EQ(screen.pixelOf(0, cx - 12, 29), 15) << i;  // point 8, the head
        EXPECT_EQ(screen.pixelOf(0, cx - 9, 32), 7) << i;    // point 7
        EXPECT_EQ(screen.pixelOf(0, cx - 5, 34), 8) << i;    // point 6
        EXPECT_EQ(screen.pixelOf(0, cx + 5, 34), 0) << i;    // point 4, erased
        EXPECT_EQ(screen.pixelOf(0, cx + 14, 25), 0) << i;   // point 1, erased
    }
    sim.frames(70);
    // Phases run from 1 to 20: from 8, spinner 1 moves 56 points to 64, which is 4, and spinner 12
    // moves 67 to 75, which is 15.
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(state.spinnerPhase[i], i + 3) << i;
}

// The counter goes up before it is compared, so 840 is still seen and 841 becomes 1. The 0 at the
// start does not come back.
TEST(OptionsScreen, FrameCounterRunsOnFrom840To1) {
    TempDir dir;
    SimSession sim(dir);
    const OptionsScreenState& state = sim.program().optionsScreen;
    EXPECT_EQ(state.animationFrame, 0);
    sim.frames(840);
    EXPECT_EQ(state.animationFrame, 840);
    sim.frames(1);
    EXPECT_EQ(state.animationFrame, 1);
    sim.frames(1);
    EXPECT_EQ(state.animationFrame, 2);
}

// Every option away from its default, then Enter: the game is set up with what was shown.
TEST(OptionsScreen, EnterStartsAGameWithEveryValueShown) {
    TempDir dir;
    SimSession sim(dir);
    // Row by row: the keyboard holds only 15 keys.
    const int presses[9] = {0, 1, 4, 9, 4, 3, 1, 4, 2};
    for (int row = 1; row <= 8; ++row) {
        sim.key((row > 1 ? "Down " : "") + repeated("Space", presses[row]));
        // Two frames for the Down and one per Space. Row 1 has no Down, which leaves it two frames
        // to spare.
        sim.frames(2 + presses[row]);
    }
    sim.key("Enter");
    sim.frames(3);
    Program& program = sim.program();
    const GameSettings& s = program.gameSettings;
    // Each field is at its highest value except showNext, whose default is 1 and which one press
    // turns to 0.
    EXPECT_EQ(s.showNext, 0);
    EXPECT_EQ(s.boardShape, 4);
    EXPECT_EQ(s.startLevel, 9);
    EXPECT_EQ(s.startHeight, 4);
    EXPECT_EQ(s.blockSet, 3);
    EXPECT_EQ(s.effectsSpeed, 2);
    EXPECT_EQ(s.amoeba, 4);
    EXPECT_EQ(s.appearingBlocks, 2);
    EXPECT_EQ(program.gameState.level, 9);
    EXPECT_EQ(program.gameState.fallDelay, 2350);
    EXPECT_EQ(program.cellGeometry.cellWidth, 10);  // Skinny
    EXPECT_EQ(program.cellGeometry.cellHeight, 14);
    EXPECT_EQ(program.statisticsTop, 1);  // All
    // The game is on view: no next-piece panel, 2/3 of the 25 rows of garbage at the bottom.
    const ScreenServices& screen = sim.screen();
    ASSERT_EQ(screen.visualPage(), 0);
    EXPECT_EQ(screen.pixelOf(0, 20, 20), 9);   // the score panel's outline
    EXPECT_NE(screen.pixelOf(0, 20, 150), 9);  // no next-piece panel
    int garbage = 0;
    // Two thirds of 25 rows is 16 whole rows, 9 to 24. One pixel is sampled per cell, at steps of
    // 10 by 14 to match the cell size above; a count over zero asks for garbage without fixing
    // which cells hold it.
    for (int row = 9; row < 25; ++row)
        for (int column = 0; column < 18; ++column)
            garbage += screen.pixelOf(0, 230 + 10 * column, 14 * row) != 0;
    EXPECT_GT(garbage, 0);
    // The four rows just above the garbage must be empty, which shows that it does not reach
    // higher than row 9.
    for (int row = 5; row < 9; ++row)
        for (int column = 0; column < 18; ++column)
            EXPECT_EQ(screen.pixelOf(0, 230 + 10 * column, 14 * row), 0) << row << "," << column;
}

}  // namespace
}  // namespace morvex
