// SPDX-License-Identifier: GPL-2.0-or-later
// The game's window as a desktop program's: the least size that keeps every column of the
// picture, full screen and back with no window manager to help, the integer scale, the clock that
// stands still while nobody sees the game, and the repeat of a held key in each mode.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "icon_art.h"
// Last: it brings in Xlib.
#include "xvfb/game_window.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::highScorePicture;
using testing::Layout;
using testing::pictureFault;
using testing::WindowPicture;
using testing::XClient;

// The full 1280x960 window at the top left of the 1280x1024 screen.
constexpr Layout kFullWindow = {1280, 960, 0, 0, 1280, 960};

class DesktopWindow : public testing::GameWindowTest {
  protected:
    // Starts the game with args, its window at the top left, and shows the high-score table.
    void startWithTable(const std::vector<std::string>& args = {}) {
        ASSERT_TRUE(startGame("dummy", {}, args)) << gameOutput() << gameErrors();
        ASSERT_EQ(onWindow("windowmove", "0 0").status, 0);
        key("F1");
    }
    void resize(int w, int h) {
        ASSERT_EQ(onWindow("windowsize", std::to_string(w) + " " + std::to_string(h)).status, 0);
    }
    // From the options screen; from the table a key leads back to it first.
    void quit(bool fromTable = true) {
        if (fromTable) {
            key("x");
            std::this_thread::sleep_for(300ms);
        }
        key("ctrl+q");
        EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(1));
    }
    // The window's picture now; fails the test when it cannot be had.
    WindowPicture capture() {
        XClient x(server_->display());
        WindowPicture picture;
        EXPECT_TRUE(x.capture(window_, picture));
        return picture;
    }
};

// The picture of the installed icon, its ground transparent as theirs is: a ground pixel has
// alpha 0, a cell's 255.
TEST_F(DesktopWindow, CarriesTheIconThatIsInstalledForTheMenu) {
    ASSERT_TRUE(startGame()) << gameOutput();
    XClient x(server_->display());
    const std::vector<unsigned long> icon = x.icon(window_);
    const IconPicture expected = iconPicture(kWindowIconSize);
    ASSERT_EQ(icon.size(), 2 + expected.indices.size()) << "no icon of 64x64 on the window";
    EXPECT_EQ(icon[0], 64u);
    EXPECT_EQ(icon[1], 64u);
    size_t ground = 0;
    for (size_t i = 0; i < expected.indices.size(); ++i) {
        const unsigned long argb = icon[2 + i] & 0xFFFFFFFFu;
        const unsigned long alpha = argb >> 24;
        if (!expected.opaque[i]) {
            ++ground;
            ASSERT_EQ(alpha, 0u) << "ground pixel " << i << " is not transparent";
            continue;
        }
        ASSERT_EQ(alpha, 255u) << "cell pixel " << i;
        ASSERT_EQ(argb & 0xFFFFFFu, kPaletteRgb[expected.indices[i]]) << i;
    }
    // A picture with a ground to see through, and cells on it.
    EXPECT_GT(ground, expected.indices.size() / 10);
    EXPECT_LT(ground, expected.indices.size());
    quit(false);
}

TEST_F(DesktopWindow, KeepsEveryColumnOfThePictureAtItsLeastSize) {
    startWithTable();
    XClient x(server_->display());
    int w = 0, h = 0;
    ASSERT_TRUE(x.minimumSize(window_, w, h)) << "no least size for a window manager";
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // With no window manager to keep to it, a window made smaller is asked back.
    const struct {
        int askedW, askedH;
        Layout shown;
    } cases[] = {
        {641, 351, {641, 480, 0, 0, 641, 480}},
        {300, 200, {640, 480, 0, 0, 640, 480}},
        {1, 1, {640, 480, 0, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.askedW) + "x" + std::to_string(c.askedH));
        resize(c.askedW, c.askedH);
        EXPECT_EQ(waitForPicture(highScorePicture(), c.shown), "");
    }
    quit();
}

TEST_F(DesktopWindow, FullScreenAndBackWithoutAWindowManagerKeepTheWholePicture) {
    startWithTable();
    ASSERT_EQ(waitForPicture(highScorePicture(), kFullWindow), "");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key("alt+Return");
        // The whole 1280x1024 screen, the 4:3 picture between black bars above and below.
        EXPECT_EQ(waitForPicture(highScorePicture(), {1280, 1024, 0, 32, 1280, 960}), "")
            << "full screen";
        EXPECT_EQ(pictureFault(capture(), {1280, 1024, 0, 32, 1280, 960}), "");
        key("alt+Return");
        EXPECT_EQ(waitForPicture(highScorePicture(), kFullWindow), "") << "back in the window";
    }
    quit();
}

TEST_F(DesktopWindow, StartsInFullScreenWhenAsked) {
    startWithTable({"--fullscreen"});
    EXPECT_EQ(waitForPicture(highScorePicture(), {1280, 1024, 0, 32, 1280, 960}), "");
    key("alt+Return");
    EXPECT_EQ(waitForPicture(highScorePicture(), kFullWindow), "");
    quit();
}

TEST_F(DesktopWindow, TheSettingsFileCountsAsTheCommandLineDoes) {
    std::filesystem::create_directories(configDir_.file("morvex"));
    configDir_.write("morvex/morvex.conf", "# as the player keeps it\nfullscreen = yes\n");
    startWithTable();
    EXPECT_EQ(waitForPicture(highScorePicture(), {1280, 1024, 0, 32, 1280, 960}), "");
    quit();
}

TEST_F(DesktopWindow, TheIntegerScaleShowsWholeMultiplesOf640Columns) {
    startWithTable({"--scale", "integer"});
    EXPECT_EQ(waitForPicture(highScorePicture(), kFullWindow), "") << "two pixels a column";
    resize(1000, 1000);
    // Once 640x480, centred, where the fitting scale would fill 1000x750.
    EXPECT_EQ(waitForPicture(highScorePicture(), {1000, 1000, 180, 260, 640, 480}), "");
    EXPECT_EQ(pictureFault(capture(), {1000, 1000, 180, 260, 640, 480}), "");
    quit();
}

// At the first level a piece falls a row (14 pixels) in 0.8 s: hidden for three seconds, it would
// fall four rows if the clock ran on.
TEST_F(DesktopWindow, TheGameStandsStillWhileTheWindowIsHidden) {
    ASSERT_TRUE(startGame()) << gameOutput();
    ASSERT_EQ(onWindow("windowmove", "0 0").status, 0);
    key("Return");
    std::this_thread::sleep_for(400ms);
    const WindowPicture hiding = capture();
    const int before = pieceBottom(hiding);
    ASSERT_GT(before, 0) << "no piece in the well";
    const int after = pieceBottomAfterHiding(hiding, "windowunmap --sync", "windowmap --sync");
    ASSERT_GE(after, before) << "no picture of the game came back";
    EXPECT_LE(after - before, 14) << "the piece fell while nobody saw it";
    // And the game goes on from where it stood.
    EXPECT_TRUE(waitForThePieceBelow(after, 2s)) << "the piece no longer falls";
    key("Escape");
    std::this_thread::sleep_for(300ms);
    quit(false);
}

// Which value of "Starting level:" the options screen highlights: the highlight's white left edge
// is lit beside the value's text.
std::optional<int> highlightedLevel(const WindowPicture& p) {
    std::optional<int> level;
    for (int v = 0; v < 10; ++v) {
        const int x = 249 + 64 * (v % 5), y = 144 + 15 * (v / 5);
        if (p.at(x * p.width / ScreenServices::kWidth, y * p.height / ScreenServices::kHeight) ==
            0xFFFFFF) {
            if (level) return std::nullopt;
            level = v;
        }
    }
    return level;
}

struct RepeatCase {
    const char* mode;
    int keystrokes;  // for Space held a second
    int leeway;      // either way, for the time the xdotool processes take to start
};
void PrintTo(const RepeatCase& c, std::ostream* os) {
    *os << c.mode;
}

class HeldKey : public DesktopWindow, public ::testing::WithParamInterface<RepeatCase> {};

// Space held for a second on "Starting level:" steps the level once for each keystroke. The
// server repeats a held key after 300 ms every 300 ms: three repeats in the second, where the
// PC's repeat gives six (at 500 ms and then every 92 ms). A second lies half a PC period from
// the repeats before and after it; the counts of the three modes stay apart by more than the
// leeway.
TEST_P(HeldKey, GivesTheKeystrokesOfTheRepeatMode) {
    const RepeatCase& c = GetParam();
    XClient x(server_->display());
    ASSERT_TRUE(x.setKeyRepeat(300, 300));
    ASSERT_TRUE(startGame("dummy", {}, {"--key-repeat", c.mode})) << gameOutput();
    ASSERT_EQ(onWindow("windowmove", "0 0").status, 0);
    key("Down Down");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(highlightedLevel(capture()), std::optional<int>(0));
    onWindow("windowfocus --sync");
    xdotool("keydown space");
    std::this_thread::sleep_for(1s);
    xdotool("keyup space");
    std::this_thread::sleep_for(300ms);
    const std::optional<int> level = highlightedLevel(capture());
    ASSERT_TRUE(level) << "no single level highlighted";
    EXPECT_GE(*level, c.keystrokes - c.leeway);
    EXPECT_LE(*level, c.keystrokes + c.leeway);
    quit(false);
}

INSTANTIATE_TEST_SUITE_P(DesktopWindow, HeldKey,
                         ::testing::Values(RepeatCase{"pc", 7, 1}, RepeatCase{"desktop", 4, 1},
                                           RepeatCase{"off", 1, 0}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace morvex
