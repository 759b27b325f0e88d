// SPDX-License-Identifier: GPL-2.0-or-later
// The game-over banner on its own (panel, letter colours by phase, the drain, the key that ends
// it) and after a game played to its end in the whole program.
#include "screens/game_over.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/screen_test_support.h"

namespace morvex {
namespace {

using testing::ReferenceScreen;
using testing::SimSession;
using testing::TempDir;

constexpr int kLetterX[9] = {0, 250, 270, 290, 310, 350, 370, 390, 410};
constexpr char kLetters[] = " GAMEOVER";

struct Banner : ::testing::Test {
    TempDir dir;
    HeadlessHost host;
    Program program{host, dir.path()};

    void SetUp() override {
        program.screen.openGraphics();
        program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
        fillGameOverLetters(program);
        // What the last landing of a game leaves in force.
        program.screen.setTextStyle(Font::Default, 2);
        program.screen.setTextJustify(HorizontalJustify::Right, VerticalJustify::Bottom);
    }
    void scheduleAtMs(int ms, Keystroke k) { host.scheduleKey(int64_t{ms} * 1000, k); }
};

TEST_F(Banner, DrawsAWhitePanelWithABlackFrameOverTheGame) {
    program.screen.setFillColour(4);
    program.screen.fillBar(0, 0, 639, 349);
    scheduleAtMs(50, Keystroke::plain('x'));
    showGameOver(program);
    const ScreenServices& screen = program.screen;
    for (const auto& [x, y] : {std::pair{215, 155},
                               {430, 155},
                               {215, 190},
                               {430, 190},
                               {300, 155},
                               {215, 170},
                               {430, 170},
                               {300, 190}})
        EXPECT_EQ(screen.pixelOf(0, x, y), 0) << x << "," << y;
    for (const auto& [x, y] : {std::pair{216, 156}, {429, 189}, {330, 160}, {240, 185}})
        EXPECT_EQ(screen.pixelOf(0, x, y), 15) << x << "," << y;
    for (const auto& [x, y] : {std::pair{214, 170}, {431, 170}, {300, 154}, {300, 191}})
        EXPECT_EQ(screen.pixelOf(0, x, y), 4) << x << "," << y;
    EXPECT_EQ(program.lastKey, 'x');
}

struct PhaseCase {
    int frames;  // drawn before the key is seen; the last one is in this phase
    int phase;
    int colours[9];
};
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.frames << " frames";
}

class BannerPhase : public Banner, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(BannerPhase, ColoursRunAlongTheWordFrameByFrame) {
    const PhaseCase& c = GetParam();
    // Each frame is followed by 100 ms; a key in the middle of frame n's wait ends the banner.
    scheduleAtMs(100 * (c.frames - 1) + 50, Keystroke::plain('k'));
    showGameOver(program);
    EXPECT_EQ(host.nowUs(), int64_t{100000} * c.frames);
    EXPECT_EQ(program.lastKey, 'k');
    for (int i = 1; i <= 8; ++i) {
        ReferenceScreen ref;
        ref.clear();
        ref.text(Font::Default, 2, HorizontalJustify::Right, VerticalJustify::Bottom, kLetterX[i],
                 182, std::string(1, kLetters[i]));
        ASSERT_GT(ref.litCount(), 0) << "the font draws no glyph pixels yet";
        int checked = 0;
        for (int y = 150; y <= 190; ++y)
            for (int x = kLetterX[i] - 20; x <= kLetterX[i]; ++x) {
                if (!ref.lit(x, y)) continue;
                ++checked;
                EXPECT_EQ(program.screen.pixelOf(0, x, y), c.colours[i])
                    << "letter " << i << " at " << x << "," << y;
            }
        EXPECT_GT(checked, 0) << "letter " << i << " lies inside the panel";
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, BannerPhase,
                         ::testing::Values(PhaseCase{1, 1, {0, 2, 3, 4, 5, 6, 7, 1, 2}},
                                           PhaseCase{3, 3, {0, 4, 5, 6, 7, 1, 2, 3, 4}},
                                           PhaseCase{7, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                                           PhaseCase{8, 1, {0, 2, 3, 4, 5, 6, 7, 1, 2}}));

TEST_F(Banner, KeysWaitingBeforeItAreDrainedAndTheNextKeyEndsIt) {
    host.scheduleKeyNow(Keystroke::plain('a'));
    host.scheduleKeyNow(Keystroke::extendedKey(80));
    scheduleAtMs(350, Keystroke::plain('b'));
    showGameOver(program);
    EXPECT_EQ(program.lastKey, 'b');
    EXPECT_EQ(host.nowUs(), 400000);  // four frames
    EXPECT_FALSE(program.console.keyPressed());
}

TEST_F(Banner, AnExtendedKeyEndsItWithItsZeroAndLeavesTheScanCodeWaiting) {
    scheduleAtMs(150, Keystroke::extendedKey(72));
    showGameOver(program);
    EXPECT_EQ(program.lastKey, 0);
    ASSERT_TRUE(program.console.keyPressed());
    EXPECT_EQ(program.console.readKey(), 72);
}

// Plays a game on the Large board (6 by 14 cells) by dropping every piece at once, with key
// after each drop, until the banner is up.
bool playUntilBanner(SimSession& sim, const std::string& extraKey) {
    sim.key("Down Space Space");  // Morvex mode: Large
    sim.frames(5);
    sim.key("Enter");
    sim.waitMs(100);
    for (int piece = 0; piece < 60; ++piece) {
        sim.key("Down " + extraKey);
        sim.waitMs(300);
        const ScreenServices& screen = sim.screen();
        if (screen.visualPage() == 0 && screen.pixelOf(0, 215, 155) == 0 &&
            screen.pixelOf(0, 216, 156) == 15 && screen.pixelOf(0, 429, 189) == 15)
            return true;
    }
    return false;
}

TEST(GameOverInTheProgram, AKeyTypedAsTheLastPieceLandsDoesNotEndTheBanner) {
    TempDir dir;
    SimSession sim(dir);
    ASSERT_TRUE(playUntilBanner(sim, "x"));
    // The letters come out in the text style the game left: inside the panel.
    int letterPixels = 0;
    for (int y = 156; y <= 189; ++y)
        for (int x = 216; x <= 429; ++x) {
            const int colour = sim.screen().pixelOf(0, x, y);
            letterPixels += colour >= 1 && colour <= 8;
        }
    EXPECT_GT(letterPixels, 8 * 20);
    sim.waitMs(1000);
    // Still the banner: the high-score screen would have page 1 on view.
    EXPECT_EQ(sim.screen().visualPage(), 0);
    const std::string before = dir.read("hiscores.mvx");
    sim.key("y");
    sim.waitMs(100);
    EXPECT_EQ(sim.screen().visualPage(), 1);
    EXPECT_EQ(dir.read("hiscores.mvx"), before);
}

TEST(GameOverInTheProgram, EscOnTheBannerSkipsTheHighScores) {
    TempDir dir;
    const std::string table = [] {
        std::string t;
        for (int i = 0; i < 10; ++i) t += "*** Morvex ***           0\r\n0\r\n";
        return t;
    }();
    dir.write("hiscores.mvx", table);  // every game qualifies against this table
    SimSession sim(dir);
    ASSERT_TRUE(playUntilBanner(sim, ""));
    sim.key("Esc");
    sim.waitMs(200);  // the banner looks for a key every 100 ms
    Program& program = sim.program();
    EXPECT_EQ(program.lastKey, 27);
    EXPECT_EQ(sim.screen().visualPage(), 0);
    // Back on the options screen, entered afresh since the Esc.
    EXPECT_GT(program.optionsScreen.animationFrame, 0);
    EXPECT_LT(program.optionsScreen.animationFrame, 16);
    EXPECT_EQ(program.highScoreTable.entries[0].score, 0);
    EXPECT_EQ(dir.read("hiscores.mvx"), table);
}

}  // namespace
}  // namespace morvex
