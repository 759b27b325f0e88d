// SPDX-License-Identifier: GPL-2.0-or-later
// The real game in a real window: each test starts a private X server, runs the game in an empty
// directory against it and drives it the way a player and a window manager would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: it brings in Xlib.
#include "xvfb/game_window.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::CommandResult;
using testing::kGamePath;
using testing::kOtherDisplays;
using testing::Layout;
using testing::pictureFault;
using testing::programInstalled;
using testing::readFile;
using testing::runCommand;
using testing::TempDir;
using testing::WindowPicture;
using testing::XClient;
using testing::XvfbServer;

constexpr size_t kDefaultHighScoreBytes = 330;

// Each test starts with the game's window open on the options screen.
class GameWindow : public testing::GameWindowTest {
  protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(startGame()) << "no window titled Morvex: " << gameOutput();
    }
};

TEST_F(GameWindow, CtrlQEndsWithStatus1AndTheDefaultHighScores) {
    ASSERT_EQ(xdotool("key ctrl+q").status, 0);
    const std::optional<int> status = game_->waitForExit(5s);
    ASSERT_TRUE(status) << "the game did not end";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{"hiscores.mvx"});
    EXPECT_EQ(gameDir_.read("hiscores.mvx").size(), kDefaultHighScoreBytes);
    EXPECT_EQ(gameOutput(), "");
}

TEST_F(GameWindow, ClosingTheWindowEndsWithStatus1) {
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    ASSERT_TRUE(x.requestClose(window_));
    const std::optional<int> status = game_->waitForExit(5s);
    ASSERT_TRUE(status) << "the game did not end";
    EXPECT_EQ(*status, 1);
    // The game itself ended: not the X library over a window or a connection that vanished,
    // which says so on the standard error and exits with 1 as well.
    EXPECT_EQ(gameOutput(), "");
    const std::string errors = gameErrors();
    EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("X connection"), std::string::npos) << errors;
    EXPECT_EQ(gameDir_.names(), std::vector<std::string>{"hiscores.mvx"});
}

TEST_F(GameWindow, ShowsThePictureAt4To3ScaledByBlocksAndLetterboxed) {
    EXPECT_NE(xdotool("getwindowgeometry " + std::to_string(window_)).output.find("1280x960"),
              std::string::npos)
        << "the largest default size that fits 1280x1024 is 1280x960";
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    // With no window manager the window stays where it is put: wholly on the 1280x1024 screen.
    ASSERT_EQ(xdotool("windowmove " + std::to_string(window_) + " 0 0").status, 0);
    const Layout layouts[] = {
        {1280, 960, 0, 0, 1280, 960},     // the default: the picture fills the window
        {1280, 800, 107, 0, 1066, 800},   // wider than 4:3: bars left and right
        {1000, 1000, 0, 125, 1000, 750},  // taller: bars above and below
        {800, 480, 80, 0, 640, 480},      // the least height: one window column for each
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.windowW) + "x" + std::to_string(l.windowH));
        ASSERT_EQ(xdotool("windowsize " + std::to_string(window_) + " " +
                          std::to_string(l.windowW) + " " + std::to_string(l.windowH))
                      .status,
                  0);
        // The window follows within a few frames; a capture may fall before that.
        std::string fault = "no capture";
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            WindowPicture picture;
            ASSERT_TRUE(x.capture(window_, picture));
            fault = pictureFault(picture, l);
            if (fault.empty()) break;
            std::this_thread::sleep_for(50ms);
        }
        EXPECT_EQ(fault, "");
    }
    ASSERT_EQ(xdotool("key ctrl+q").status, 0);
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(1));
}

// F1 arrives as 0 and its scan code, and the options screen shows the high-score table, a
// still picture on the other page.
TEST_F(GameWindow, F1ShowsTheSameHighScoreTableAsTheHeadlessRunner) {
    const std::vector<uint8_t> expected =
        testing::headlessPicture({"wait 300", "key F1", "wait 500"});
    ASSERT_EQ(xdotool("key F1").status, 0);
    EXPECT_EQ(waitForPicture(expected), "");
}

// The falling piece's leftmost column and top row in the well of a captured window, in the game's
// pixels; -1 when the well is empty.
std::pair<int, int> pieceCorner(const WindowPicture& p) {
    int left = -1;
    int top = -1;
    for (int x = 232; x < 408; ++x)
        for (int y = 0; y < 350; ++y) {
            if (p.at(x * p.width / 640, y * p.height / 350) == 0) continue;
            if (left < 0) left = x;
            if (top < 0 || y < top) top = y;
        }
    return {left, top};
}

// The Pause key, or F12 in its stead, holds the whole program: for three seconds nothing falls or
// changes while the title says so, the key that ends the pause moves nothing, and then the game
// goes on under its own title.
class PauseKeys : public GameWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string title() { return onWindow("getwindowname").output; }
};

TEST_P(PauseKeys, HoldTheGameUntilTheNextKeyWhichTheyAndItSwallow) {
    XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    key("Return");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(title(), "Morvex\n");
    key(GetParam());
    std::this_thread::sleep_for(200ms);
    WindowPicture before, during, after, later;
    ASSERT_TRUE(x.capture(window_, before));
    EXPECT_EQ(title(), "Morvex (paused)\n");
    // At level 0 the piece falls a row every 800 ms.
    std::this_thread::sleep_for(3s);
    key("shift");  // no key of its own: the pause goes on
    ASSERT_TRUE(x.capture(window_, during));
    EXPECT_TRUE(during.rgb == before.rgb) << "the picture changed during the pause";
    EXPECT_EQ(title(), "Morvex (paused)\n");
    key("Left");
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(x.capture(window_, after));
    EXPECT_EQ(title(), "Morvex\n");
    const auto [left, top] = pieceCorner(before);
    ASSERT_GE(left, 0) << "no piece in the well";
    EXPECT_EQ(pieceCorner(after).first, left) << "the key that ended the pause moved the piece";
    EXPECT_LE(pieceCorner(after).second - top, 14) << "the piece fell on during the pause";
    key("Left");
    std::this_thread::sleep_for(1800ms);
    ASSERT_TRUE(x.capture(window_, later));
    EXPECT_LT(pieceCorner(later).first, left) << "a key after the pause did not reach the game";
    EXPECT_GT(pieceCorner(later).second, pieceCorner(after).second) << "the game did not go on";
    EXPECT_TRUE(game_->running());
}

INSTANTIATE_TEST_SUITE_P(GameWindow, PauseKeys, ::testing::Values("Pause", "F12"));

TEST(GameWithoutDisplay, SaysGraphicsNotInitialisedAndEndsWithStatus1) {
    TempDir gameDir, outputDir;
    ChildProcess game({kGamePath}, gameDir.path(), {{"SDL_AUDIODRIVER", "dummy"}}, kOtherDisplays,
                      outputDir.file("stdout"), outputDir.file("stderr"));
    const std::optional<int> status = game.waitForExit(5s);
    ASSERT_TRUE(status) << "the game did not end";
    EXPECT_EQ(*status, 1);
    const std::string output = readFile(outputDir.file("stdout"));
    EXPECT_EQ(output.rfind("Graphics not initialised", 0), 0u) << output;
    EXPECT_EQ(output.substr(output.size() - 2), "\r\n");
    // Start-up creates the high-score file before it enters graphics.
    EXPECT_EQ(gameDir.read("hiscores.mvx").size(), kDefaultHighScoreBytes);
}

}  // namespace
}  // namespace morvex
