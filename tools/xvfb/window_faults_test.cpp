// SPDX-License-Identifier: GPL-2.0-or-later
// The real game in a real window when the world around it misbehaves: no sound device, no
// display or a display that goes away, the window hidden and shown again, shrunk to a single
// pixel, the keyboard focus taken away with a key held down. The game must go on (its picture
// right and its keys answered) or stop with its message; it must never hang or crash. Each test
// has an X server of its own on a free display number.
#include <gtest/gtest.h>
#include <signal.h>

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
using testing::kGamePath;
using testing::kOtherDisplays;

// The high-score table that F1 shows in a fresh directory, as the headless runner draws it.
const std::vector<uint8_t>& highScorePicture() {
    static const std::vector<uint8_t> picture =
        testing::headlessPicture({"wait 300", "key F1", "wait 500"});
    return picture;
}

class WindowFaults : public testing::GameWindowTest {
  protected:
    // The game goes on: at its full size the window shows the table after F1, just as the
    // headless runner does, and Ctrl-Q then ends it with status 1 and nothing printed.
    void expectTheGameGoesOnAndQuits() {
        ASSERT_TRUE(game_->running()) << gameOutput() << gameErrors();
        ASSERT_EQ(onWindow("windowsize", "1280 960").status, 0);
        ASSERT_EQ(onWindow("windowmove", "0 0").status, 0);
        key("F1");
        EXPECT_EQ(waitForPicture(highScorePicture()), "");
        key("x");
        std::this_thread::sleep_for(300ms);
        key("ctrl+q");
        const std::optional<int> status = game_->waitForExit(5s);
        ASSERT_TRUE(status) << "the game does not answer Ctrl-Q";
        EXPECT_EQ(*status, 1);
        EXPECT_EQ(gameOutput(), "");
    }
};

// With a sound driver that does not exist the game plays silent: options clicks, a game with its
// tones, and the rest as usual.
TEST_F(WindowFaults, WithoutASoundDeviceTheGamePlaysSilent) {
    ASSERT_TRUE(startGame("nosuchdriver")) << gameOutput();
    key("space space Down space");
    key("Return");
    std::this_thread::sleep_for(300ms);
    key("Down Down Down");
    std::this_thread::sleep_for(500ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// The sound device opens once the window shows, before any tone, so that no effect waits for it:
// SDL's disk driver makes its file when the device opens.
TEST_F(WindowFaults, TheSoundDeviceOpensOnceTheWindowShows) {
    const std::string heard = outputDir_.file("heard.raw");
    ASSERT_TRUE(startGame("disk", {{"SDL_DISKAUDIOFILE", heard}})) << gameOutput();
    for (auto until = std::chrono::steady_clock::now() + 3s;
         !std::filesystem::exists(heard) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(std::filesystem::exists(heard)) << "no sound device with the window shown";
    expectTheGameGoesOnAndQuits();
}

// A display number that no X server of this machine holds: none has its lock file or its socket
// file. The servers of the tests take the lowest numbers free, so one freed here could be taken
// by a test running beside this one before the game looks; none takes one this high.
std::string displayWithNoServer() {
    for (int number = 4000;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X" + n + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + n))
            return ":" + n;
    }
}

// A display that is named but has no server behind it: the message of the screen services, in
// text mode, and status 1, after start-up has made the high-score file.
TEST_F(WindowFaults, ADisplayWithNoServerStopsWithTheGraphicsMessage) {
    const std::string display = displayWithNoServer();
    ChildProcess game({kGamePath}, gameDir_.path(),
                      {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}}, kOtherDisplays,
                      outputDir_.file("stdout"), outputDir_.file("stderr"));
    const std::optional<int> status = game.waitForExit(5s);
    ASSERT_TRUE(status) << "the game hangs";
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(gameOutput().rfind("Graphics not initialised", 0), 0u) << gameOutput();
    EXPECT_EQ(gameDir_.read("hiscores.mvx").size(), 330u);
}

// The display going away under a running game ends it: no hang, and not by a signal.
TEST_F(WindowFaults, TheDisplayGoingAwayEndsTheGame) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(300ms);
    server_.reset();
    const std::optional<int> status = game_->waitForExit(5s);
    ASSERT_TRUE(status) << "the game hangs without its display";
    EXPECT_LT(*status, 128) << "the game was ended by signal " << *status - 128;
    EXPECT_EQ(gameDir_.read("hiscores.mvx").size(), 330u);
}

// Minimised (hidden from the screen) during a game and shown again: the game goes on.
TEST_F(WindowFaults, HiddenAndShownAgainTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(onWindow("windowminimize").status, 0);
    ASSERT_EQ(onWindow("windowunmap --sync").status, 0);
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(onWindow("windowmap --sync").status, 0);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// Shrunk to a single pixel, the smallest window there is, and grown back: nothing is lost.
TEST_F(WindowFaults, ShrunkToOnePixelAndGrownBackTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    for (const char* size : {"1 1", "2 1", "1 2", "3 3"}) {
        ASSERT_EQ(onWindow("windowsize", size).status, 0);
        std::this_thread::sleep_for(150ms);
        key("Left Right");
    }
    std::this_thread::sleep_for(300ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

// The focus goes to another window while a key is held down, and comes back after the key is
// let go elsewhere: the key must not stay held, and the game goes on.
TEST_F(WindowFaults, FocusLostWithAKeyHeldAndRegainedTheGameGoesOn) {
    ASSERT_TRUE(startGame()) << gameOutput();
    key("Return");
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(onWindow("windowfocus --sync").status, 0);
    testing::XClient x(server_->display());
    ASSERT_TRUE(x.connected());
    ASSERT_FALSE(x.keyHeld("Left"));
    ASSERT_EQ(xdotool("keydown Left").status, 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(x.keyHeld("Left")) << "the key is not held while the focus goes";
    // The root window: the only window at depth 0, its number on a line of its own.
    std::istringstream lines(xdotool("search --maxdepth 0 ''").output);
    std::string root;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) root = line;
    ASSERT_FALSE(root.empty());
    ASSERT_EQ(xdotool("windowfocus --sync " + root).status, 0);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(xdotool("keyup Left").status, 0);
    EXPECT_FALSE(x.keyHeld("Left"));
    std::this_thread::sleep_for(300ms);
    key("Escape");
    std::this_thread::sleep_for(300ms);
    expectTheGameGoesOnAndQuits();
}

}  // namespace
}  // namespace morvex
