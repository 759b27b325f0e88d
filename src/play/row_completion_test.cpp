// SPDX-License-Identifier: GPL-2.0-or-later
// Row completion on small well fixtures: which rows go, how the stack sinks, the effects and
// their waits, the tones, the points, the lines and the levels.
#include "play/row_completion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/tone_synth.h"
#include "tests/tone_test_support.h"
#include "tests/play_test_support.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::barWithText;
using testing::countSoundingTones;
using testing::countTones;
using testing::drawWellRows;
using testing::firstWellDifference;
using testing::halfWaveStarts;
using testing::ObservingHost;
using testing::pixelsOf;
using testing::TempDir;
using testing::WellRows;

// Paints small wells as pixels, runs completeRows on them, and compares the screen, the score
// fields, the tone log and the host's clock with worked-out values. Time is simulated: waits move
// the host's clock, in microseconds, so durations are compared exactly, and a hook run at each
// wait lets a test look at the screen in mid-effect. The fixture starts with the sound off and the
// Quick effect, which has no waits, so a test that wants tones or frames must choose them. Tests
// that paint a well set the cell size first, because rows and columns become pixels through it.
constexpr int64_t kMs = 1000;
// Only the last phase of the level-up tone sounds 1515 Hz, once.
constexpr int kLevelUpMarkHz = 1515;

// Full only on boards with 18-pixel cells, where 180 / 18 gives ten columns; tests on other boards
// build their row from the column count. It stands ahead of the case tables that copy it, since
// objects in one file are initialised in order of definition.
const std::string kFullRow = "4444444444";

// Gives each test its own host, clock and program, so scores, lines and tones start afresh and
// nothing carries over from one test to the next.
class RowCompletionTest : public ::testing::Test {
  protected:
    RowCompletionTest() : program(host, dir.path()) {
        program.screen.openGraphics();
        // The measured area is the full well width, 180 pixels, by 40 lines, which is more than
        // the tallest cell used here, 25.
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
        // playTurn sets this same text style before a landing reaches completeRows, and the
        // expected texts for the score, lines and level bars are drawn at size 2 too.
        program.screen.setTextStyle(Font::Default, 2);
        program.gameSettings.soundOn = false;
        program.gameSettings.effectsSpeed = 2;
    }

    // The board's shape follows from these two sizes by whole division of the 180 by 350 pixel
    // well: 18 by 14 gives 10 columns and 25 rows, 30 by 25 gives 6 columns and 14 rows.
    void useBoard(int cellWidth, int cellHeight) {
        program.cellGeometry.cellWidth = static_cast<int16_t>(cellWidth);
        program.cellGeometry.cellHeight = static_cast<int16_t>(cellHeight);
    }

    // Page 1 receives the expected well, page 0 the fixture that completeRows works on.
    void drawFixture(const WellRows& before, const WellRows& after) {
        program.screen.setActivePage(1);
        drawWellRows(program, after);
        // Page 0 has to be selected last: it then stays the active page when the test goes on to
        // call completeRows.
        program.screen.setActivePage(0);
        drawWellRows(program, before);
    }

    // Returns the simulated time spent inside the call. An effect without waits gives exactly 0,
    // so an unexpected tone or pause shows up as a difference.
    int64_t timeOfCompleteRowsUs() {
        const int64_t start = host.nowUs();
        completeRows(program);
        return host.nowUs() - start;
    }

    // Colours found in a rectangle.
    std::vector<int> coloursIn(int x1, int y1, int x2, int y2) const {
        // One counter per colour index, 0 to 15, so element 0 is the number of black pixels. Both
        // corners of the rectangle belong to it.
        std::vector<int> found(16, 0);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) found[program.screen.pixelOf(0, x, y)] += 1;
        return found;
    }

    // The order of these members matters: program is constructed from host and dir, so both must
    // be declared before it, and they are destroyed after it.
    TempDir dir;
    ObservingHost host;
    Program program;
};

// points and lines are what the landing adds, not the final totals. In the first case rows 22 and
// 24 go: row 23 sinks to 24 and row 21 to 23, while row 19 stays, because the empty row 20 under
// it ends the stack that moves.
struct SinkCase {
    const char* name;
    WellRows before;
    WellRows after;
    int32_t points;
    int16_t lines;
};

// Rows are counted from the top of the Regular board (25 rows of 10 cells).
const SinkCase kSinkCases[] = {
    {"TwoFullRowsAroundAnIncompleteOne",
     {{19, "5........."},
      {21, "3........."},
      {22, "2222222222"},
      {23, "1111.11111"},
      {24, kFullRow}},
     {{19, "5........."}, {23, "3........."}, {24, "1111.11111"}},
     250,
     2},
    {"BottomRowUnderAnEmptyRow",
     {{22, "..77......"}, {24, kFullRow}},
     {{22, "..77......"}},
     100,
     1},
    {"ThreeRows",
     {{21, ".2.2.2.2.2"}, {22, kFullRow}, {23, "3333333333"}, {24, kFullRow}},
     {{24, ".2.2.2.2.2"}},
     500,
     3},
    {"FourRows",
     {{20, "3........."}, {21, kFullRow}, {22, kFullRow}, {23, kFullRow}, {24, kFullRow}},
     {{24, "3........."}},
     1500,
     4},
    {"FiveRowsScoreNothing",
     {{18, "..6......."},
      {19, "1.1.1.1.1."},
      {20, kFullRow},
      {21, kFullRow},
      {22, "5555555555"},
      {23, kFullRow},
      {24, kFullRow}},
     {{23, "..6......."}, {24, "1.1.1.1.1."}},
     0,
     5},
    {"TopRowHasNothingAboveIt", {{0, kFullRow}, {1, "..2......."}}, {{1, "..2......."}}, 100, 1},
    {"OnlyTheTopLeftPixelCounts",
     {{23, "4444o44444"}, {24, "4444x44444"}},
     {{24, "4444o44444"}},
     100,
     1},
    {"NothingFull", {{24, "444444444."}}, {{24, "444444444."}}, 0, 0},
};

// The int of the pair is the effectsSpeed setting. Every well is run under all three effects,
// since the effect may change the look and the timing but not the final well, the points or the
// lines.
class RowCompletionSinkTest : public RowCompletionTest,
                              public ::testing::WithParamInterface<std::tuple<SinkCase, int>> {};

TEST_P(RowCompletionSinkTest, ClearsTheFullRowsAndSinksTheRowsAboveToTheFirstGap) {
    const auto& [c, effect] = GetParam();
    program.gameSettings.effectsSpeed = static_cast<int16_t>(effect);
    useBoard(18, 14);
    // Starting from values other than zero tells adding from overwriting. With at most 5 rows
    // cleared the lines reach 8, short of the ten that would raise the level.
    program.gameState.score = 1000;
    program.gameState.lines = 3;
    drawFixture(c.before, c.after);

    completeRows(program);

    EXPECT_EQ(firstWellDifference(program.screen), "");
    EXPECT_EQ(program.gameState.score, 1000 + c.points);
    EXPECT_EQ(program.gameState.lines, 3 + c.lines);
}

// The order of the names must match the effectsSpeed values 0, 1 and 2. GoogleTest needs unique
// names made of letters, digits and underscores, such as ThreeRows_Quick.
std::string sinkCaseName(const ::testing::TestParamInfo<std::tuple<SinkCase, int>>& info) {
    const char* const effects[] = {"Slow", "Regular", "Quick"};
    return std::string(std::get<0>(info.param).name) + "_" + effects[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RowCompletionSinkTest,
                         ::testing::Combine(::testing::ValuesIn(kSinkCases),
                                            ::testing::Values(0, 1, 2)),
                         sinkCaseName);

// Points exist for one to four rows; five or more give 0, just as none does. The table has one
// entry for each value of the loop, so the two must grow together.
TEST(RowScore, ByRowsCleared) {
    const int expected[] = {0, 100, 250, 500, 1500, 0, 0, 0};
    for (int rows = 0; rows < 8; ++rows) EXPECT_EQ(rowScore(rows), expected[rows]) << rows;
}

// On the Regular board the Regular effect empties 5 cells of the left half in 18 / 2 + 1 = 10
// steps each, so 50 steps of 7 ms take 350 ms and start 50 tones, and the 900 Hz tone makes 51.
struct EffectCase {
    const char* name;
    int cellWidth;
    int cellHeight;
    int effect;
    int64_t ms;       // the waits of clearing one row
    int tonesPerRow;  // tones started with the sound on
};

// Regular: (cellWidth div 2 + 1) steps of 7 ms for each cell of the left half, Slow: 2 ms for
// every pixel line of every cell. Regular and Quick also sound 900 Hz while the row empties.
const EffectCase kEffectCases[] = {
    {"RegularBoardRegular", 18, 14, 1, 5 * 10 * 7, 5 * 10 + 1},
    {"RegularBoardSlow", 18, 14, 0, 10 * 14 * 2, 10 * 14},
    {"RegularBoardQuick", 18, 14, 2, 0, 1},
    {"WideBoardRegular", 20, 10, 1, 4 * 11 * 7, 4 * 11 + 1},
    {"SmallBoardSlow", 10, 7, 0, 18 * 7 * 2, 18 * 7},
    {"LargeBoardRegular", 30, 25, 1, 3 * 16 * 7, 3 * 16 + 1},
    {"SkinnyBoardRegular", 10, 14, 1, 9 * 6 * 7, 9 * 6 + 1},
    {"SkinnyBoardSlow", 10, 14, 0, 18 * 14 * 2, 18 * 14},
};

class RowCompletionEffectTest : public RowCompletionTest,
                                public ::testing::WithParamInterface<std::tuple<EffectCase, bool>> {
};

// The expected time is the same with the sound on and off, so the effect must keep its waits even
// when it plays nothing.
TEST_P(RowCompletionEffectTest, TakesItsWaitsWithTheSoundOnOrOff) {
    const auto& [c, soundOn] = GetParam();
    useBoard(c.cellWidth, c.cellHeight);
    program.gameSettings.effectsSpeed = static_cast<int16_t>(c.effect);
    program.gameSettings.soundOn = soundOn;
    const int columns = 180 / c.cellWidth;
    const int bottomRow = 350 / c.cellHeight - 1;
    // The single cell above the full row is a marker: it must end up at the left of the bottom
    // row, which shows that the collapse ran after the effect.
    drawWellRows(program, {{bottomRow, std::string(columns, '4')}, {bottomRow - 1, "1"}});

    EXPECT_EQ(timeOfCompleteRowsUs(), c.ms * kMs);

    EXPECT_EQ(countSoundingTones(host.toneLog()), soundOn ? c.tonesPerRow : 0);
    // The marker's colour is now in the bottom row and its old place is black, so it was moved and
    // not copied.
    EXPECT_EQ(program.screen.readPixel(230, bottomRow * c.cellHeight), 1);
    EXPECT_EQ(program.screen.readPixel(230, (bottomRow - 1) * c.cellHeight), 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, RowCompletionEffectTest,
                         ::testing::Combine(::testing::ValuesIn(kEffectCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_SoundOn" : "_SoundOff");
                         });

TEST_F(RowCompletionTest, RegularEffectTonesFallByTwentyHertzPerStepOfEachCell) {
    program.gameSettings.effectsSpeed = 1;
    program.gameSettings.soundOn = true;
    useBoard(18, 14);
    drawWellRows(program, {{24, kFullRow}});
    const int64_t start = host.nowUs();
    completeRows(program);

    const std::vector<ToneChange>& log = host.toneLog();
    // The exact size is asserted before any indexing: 5 cells of 11 entries and the last 2 make
    // 57, so a missing tone ends the test here and not with a read past the end.
    ASSERT_EQ(log.size(), 5u * 11 + 2);  // ten tones and a stop per cell, 900 Hz and its stop
    for (int cell = 0; cell < 5; ++cell) {
        // Ten steps of 7 ms make 70 ms per cell, with no pause between cells: the stop of one cell
        // and the first tone of the next share the same instant.
        const int64_t cellStart = start + cell * 70 * kMs;
        // The pitch starts again at 700 Hz for each cell and falls to 700 - 20 * 9 = 520 Hz at the
        // tenth step.
        for (int k = 0; k <= 9; ++k) {
            const ToneChange& t = log[cell * 11 + k];
            EXPECT_EQ(t.hz, 700 - 20 * k) << cell << " " << k;
            EXPECT_EQ(t.atUs, cellStart + k * 7 * kMs) << cell << " " << k;
        }
        EXPECT_EQ(log[cell * 11 + 10].hz, 0);
        EXPECT_EQ(log[cell * 11 + 10].atUs, cellStart + 70 * kMs);
    }
    EXPECT_EQ(log[55].hz, 900);
    EXPECT_EQ(log[56].hz, 0);
}

// The 900 Hz tone starts and stops in the instant that the effect's last tone stops: the speaker
// must still sound it, at full volume and at its own pitch, as a short tick.
TEST_F(RowCompletionTest, TheEmptiedRowsToneIsHeardAfterTheRegularEffect) {
    program.gameSettings.effectsSpeed = 1;
    program.gameSettings.soundOn = true;
    useBoard(18, 14);
    drawWellRows(program, {{24, kFullRow}});
    completeRows(program);

    const std::vector<ToneChange>& log = host.toneLog();
    ASSERT_EQ(log.size(), 57u);
    ASSERT_EQ(log[55].hz, 900);
    // Rendering runs 10 ms past the end of the call because the tick begins at the very instant of
    // the last log entries; stopping there would leave no samples of it to look at.
    const std::vector<int16_t> samples = renderToneLog(log, host.nowUs() + 10 * kMs);
    const int64_t at = toneSampleAt(log[55].atUs);
    int turns = 0;
    // Counts the half waves that begin within the 48 samples from the start of the tick. At least
    // one must, or the output would be holding a level instead of sounding a pitch.
    for (int64_t start : halfWaveStarts(samples)) turns += start >= at && start < at + 48;
    EXPECT_GE(turns, 1);
    // A square wave at full volume has the same magnitude on both halves, so the sign is dropped
    // and each sample must equal the amplitude.
    for (int64_t i = at; i < at + 48; ++i)
        ASSERT_EQ(std::abs(samples[i]), kToneAmplitude) << "the tick has faded at " << i;
}

struct StandingCase {
    const char* name;
    int cellWidth;
    int cellHeight;
    bool middleStands;
};

class RowCompletionMiddleColumnTest : public RowCompletionTest,
                                      public ::testing::WithParamInterface<StandingCase> {};

// At the last wait of the effect every cell is black but, with an odd number of columns, the
// middle one, which the collapse then covers.
TEST_P(RowCompletionMiddleColumnTest, RegularEffectLeavesOnlyAnOddMiddleColumnStanding) {
    // Wide has 180 / 20 = 9 columns and so a middle one; Regular has 10 and Large 6, where the two
    // halves meet and nothing is left standing.
    const StandingCase& c = GetParam();
    program.gameSettings.effectsSpeed = 1;
    useBoard(c.cellWidth, c.cellHeight);
    const int columns = 180 / c.cellWidth;
    const int y = 350 - c.cellHeight;
    drawWellRows(program, {{350 / c.cellHeight - 1, std::string(columns, '3')}});
    std::vector<uint8_t> lastSeen;
    // Each wait replaces the copy made at the one before, so after the call lastSeen holds the
    // frame of the final wait, before the collapse paints over the row.
    host.onWait = [&] {
        lastSeen.clear();
        for (int py = y; py < 350; ++py)
            for (int px = 230; px <= 409; ++px)
                lastSeen.push_back(program.screen.pixelOf(0, px, py));
    };

    completeRows(program);

    // Without a single wait the hook would never have run, and the loops below would index an
    // empty vector.
    ASSERT_FALSE(lastSeen.empty());
    // For Wide this is 230 + 4 * 20 = 310, so the middle column covers x 310 to 329. With an even
    // number of columns the value is computed but plays no part, as inMiddle stays false.
    const int middleLeft = 230 + (columns / 2) * c.cellWidth;
    int colouredOutsideMiddle = 0, blackInMiddle = 0, colouredInMiddle = 0;
    for (int py = 0; py < c.cellHeight; ++py) {
        for (int px = 230; px <= 409; ++px) {
            // The copy is stored line by line, 180 pixels to a line, starting at the well's left
            // edge x 230.
            const uint8_t colour = lastSeen[py * 180 + (px - 230)];
            const bool inMiddle =
                columns % 2 == 1 && px >= middleLeft && px < middleLeft + c.cellWidth;
            if (!inMiddle) colouredOutsideMiddle += colour != 0 ? 1 : 0;
            if (inMiddle) (colour == 0 ? blackInMiddle : colouredInMiddle) += 1;
        }
    }
    EXPECT_EQ(colouredOutsideMiddle, 0);
    EXPECT_EQ(blackInMiddle, 0);
    EXPECT_EQ(colouredInMiddle, c.middleStands ? c.cellWidth * c.cellHeight : 0);
    // Nothing stood above the row, so after the collapse all its pixels must be black, the middle
    // column included: 180 * 10 = 1800 on the Wide board.
    EXPECT_EQ(coloursIn(230, y, 409, 349)[0], 180 * c.cellHeight);
}

INSTANTIATE_TEST_SUITE_P(Boards, RowCompletionMiddleColumnTest,
                         ::testing::Values(StandingCase{"Wide", 20, 10, true},
                                           StandingCase{"Regular", 18, 14, false},
                                           StandingCase{"Large", 30, 25, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowCompletionTest, SlowEffectWipesEvenLinesFromTheLeftAndOddLinesFromTheRight) {
    program.gameSettings.effectsSpeed = 0;
    useBoard(18, 14);
    drawWellRows(program, {{24, kFullRow}});
    // After the first wait of the second cell: line 0 of cells 0 and 1 from the left, line 1 of
    // cell 0 counted from the right wall.
    int waits = 0;
    std::vector<int> line0, line1;
    host.onWait = [&] {
        if (++waits != 15) return;
        for (int x = 230; x <= 409; ++x) {
            line0.push_back(program.screen.pixelOf(0, x, 336));
            line1.push_back(program.screen.pixelOf(0, x, 337));
        }
    };
    completeRows(program);

    ASSERT_EQ(line0.size(), 180u);
    for (int i = 0; i < 180; ++i) {
        EXPECT_EQ(line0[i] == 0, i < 36) << "line 0, x " << 230 + i;
        EXPECT_EQ(line1[i] == 0, i >= 162) << "line 1, x " << 230 + i;
    }
}

TEST_F(RowCompletionTest, FourRowsPlayTheFanfareAfterTheCollapse) {
    program.gameSettings.soundOn = true;
    useBoard(18, 14);
    drawWellRows(program, {{21, kFullRow}, {22, kFullRow}, {23, kFullRow}, {24, kFullRow}});
    const int64_t start = host.nowUs();
    completeRows(program);

    // Quick: a 900 Hz tone and a stop as each of the four rows empties, then the fanfare.
    const std::vector<ToneChange>& log = host.toneLog();
    // The fanfare has 4 rounds of 10 steps with 2 tones each, 80 entries, and one stop at the very
    // end; the tones follow each other without stops between them.
    ASSERT_EQ(log.size(), 8u + 81u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(log[i].hz, i % 2 == 0 ? 900 : 0);
    for (int round = 0; round < 4; ++round) {
        for (int b = 1; b <= 10; ++b) {
            // Round 1 with b = 3 gives index 8 + 20 + 4 = 32, at 200 + 40 = 240 ms: 300 Hz, then
            // 800 Hz 10 ms later. One voice climbs while the other falls.
            const size_t at = 8 + round * 20 + (b - 1) * 2;
            const int64_t stepUs = start + (round * 200 + (b - 1) * 20) * kMs;
            EXPECT_EQ(log[at].hz, 100 * b);
            EXPECT_EQ(log[at].atUs, stepUs);
            EXPECT_EQ(log[at + 1].hz, 1100 - 100 * b);
            EXPECT_EQ(log[at + 1].atUs, stepUs + 10 * kMs);
        }
    }
    EXPECT_EQ(log.back().hz, 0);
    EXPECT_EQ(log.back().atUs, start + 800 * kMs);
    EXPECT_EQ(program.gameState.score, 1500);
}

TEST_F(RowCompletionTest, NoFanfareWithTheSoundOffOrForOtherCounts) {
    useBoard(18, 14);
    drawWellRows(program, {{21, kFullRow}, {22, kFullRow}, {23, kFullRow}, {24, kFullRow}});
    // Unlike the row effects, the fanfare takes no time at all when the sound is off.
    EXPECT_EQ(timeOfCompleteRowsUs(), 0);
    EXPECT_EQ(countSoundingTones(host.toneLog()), 0);

    program.gameSettings.soundOn = true;
    drawWellRows(program,
                 {{20, kFullRow}, {21, kFullRow}, {22, kFullRow}, {23, kFullRow}, {24, kFullRow}});
    // Five rows must not set off the fanfare, which would add 800 ms. The lines come to 4 + 5 = 9,
    // so no level is gained either; its tone would add time and a 100 Hz tone of its own.
    EXPECT_EQ(timeOfCompleteRowsUs(), 0);
    EXPECT_EQ(countTones(host.toneLog(), 100), 0);
    EXPECT_EQ(countTones(host.toneLog(), 900), 5);
    EXPECT_EQ(program.gameState.lines, 9);
}

TEST_F(RowCompletionTest, ScoreAndLinesAreRedrawnAfterEveryLanding) {
    useBoard(18, 14);
    program.gameState.score = 123456;
    program.gameState.lines = 7;
    const Rect scoreBar{50, 55, 195, 70}, linesBar{120, 111, 199, 129},
        levelBar{120, 301, 199, 319};
    // Filling the bars with a colour first makes leftovers visible: a bar that was redrawn has
    // lost the fill, and one that was not still has all of it.
    program.screen.setFillColour(4);
    for (const Rect& bar : {scoreBar, linesBar, levelBar})
        program.screen.fillBar(bar.x1, bar.y1, bar.x2, bar.y2);

    completeRows(program);

    // The score is drawn centred from the top and the lines right-aligned from the bottom. The
    // alignment found after the call is that of the lines, so drawing the score last would fail
    // here.
    EXPECT_EQ(program.screen.horizontalJustify(), HorizontalJustify::Right);
    EXPECT_EQ(program.screen.verticalJustify(), VerticalJustify::Bottom);
    using H = HorizontalJustify;
    using V = VerticalJustify;
    EXPECT_EQ(pixelsOf(program.screen, 0, scoreBar),
              barWithText(program.screen, scoreBar, 2, 150, 55, H::Centre, V::Top, "123456"));
    EXPECT_EQ(pixelsOf(program.screen, 0, linesBar),
              barWithText(program.screen, linesBar, 2, 193, 129, H::Right, V::Bottom, "7"));
    // No level was gained: the level bar is left alone.
    EXPECT_EQ(coloursIn(levelBar.x1, levelBar.y1, levelBar.x2, levelBar.y2)[4], 80 * 19);
}

struct WrapCase {
    int32_t before;
    int rows;
    int32_t after;
};

// The score is a 32-bit signed field: row points that carry it past the top wrap round to the
// bottom, and the display shows the wrapped number.
TEST_F(RowCompletionTest, RowPointsWrapTheScoreAtItsThirtyTwoBits) {
    useBoard(18, 14);
    // One row adds 100, so INT32_MAX - 100 lands exactly on the top and INT32_MAX - 99 passes it
    // by one, to INT32_MIN. The cases share one program and clear 1 + 1 + 4 + 2 = 8 rows in total,
    // which keeps the level out of it.
    const WrapCase cases[] = {
        {INT32_MAX - 100, 1, INT32_MAX},
        {INT32_MAX - 99, 1, INT32_MIN},
        {INT32_MAX, 4, INT32_MIN + 1499},
        {-1, 2, 249},
    };
    const Rect scoreBar{50, 55, 195, 70};
    for (const WrapCase& c : cases) {
        program.gameState.score = c.before;
        WellRows rows;
        // Fills the well from the bottom row upwards. Since all the rows are full, the landing
        // leaves the well empty for the next case.
        for (int i = 0; i < c.rows; ++i) rows.push_back({24 - i, kFullRow});
        drawWellRows(program, rows);

        completeRows(program);

        EXPECT_EQ(program.gameState.score, c.after) << c.before;
        EXPECT_EQ(pixelsOf(program.screen, 0, scoreBar),
                  barWithText(program.screen, scoreBar, 2, 150, 55, HorizontalJustify::Centre,
                              VerticalJustify::Top, std::to_string(c.after)))
            << c.before;
    }
}

// The new levels equal startLevel plus the full tens of lines: 3 with 19 + 1 = 20 lines gives 5.
// The fall gets 850 ticks shorter, as from 7450 to 6600, once per landing even when two levels are
// gained, and no shorter on reaching level 10.
struct LevelCase {
    const char* name;
    int16_t startLevel;
    int16_t level;
    int16_t lines;
    int16_t fallDelay;
    int rowsToClear;
    int16_t newLevel;
    int16_t newFallDelay;
};

const LevelCase kLevelCases[] = {
    {"FromThreeAtTenLines", 3, 3, 9, 7450, 1, 4, 6600},
    {"FromThreeAtTwentyLines", 3, 4, 19, 6600, 1, 5, 5750},
    {"NotBetweenTens", 3, 4, 10, 6600, 3, 4, 6600},
    {"EightToNineShortensTheFall", 8, 8, 8, 3200, 2, 9, 2350},
    {"NineToTenKeepsTheFall", 9, 9, 9, 2350, 1, 10, 2350},
    {"TwoLevelsAtOnceShortenTheFallOnce", 0, 0, 9, 10000, 11, 2, 9150},
};

class RowCompletionLevelTest : public RowCompletionTest,
                               public ::testing::WithParamInterface<std::tuple<LevelCase, bool>> {};

TEST_P(RowCompletionLevelTest, RaisesTheLevelOncePerLanding) {
    const auto& [c, soundOn] = GetParam();
    useBoard(18, 14);
    program.gameSettings.soundOn = soundOn;
    program.gameSettings.startLevel = c.startLevel;
    program.gameState.level = c.level;
    program.gameState.lines = c.lines;
    program.gameState.fallDelay = c.fallDelay;
    WellRows rows;
    // The largest case clears 11 rows, 24 down to 14 by row number, which fit in the 25 rows of
    // this board.
    for (int i = 0; i < c.rowsToClear; ++i) rows.push_back({24 - i, kFullRow});
    drawWellRows(program, rows);
    program.screen.setFillColour(4);
    program.screen.fillBar(120, 301, 199, 319);

    const int64_t us = timeOfCompleteRowsUs();

    const bool levelUp = c.newLevel != c.level;
    EXPECT_EQ(program.gameState.level, c.newLevel);
    EXPECT_EQ(program.gameState.fallDelay, c.newFallDelay);
    EXPECT_EQ(program.gameState.lines, c.lines + c.rowsToClear);
    // The marker tone sounds once in each playing of the level-up tone, so a count of 1 for the
    // case with two levels shows that the tone is played per landing and not per level.
    EXPECT_EQ(countTones(host.toneLog(), kLevelUpMarkHz), levelUp && soundOn ? 1 : 0);
    // The level-up tone is the only thing here that takes time: Quick has no waits, and no case
    // clears four rows, which would add the fanfare's 800 ms.
    EXPECT_EQ(us, levelUp && soundOn ? 1142 * kMs : 0);
    const Rect levelBar{120, 301, 199, 319};
    if (levelUp) {
        EXPECT_EQ(pixelsOf(program.screen, 0, levelBar),
                  barWithText(program.screen, levelBar, 2, 193, 320, HorizontalJustify::Right,
                              VerticalJustify::Bottom, std::to_string(c.newLevel)));
    } else {
        // The bar is 80 by 19 pixels, so all 1520 must still have the fill colour when no level is
        // gained.
        EXPECT_EQ(coloursIn(120, 301, 199, 319)[4], 80 * 19);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RowCompletionLevelTest,
                         ::testing::Combine(::testing::ValuesIn(kLevelCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_SoundOn" : "_SoundOff");
                         });

TEST_F(RowCompletionTest, LevelUpToneRisesThenTrillsThenFalls) {
    program.gameSettings.soundOn = true;
    playLevelUpTone(program);
    const std::vector<ToneChange>& log = host.toneLog();

    // The first step's 0 Hz is below what the speaker can sound: 100 Hz goes on for 24 ms.
    struct Expected {
        int hz;
        int64_t atMs;
    };
    // The expected log is built with a running time t in milliseconds that each loop moves on by
    // its own step, so the order of the phases below is the order of playing.
    std::vector<Expected> expected;
    int64_t t = 0;
    for (int i = 1; i <= 15; ++i, t += 24) {
        expected.push_back({100 * i, t});
        if (i > 1) expected.push_back({100 * i - 100, t + 12});
    }
    // The rise takes 15 * 24 = 360 ms, then comes a stop and 100 ms of silence, so the trill
    // starts at 460 ms.
    expected.push_back({0, t});
    t += 100;
    for (int i = 13; i <= 15; ++i, t += 30) {
        expected.push_back({100 * i, t});
        expected.push_back({100 * i - 100, t + 15});
    }
    expected.push_back({0, t});
    t += 100;
    for (int i = 150; i >= 110; --i, t += 12) {
        expected.push_back({10 * i, t});
        // The second tone of a step lies 15 Hz above the first. The first step gives 1500 + 15 =
        // 1515 Hz and later ones less, which is why that pitch can serve as the marker in the
        // level tests.
        expected.push_back({10 * i + 15, t + 6});
    }
    expected.push_back({0, t});

    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].hz, expected[i].hz) << i;
        EXPECT_EQ(log[i].atUs, expected[i].atMs * kMs) << i;
    }
    // The whole is 360 + 100 + 3 * 30 + 100 + 41 * 12 = 1142 ms, the same figure that the level
    // tests expect from a landing that raises the level.
    EXPECT_EQ(host.nowUs(), 1142 * kMs);
}

}  // namespace
}  // namespace morvex
