// SPDX-License-Identifier: GPL-2.0-or-later
// The high-score screen: ranking and insertion, name entry, the pause after a space, the table
// as drawn, what the screen leaves behind, and the file written after a name.
#include "screens/high_score_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "screens/high_score_file.h"
#include "screens/high_score_ranking.h"
#include "tests/screen_test_support.h"

namespace morvex {
namespace {

using testing::countColour;
using testing::ReferenceScreen;
using testing::TempDir;

// Exactly 25 characters with its blanks, because it is compared with whole name arrays and goes
// into a record unpadded.
const std::string kDefaultName = "*** Morvex ***           ";

// Nothing separates the name from the score, so name must already be 25 characters long or the
// expected bytes shift. A record for "Bo" padded, 100 and 7 takes 25 + 5 + 3 = 33 bytes.
std::string record(const std::string& name, int32_t score, int16_t lines) {
    return name + std::to_string(score) + "\r\n" + std::to_string(lines) + "\r\n";
}

// Stands for the file that start() leaves when it is given none, and serves as the base for a file
// with extra bytes after the table.
std::string defaultFile() {
    std::string file;
    for (int i = 0; i < 10; ++i) file += record(kDefaultName, 100, 1);
    return file;
}

// Scores 1000, 900, ..., 100 with lines 10, 9, ..., 1 and names "Place 1" to "Place 10".
std::string descendingFile() {
    std::string file;
    for (int place = 1; place <= 10; ++place) {
        std::string name = "Place " + std::to_string(place);
        name.resize(25, ' ');
        file += record(name, 1100 - 100 * place, static_cast<int16_t>(11 - place));
    }
    return file;
}

// Built from the array's iterators, so zero bytes and trailing blanks stay in the string. Expected
// values must therefore be the full 25 characters.
std::string nameOf(const HighScoreEntry& entry) {
    return {entry.name.begin(), entry.name.end()};
}

// Takes a copy, so the caller's string stays as it was. A longer name would be cut to 25.
std::string padded(std::string name) {
    name.resize(25, ' ');
    return name;
}

// The cast through uint8_t keeps codes above 127 positive where char is signed, as the accented
// letters in the field tests need.
std::vector<Keystroke> typed(const std::string& text) {
    std::vector<Keystroke> keys;
    for (char c : text) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
    return keys;
}

// A test calls start() first, then run(). The order of the members matters: program is built from
// host and dir, so it has to come after them and is destroyed before them.
struct HighScoreScreen : ::testing::Test {
    TempDir dir;
    HeadlessHost host;
    Program program{host, dir.path()};

    // Loads the table from this file, or creates the default file when there is none.
    void start(const std::string* file = nullptr) {
        // The file has to be in place before loading, since loading is what turns it into
        // program.highScoreTable.
        if (file) dir.write("hiscores.mvx", *file);
        loadHighScores(program);
        program.screen.openGraphics();
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
    }
    // Runs the screen with this result and these keys typed once it is up (keys waiting before
    // it would be drained); false when it stopped waiting for a key that never came.
    bool run(int32_t score, int16_t lines, const std::vector<Keystroke>& typedKeys,
             const std::vector<Keystroke>& waitingKeys = {}) {
        program.gameState.score = score;
        program.gameState.lines = lines;
        // Due at once, so the drain at the top of showHighScores takes these keys, whereas the
        // typed ones come later and reach name entry or the prompt.
        for (const Keystroke& k : waitingKeys) host.scheduleKeyNow(k);
        // A millisecond apart: the keyboard holds only 15 keys.
        int64_t at = host.nowUs();
        // The time is moved on before it is used, so the first key comes 1000 microseconds after
        // now, the second 2000, and none is due when the drain runs.
        for (const Keystroke& k : typedKeys) host.scheduleKey(at += 1000, k);
        // The exception leaves showHighScores in the middle of a wait, before its final clearPage.
        // That is how tests get to look at page 1 as the player would see it: they leave out the
        // last key and expect false.
        try {
            showHighScores(program);
        } catch (const HeadlessIdle&) {
            return false;
        }
        return true;
    }
};

// The descending table has 1000 at place 1 and 100 at place 10. A score of 999 fails against 1000
// and reaches 900, so it takes place 2; 150 fails against the 200 at place 9 and takes place 10;
// 99 reaches nothing and gives 0.
TEST(HighScoreRanking, FindsTheFirstPlaceTheScoreReachesWithEqualGoingAbove) {
    HighScoreTable defaults;
    HighScoreTable descending;
    for (int i = 0; i < 10; ++i) {
        defaults.entries[i].score = 100;
        descending.entries[i].score = 1000 - 100 * i;
    }
    const struct {
        const HighScoreTable& table;
        int32_t score;
        int place;
    } cases[] = {
        {defaults, 100, 1},   {defaults, 99, 0},          {defaults, 2147483647, 1},
        {defaults, -1, 0},    {descending, 1000, 1},      {descending, 999, 2},
        {descending, 900, 2}, {descending, 150, 10},      {descending, 100, 10},
        {descending, 99, 0},  {descending, INT32_MIN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(highScorePlace(c.table, c.score), c.place) << c.score;
}

// A different letter fills each name, so a moved entry can be recognised by its name as well as
// its score.
TEST(HighScoreRanking, InsertionMovesTheRestDownAndDropsTheLast) {
    HighScoreTable table;
    for (int i = 0; i < 10; ++i) {
        table.entries[i].score = 1000 - 100 * i;
        table.entries[i].lines = static_cast<int16_t>(i);
        table.entries[i].name.fill(static_cast<uint8_t>('a' + i));
    }
    HighScoreTable atThree = table;
    // 850 belongs between 900 and 800. insertHighScore trusts the place it is given and does not
    // compare scores, so the test has to pick one that keeps the order.
    insertHighScore(atThree, 3, 850, 42);
    const int32_t expectedScores[10] = {1000, 900, 850, 800, 700, 600, 500, 400, 300, 200};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(atThree.entries[i].score, expectedScores[i]) << i;
    EXPECT_EQ(nameOf(atThree.entries[2]), std::string(25, ' '));
    EXPECT_EQ(atThree.entries[2].lines, 42);
    // The old third entry, named with c, is now fourth, which shows that the name moved along with
    // the score.
    EXPECT_EQ(nameOf(atThree.entries[3]), std::string(25, 'c'));

    HighScoreTable atTen = table;
    insertHighScore(atTen, 10, 150, 7);
    // Insertion at place 10 shifts nothing, so the nine entries above must keep their names.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(nameOf(atTen.entries[i]), nameOf(table.entries[i])) << i;
    EXPECT_EQ(atTen.entries[9].score, 150);
    EXPECT_EQ(atTen.entries[9].lines, 7);
}

// The default entries hold 100 too, and an equal score goes above them, so the new entry lands at
// place 1 and pushes out the tenth default entry.
TEST_F(HighScoreScreen, AScoreOf100TakesPlace1AndIsSavedAfterItsName) {
    start();
    std::vector<Keystroke> keys = typed("Bo");
    keys.push_back(Keystroke::plain(kKeyEnter));
    // Enter ends the name only. This further key answers the prompt at the foot of the screen, and
    // without it run() would return false.
    keys.push_back(Keystroke::plain('x'));
    ASSERT_TRUE(run(100, 7, keys));
    EXPECT_EQ(nameOf(program.highScoreTable.entries[0]), padded("Bo"));
    EXPECT_EQ(program.highScoreTable.entries[0].score, 100);
    EXPECT_EQ(program.highScoreTable.entries[0].lines, 7);
    std::string expected = record(padded("Bo"), 100, 7);
    for (int i = 0; i < 9; ++i) expected += record(kDefaultName, 100, 1);
    EXPECT_EQ(dir.read("hiscores.mvx"), expected);
    // What the screen leaves behind.
    const ScreenServices& screen = program.screen;
    EXPECT_EQ(program.lastKey, 'x');
    // The screen switches the visual page back to 0 but leaves drawing directed at page 1, so
    // whatever draws next must choose its own active page.
    EXPECT_EQ(screen.activePage(), 1);
    EXPECT_EQ(screen.visualPage(), 0);
    // Page 1 is cleared before page 0 comes back into view, so its 640 by 350 pixels must be
    // colour 0.
    EXPECT_EQ(countColour(screen, 1, 0, 0, 639, 349, 0), 640 * 350);
    EXPECT_EQ(screen.font(), Font::Default);
    EXPECT_EQ(screen.textSize(), 1);
    EXPECT_EQ(screen.horizontalJustify(), HorizontalJustify::Centre);
    EXPECT_EQ(screen.verticalJustify(), VerticalJustify::Centre);
    // The colour of the prompt, which is the last text drawn.
    EXPECT_EQ(screen.drawColour(), 6);
}

TEST_F(HighScoreScreen, AScoreOf99TakesNoPlaceAndTheFirstKeyAnswersThePrompt) {
    const std::string file = defaultFile() + "left alone";  // a rewrite would drop this
    start(&file);
    // With place 0 there is no name entry and no save, so q goes straight to the prompt and r is
    // not read.
    ASSERT_TRUE(run(99, 3, typed("qr")));
    EXPECT_EQ(program.lastKey, 'q');
    for (const HighScoreEntry& e : program.highScoreTable.entries) {
        EXPECT_EQ(nameOf(e), kDefaultName);
        EXPECT_EQ(e.score, 100);
    }
    EXPECT_EQ(dir.read("hiscores.mvx"), file);
    EXPECT_EQ(program.console.readKey(), 'r');  // still there for the next screen
}

TEST_F(HighScoreScreen, AScoreThatBeatsOnlyEntry10ReplacesItAlone) {
    const std::string file = descendingFile();
    start(&file);
    // A copy taken before the run, because the screen changes program.highScoreTable itself.
    const HighScoreTable before = program.highScoreTable;
    ASSERT_TRUE(
        run(150, 3, {Keystroke::plain('Z'), Keystroke::plain(kKeyEnter), Keystroke::plain('k')}));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(nameOf(program.highScoreTable.entries[i]), nameOf(before.entries[i])) << i;
        EXPECT_EQ(program.highScoreTable.entries[i].score, before.entries[i].score) << i;
    }
    EXPECT_EQ(nameOf(program.highScoreTable.entries[9]), padded("Z"));
    EXPECT_EQ(program.highScoreTable.entries[9].score, 150);
    const std::string written = dir.read("hiscores.mvx");
    // Cuts off the last record, 25 + 5 + 3 = 33 bytes, and compares the rest. The new record for
    // 150 and 3 is just as long, so one length serves for both files.
    EXPECT_EQ(written.substr(0, file.size() - record(padded("Place 10"), 100, 1).size()),
              file.substr(0, file.size() - record(padded("Place 10"), 100, 1).size()));
    EXPECT_TRUE(written.ends_with(record(padded("Z"), 150, 3)));
}

// The name is the full 25 characters expected in the table, not just the ones that show.
struct NameCase {
    const char* what;
    std::vector<Keystroke> keys;  // Enter follows
    std::string name;
};
// GoogleTest finds this overload by argument lookup and prints the description in place of the
// struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class HighScoreName : public HighScoreScreen, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HighScoreName, IsStoredAndSavedAsTyped) {
    const NameCase& c = GetParam();
    start();
    std::vector<Keystroke> keys = c.keys;
    keys.push_back(Keystroke::plain(kKeyEnter));
    // Answers the prompt after the name, so that run() gets to its end and returns true.
    keys.push_back(Keystroke::plain(' '));
    ASSERT_TRUE(run(500, 12, keys)) << c.what;
    EXPECT_EQ(nameOf(program.highScoreTable.entries[0]), c.name) << c.what;
    // 33 bytes are the 25 of the name and the 8 of "500\r\n12\r", which shows that the score
    // starts right after the name's blanks.
    EXPECT_EQ(dir.read("hiscores.mvx").substr(0, 33), c.name + "500\r\n12\r") << c.what;
}

// Takes its left side by value and appends to that copy, so constants such as kBackspace can be
// joined again and again without changing.
std::vector<Keystroke> operator+(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<Keystroke> kBackspace = {Keystroke::plain(kKeyBackspace)};

// The cursor starts at 1 and stops at 24, so of thirty characters the first 23 are stored and the
// rest ignored; Enter then blanks the underscore at 24. Backspace there blanks it, steps back to
// 23 and lets the underscore replace the w, where Q then goes. An arrow key gives code 0 and then
// 72, the letter H, so its expected string needs an explicit length to get past the zero.
INSTANTIATE_TEST_SUITE_P(
    Keys, HighScoreName,
    ::testing::Values(
        NameCase{"Enter at once", {}, std::string(25, ' ')},
        NameCase{"thirty characters keep 23", typed("abcdefghijklmnopqrstuvwxyz1234"),
                 "abcdefghijklmnopqrstuvw  "},
        NameCase{"Backspace on the first character", kBackspace + typed("ab"), padded("ab")},
        NameCase{"Backspace removes the last", typed("abc") + kBackspace + typed("d"),
                 padded("abd")},
        NameCase{"Backspace past the start",
                 typed("ab") + kBackspace + kBackspace + kBackspace + typed("c"), padded("c")},
        NameCase{"Backspace at the 24th place",
                 typed("abcdefghijklmnopqrstuvwxyz") + kBackspace + typed("Q"),
                 "abcdefghijklmnopqrstuvQ  "},
        NameCase{"an arrow key is a 0 and its scan code",
                 typed("a") + std::vector<Keystroke>{Keystroke::extendedKey(72)} + typed("b"),
                 padded(std::string("a\0Hb", 4))},
        NameCase{"control codes and Esc are kept", typed("\x1b\x01\x1a-"),
                 padded("\x1b\x01\x1a-")}));

// 750 fails against the 800 at place 3 and reaches the 700 at place 4, so the new entry is
// entries[3].
TEST_F(HighScoreScreen, TheCursorIsAnUnderscoreInTheNameAndTheNewRowIsWhite) {
    const std::string file = descendingFile();
    start(&file);
    // No Enter is sent, so the run stops while enterName waits for a third character, with the
    // underscore stored at cursor place 3.
    EXPECT_FALSE(run(750, 5, typed("ab")));
    EXPECT_EQ(nameOf(program.highScoreTable.entries[3]), padded("ab_"));
    const ScreenServices& screen = program.screen;
    EXPECT_EQ(screen.visualPage(), 1);
    for (int place = 1; place <= 10; ++place) {
        const int y = 24 * place + 50;
        // Lines are 24 pixels apart and this band covers 13, so the bands of neighbouring lines do
        // not overlap. It spans the full width, so the place number, score and line count are
        // checked for colour along with the name.
        const int white = countColour(screen, 1, 0, y - 6, 639, y + 6, 15);
        const int red = countColour(screen, 1, 0, y - 6, 639, y + 6, 12);
        if (place == 4) {
            EXPECT_GT(white, 0);
            EXPECT_EQ(red, 0);
        } else {
            EXPECT_EQ(white, 0) << place;
            EXPECT_GT(red, 0) << place;
        }
    }
}

// The place is where the new entry should land; the test works out a score that ranks there.
struct FieldCase {
    const char* what;
    int place;
    std::vector<Keystroke> keys;  // typed into the new entry's name, with no Enter after them
};
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what << " at place " << c.place;
}

class HighScoreNameField : public HighScoreScreen,
                           public ::testing::WithParamInterface<FieldCase> {};

// Name entry clears its field and redraws the name at every key. It must neither rub out any
// part of the lines above and below it, whose names reach as high and as low as the font goes,
// nor leave any piece of a letter or a cursor behind: the screen must be the table as it would be
// drawn once with the name as it now stands.
TEST_P(HighScoreNameField, RedrawsTheNameAloneAndLeavesNothingBehind) {
    const FieldCase& c = GetParam();
    std::string tall = "\x8E\x8F\x90\x99\x9A\xA5([{|}])$/Jgjpqy\x80\x87_Q\xA8";
    tall.resize(25, ' ');
    std::string file;
    for (int place = 1; place <= 10; ++place) file += record(tall, 1100 - 100 * place, 1);
    start(&file);
    // The file has 1100 - 100 * p at place p, so this score is 50 above the entry now at that
    // place and 50 below the one before it. For place 5 it is 650, between 700 and 600. Leaving
    // out Enter keeps the cursor on screen for the comparison.
    EXPECT_FALSE(run(1150 - 100 * c.place, 3, c.keys));
    ASSERT_EQ(program.screen.visualPage(), 1);

    // A second program draws the same table in one pass, with no name entry, and so gives the
    // picture to compare with.
    HeadlessHost otherHost;
    Program drawnOnce(otherHost, dir.path());
    // The copied table still has the underscore in the unfinished name, so the cursor is drawn
    // here too, as an ordinary character.
    drawnOnce.highScoreTable = program.highScoreTable;
    drawnOnce.screen.openGraphics();
    drawnOnce.gameState.score = -1;  // ranks nowhere: the table alone, all in light red
    // With no key scheduled, it stops at the prompt with the finished table still on page 1.
    EXPECT_THROW(showHighScores(drawnOnce), HeadlessIdle);
    // Down to the last line; the prompt under it comes only after the name.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 640; ++x) {
            // The new entry's line is white on one screen and light red on the other. Treating
            // white as light red removes that one expected difference; any other pixel must match
            // exactly.
            int colour = program.screen.pixelOf(1, x, y);
            if (colour == kWhite) colour = kLightRed;
            ASSERT_EQ(colour, drawnOnce.screen.pixelOf(1, x, y)) << x << "," << y;
        }
}

// Gives an empty list when n is 0.
std::vector<Keystroke> times(int n, const std::vector<Keystroke>& keys) {
    std::vector<Keystroke> all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), keys.begin(), keys.end());
    return all;
}

// Both ends are included: 0x80 to 0x96 makes 23 keys, as many as a name holds. Counting in an int
// lets the loop end even when to is 0xFF, where a uint8_t would wrap round.
std::vector<Keystroke> upperHalf(int from, int to) {
    std::vector<Keystroke> keys;
    for (int c = from; c <= to; ++c) keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
    return keys;
}

// Place 1 has the heading above it instead of a name, and place 10 has no line below, so both
// branches at the table's edges are run. Backspace matters after long names because drawName picks
// the squeeze from the current width: a shorter name can put its letters elsewhere, and the old
// ones must be blacked out as they were drawn. The three sets of eight symbols make 24, of which
// the last is ignored, so ten Backspaces leave 13.
INSTANTIATE_TEST_SUITE_P(
    Keys, HighScoreNameField,
    ::testing::Values(
        FieldCase{"23 M, then 23 Backspaces", 1,
                  times(23, typed("M")) + times(23, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"23 m, then 5 Backspaces", 2,
                  times(23, typed("m")) + times(5, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"23 W", 5, times(23, typed("W"))},
        FieldCase{"23 W, then a Backspace", 5,
                  times(23, typed("W")) + times(1, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"23 m, then 9 Backspaces", 6,
                  times(23, typed("m")) + times(9, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{
            "accented capitals and brackets, then Backspaces", 5,
            typed("\x8E\x8F\x90\x99\x9A\xA5[|]()") + times(11, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"brackets under the heading, then Backspaces", 1,
                  typed("[[[[[[]]]]]]\x8E\x8E") + times(14, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"wide symbols, then 10 Backspaces", 9,
                  times(3, typed("@&%+-=<>")) + times(10, {Keystroke::plain(kKeyBackspace)})},
        FieldCase{"tall and deep letters", 4, typed("\x8E\x90([{|}])Jgjpqy\x80\x87$/Q")},
        FieldCase{"the upper half's letters, then Backspaces", 10,
                  upperHalf(0x80, 0x96) + times(12, {Keystroke::plain(kKeyBackspace)})}));

// The ink of one colour in an inclusive rectangle of a page.
Rect inkBox(const ScreenServices& screen, int page, int colour, int x1, int y1, int x2, int y2) {
    // Starts inside out, so the first matching pixel sets all four sides. If there is none, x2
    // stays -1, which callers can test for.
    Rect box{ScreenServices::kWidth, ScreenServices::kHeight, -1, -1};
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (screen.pixelOf(page, x, y) != colour) continue;
            box.x1 = std::min(box.x1, x);
            box.y1 = std::min(box.y1, y);
            box.x2 = std::max(box.x2, x);
            box.y2 = std::max(box.y2, y);
        }
    return box;
}

// The table from F1, measured from its picture: each name stands at five sevenths of the title's
// size both ways, the widest letters at their own width, as long as it fits the name field.
TEST_F(HighScoreScreen, TheTableIsFiveSeventhsOfTheTitleBothWays) {
    const std::string names[] = {"High Scores", "mmmmmmmmmm", "WWWWWWWWW", "[Jgjpqy|]",
                                 "MORVEX morvex"};
    // On every other line, so that no neighbour's ink comes into a line's measure.
    std::string file;
    // Odd places 1, 3, 5, 7 and 9 take names 0 to 4 by integer division, and even places get
    // blanks.
    for (int place = 1; place <= 10; ++place)
        file += record(padded(place % 2 ? names[place / 2] : ""), 1000 - 10 * place, 1);
    start(&file);
    EXPECT_FALSE(run(-1, 0, {}));
    const ScreenServices& screen = program.screen;
    // The title, in its own colour, is what the rows are measured against.
    const Rect title = inkBox(screen, 1, kLightGreen, 0, 0, 639, 50);
    ReferenceScreen ref;
    for (int place = 1; place <= 10; place += 2) {
        const std::string& name = names[place / 2];
        SCOPED_TRACE(name);
        ref.clear();
        // The same text at the title's full size, left-justified at x 70 like the table's names,
        // so that its left edge can be compared as well as its extent.
        ref.text(Font::Triplex, 4, HorizontalJustify::Left, VerticalJustify::Centre, 70, 150, name);
        const Rect natural = inkBox(ref.screen, 0, kWhite, 0, 0, 639, 349);
        const int y = 24 * place + 50;
        // Starts at x 70 to leave out the place number and its dot, and ends at 360, before the
        // score, since these share the name's colour. It reaches 20 pixels up and down into lines
        // whose names are blank.
        const Rect row = inkBox(screen, 1, kLightRed, 70, y - 20, 360, y + 20);
        // Scaled edges fall on whole pixels, so the extents may be off by one.
        EXPECT_NEAR(row.x2 - row.x1, (natural.x2 - natural.x1) * 5.0 / 7.0, 1.0);
        EXPECT_NEAR(row.y2 - row.y1, (natural.y2 - natural.y1) * 5.0 / 7.0, 1.0);
        // Only the distance from the anchor at x 70 shrinks: ink that starts at 77 at full size
        // should start at 75.
        EXPECT_NEAR(row.x1, 70 + (natural.x1 - 70) * 5.0 / 7.0, 1.0);
        // This row repeats the title's own words, so it can also be measured against the title on
        // the same screen. Only extents are compared, because the title is centred and the name is
        // not.
        if (name == "High Scores") {
            EXPECT_NEAR(row.x2 - row.x1, (title.x2 - title.x1) * 5.0 / 7.0, 1.0);
            EXPECT_NEAR(row.y2 - row.y1, (title.y2 - title.y1) * 5.0 / 7.0, 1.0);
        }
    }
}

// A name wider than the field is squeezed across into x 70 to 360 and no further, so that it
// leaves the score whole and Backspace can clear it; whatever its 23 characters and the cursor.
TEST_F(HighScoreScreen, AnyNameOf23CharactersAndTheCursorStaysInsideTheField) {
    start();
    std::vector<std::string> names = {"ABCDEFGHIJKLMNOPQRSTUVW_", "abcdefghijklmnopqrstuvw_",
                                      "@&%MWmw+-=<>~HNUhnu#GBD_"};
    // Runs through the 256 byte values, each repeated to the full 23 characters and followed by
    // the cursor.
    for (int c = 0; c < 256; ++c) names.push_back(std::string(23, static_cast<char>(c)) + "_");
    for (const std::string& name : names) {
        // Going through unsigned char makes the trace show 0 to 255 and not a negative number.
        SCOPED_TRACE(::testing::Message() << "byte " << int(static_cast<unsigned char>(name[0])));
        HeadlessHost otherHost;
        Program shown(otherHost, dir.path());
        shown.screen.openGraphics();
        // The largest score and line count go into each entry, so the score reaches far to the
        // left towards the name field.
        for (HighScoreEntry& e : shown.highScoreTable.entries) {
            const std::string full = padded(name);
            std::copy(full.begin(), full.end(), e.name.begin());
            e.score = 2147483647;
            e.lines = 32767;
        }
        shown.gameState.score = -1;
        EXPECT_THROW(showHighScores(shown), HeadlessIdle);
        // Past the name, the score's own ink; the name's is looked for at place 2 before it.
        ReferenceScreen ref;
        ref.clear();
        ref.colour(kLightRed).scaled(5, 7, 5, 7);
        ref.text(Font::Triplex, 4, HorizontalJustify::Right, VerticalJustify::Centre, 500, 98,
                 "2147483647");
        // The name and score have the same colour on the real screen, so the score's left edge has
        // to come from a drawing of the score alone.
        const Rect score = inkBox(ref.screen, 0, kLightRed, 0, 0, 639, 349);
        // Place 2 is centred on y 98, and the band takes 10 pixels either side. It starts at x 56,
        // past the dot that ends at 50, so ink left of the name field would be caught too.
        const Rect nameInk = inkBox(shown.screen, 1, kLightRed, 56, 88, score.x1 - 1, 108);
        if (nameInk.x2 < 0) continue;  // a byte that draws nothing
        EXPECT_GE(nameInk.x1, 70);
        EXPECT_LE(nameInk.x2, 360);
    }
}

TEST_F(HighScoreScreen, WithScoreMinus1ItOnlyShowsTheTable) {
    start();
    EXPECT_FALSE(run(-1, 0, {}));
    const ScreenServices& screen = program.screen;
    EXPECT_EQ(screen.visualPage(), 1);
    // highScorePlace returns 0, which matches no line in drawTable, so none is picked out in
    // white.
    EXPECT_EQ(countColour(screen, 1, 0, 0, 639, 349, 15), 0);
    for (int place = 1; place <= 10; ++place) {
        const int y = 24 * place + 50;
        EXPECT_GT(countColour(screen, 1, 0, y - 6, 639, y + 6, 12), 0) << place;
    }
    // The whole page as the titles, the ten default rows in light red and the prompt look.
    using H = HorizontalJustify;
    using V = VerticalJustify;
    ReferenceScreen ref;
    ref.clear();
    ref.colour(10).text(Font::Triplex, 4, H::Centre, V::Centre, 320, 20, "High Scores");
    ref.colour(9)
        .text(Font::Default, 1, H::Centre, V::Centre, 85, 60, "Name")
        .text(Font::Default, 1, H::Centre, V::Centre, 470, 60, "Score")
        .text(Font::Default, 1, H::Centre, V::Centre, 580, 60, "Lines");
    // The five-sevenths size stays in force for the rows that follow, until unscaled() puts it
    // back for the prompt.
    ref.colour(12).scaled(5, 7, 5, 7);
    for (int place = 1; place <= 10; ++place) {
        const int y = 24 * place + 50;
        ref.text(Font::Triplex, 4, H::Right, V::Centre, 40, y, std::to_string(place))
            .text(Font::Triplex, 4, H::Right, V::Centre, 50, y, ".")
            .text(Font::Triplex, 4, H::Left, V::Centre, 70, y, kDefaultName)
            .text(Font::Triplex, 4, H::Right, V::Centre, 500, y, "100")
            .text(Font::Triplex, 4, H::Right, V::Centre, 600, y, "1");
    }
    ref.colour(6).unscaled();
    ref.text(Font::Default, 1, H::Centre, V::Centre, 320, 335, "<<< Press a key. >>>");
    EXPECT_EQ(testing::pixelsDiffering(screen, 1, ref), 0);
    EXPECT_EQ(dir.read("hiscores.mvx"), defaultFile());
}

// The waiting keys are there before the screen starts, and lastKeyAtPrompt is what lastKey should
// hold once they are drained.
struct PauseCase {
    uint8_t lastKeyOnEntry;
    std::vector<Keystroke> waiting;
    int pauseMs;
    uint8_t lastKeyAtPrompt;
};
void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << "lastKey " << int{c.lastKeyOnEntry} << ", " << c.waiting.size() << " waiting";
}

class HighScorePause : public HighScoreScreen, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(HighScorePause, HalfASecondWhenASpaceEndedTheBanner) {
    const PauseCase& c = GetParam();
    start();
    // Stands in for the key that ended the banner; it decides the pause only if the drain finds no
    // key to replace it.
    program.lastKey = c.lastKeyOnEntry;
    const int64_t before = host.nowUs();
    EXPECT_FALSE(run(-1, 0, {}, c.waiting));
    // The host's clock counts microseconds, hence the factor of 1000. No typed keys are scheduled,
    // so the pause is the only time that should pass.
    EXPECT_EQ(host.nowUs() - before, int64_t{1000} * c.pauseMs);
    EXPECT_EQ(program.lastKey, c.lastKeyAtPrompt);
    EXPECT_EQ(program.screen.visualPage(), 1);
}

// The last key drained decides: a space followed by a waiting b gives no pause, while x followed
// by a waiting space gives 500 ms. The extended key is read as 0 and then 72, so 72 is what
// remains.
INSTANTIATE_TEST_SUITE_P(Keys, HighScorePause,
                         ::testing::Values(PauseCase{' ', {}, 500, ' '}, PauseCase{'x', {}, 0, 'x'},
                                           PauseCase{' ', {Keystroke::plain('b')}, 0, 'b'},
                                           PauseCase{'x', {Keystroke::plain(' ')}, 500, ' '},
                                           PauseCase{0, {Keystroke::extendedKey(72)}, 0, 72}));

// The drain after a banner ended by an arrow key: its scan code is still waiting.
TEST_F(HighScoreScreen, DrainsTheScanCodeABannerLeftWaiting) {
    start();
    host.scheduleKeyNow(Keystroke::extendedKey(80));
    // Reads only the first half of the arrow key, the 0, and leaves the scan code 80 for the drain
    // to pick up.
    program.lastKey = program.console.readKey();
    ASSERT_EQ(program.lastKey, 0);
    EXPECT_FALSE(run(-1, 0, {}));
    EXPECT_EQ(program.lastKey, 80);
}

TEST_F(HighScoreScreen, AFileItWritesReadsBackIntoTheSameTableWhateverTheNamesHold) {
    start();
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    const int32_t scores[10] = {2147483647, 5, 0, -1, -2147483647 - 1, 100, 26, 13, 10, 32};
    const int16_t lines[10] = {32767, -32768, 0, -1, 26, 13, 10, 32, 1, 9};
    // Every byte value in two tables, then names of blanks, line ends, 26, digits and a minus
    // right before the score.
    std::vector<HighScoreTable> tables(3);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 10; ++i) {
            // Table 0 runs from 0 to 249 and table 1 from 6 to 255, so together they cover the 256
            // byte values.
            for (int j = 0; j < 25; ++j)
                tables[t].entries[i].name[j] = static_cast<uint8_t>(25 * i + j + 6 * t);
            // The offsets differ for scores and lines, so from table to table a row gets other
            // numbers and other pairs of them.
            tables[t].entries[i].score = scores[(i + t) % 10];
            tables[t].entries[i].lines = lines[(i + 3 * t) % 10];
        }
    auto& tricky = tables[2].entries;
    tricky[1].name.fill(' ');
    tricky[2].name.fill(26);
    tricky[3].name.fill('\r');
    tricky[3].name[24] = '\n';
    // Nines ending in a minus run straight into the score 26, giving "9-26" in the file. Only the
    // fixed length of 25 tells where the name stops.
    tricky[4].name.fill('9');
    tricky[4].name[24] = '-';
    tricky[5].name.fill(0);
    for (const HighScoreTable& table : tables) {
        program.highScoreTable = table;
        // Writes the table as it stands, without ranking or name entry, so these names need not be
        // ones that could be typed.
        saveHighScores(program);
        HeadlessHost otherHost;
        // A fresh program on the same directory has to get its table from the file, so nothing
        // left in memory can make the comparison pass.
        Program reloaded(otherHost, dir.path());
        loadHighScores(reloaded);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(nameOf(reloaded.highScoreTable.entries[i]), nameOf(table.entries[i])) << i;
            EXPECT_EQ(reloaded.highScoreTable.entries[i].score, table.entries[i].score) << i;
            EXPECT_EQ(reloaded.highScoreTable.entries[i].lines, table.entries[i].lines) << i;
        }
    }
}

}  // namespace
}  // namespace morvex
