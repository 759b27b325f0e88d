// SPDX-License-Identifier: GPL-2.0-or-later
// The game's window under a window manager, as on a desktop: full screen asked of the window
// manager and back, the least size that the window manager keeps, and minimising, which stops
// the game's clock until the window is restored.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: it brings in Xlib.
#include "xvfb/game_window.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::highScorePicture;
using testing::Layout;
using testing::WindowPicture;
using testing::XClient;

class UnderAWindowManager : public testing::GameWindowTest {
  protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testing::programInstalled("openbox")) << "openbox is not installed";
        manager_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"openbox", "--sm-disable"}, managerHome_.path(),
            std::map<std::string, std::string>{{"DISPLAY", server_->display()},
                                               {"HOME", managerHome_.path()}},
            std::vector<std::string>{"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"},
            managerHome_.file("stdout"), managerHome_.file("stderr"));
        XClient x(server_->display());
        for (auto until = std::chrono::steady_clock::now() + 5s;
             !x.windowManagerRuns() && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(x.windowManagerRuns()) << "openbox did not start";
        ASSERT_TRUE(startGame()) << gameOutput() << gameErrors();
        // Small enough that the window and its frame lie wholly on the screen. A window manager
        // still placing a newly mapped window may put it back at the size it was mapped with:
        // the request is made again until the window has the size.
        int sized = -1;
        for (int attempt = 0; attempt < 3 && sized != 0; ++attempt)
            sized = onWindow("windowsize --sync", "800 600").status;
        ASSERT_EQ(sized, 0);
        ASSERT_EQ(onWindow("windowmove --sync", "100 100").status, 0);
    }
    void TearDown() override {
        GameWindowTest::TearDown();
        manager_.reset();
    }
    // The window's picture, once the X server will give it: under a window manager a window can
    // for a moment be one that the server cannot read (not wholly on the screen, or not mapped)
    // while the manager settles it.
    bool captureWithin(XClient& x, WindowPicture& picture, std::chrono::milliseconds wait) {
        for (const auto until = std::chrono::steady_clock::now() + wait;;) {
            if (x.capture(window_, picture)) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(50ms);
        }
    }
    void quitFromTheTable() {
        key("x");
        std::this_thread::sleep_for(300ms);
        key("ctrl+q");
        EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(1));
    }

    testing::TempDir managerHome_;
    std::unique_ptr<ChildProcess> manager_;
};

TEST_F(UnderAWindowManager, FullScreenAndBackKeepTheWholePicture) {
    key("F1");
    ASSERT_EQ(waitForPicture(highScorePicture(), {800, 600, 0, 0, 800, 600}), "");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        key("alt+Return");
        EXPECT_EQ(waitForPicture(highScorePicture(), {1280, 1024, 0, 32, 1280, 960}), "")
            << "full screen";
        key("alt+Return");
        EXPECT_EQ(waitForPicture(highScorePicture(), {800, 600, 0, 0, 800, 600}), "")
            << "back in the window";
    }
    quitFromTheTable();
}

TEST_F(UnderAWindowManager, KeepsTheWindowAtItsLeastSize) {
    key("F1");
    ASSERT_EQ(onWindow("windowsize --sync", "300 200").status, 0);
    EXPECT_EQ(waitForPicture(highScorePicture(), {640, 480, 0, 0, 640, 480}), "");
    quitFromTheTable();
}

TEST_F(UnderAWindowManager, MinimisedTheGameStandsStill) {
    XClient x(server_->display());
    key("Return");
    std::this_thread::sleep_for(400ms);
    WindowPicture picture;
    ASSERT_TRUE(captureWithin(x, picture, 2s)) << onWindow("getwindowgeometry").output;
    const int before = pieceBottom(picture);
    ASSERT_GT(before, 0) << "no piece in the well";
    // Restored, the window is mapped again and shows its picture within a moment.
    const int after =
        pieceBottomAfterHiding(picture, "windowminimize --sync", "windowactivate --sync");
    ASSERT_GE(after, before) << onWindow("getwindowgeometry").output;
    EXPECT_LE(after - before, 14) << "the piece fell while the window was minimised";
    EXPECT_TRUE(waitForThePieceBelow(after, 2s)) << "the piece no longer falls";
    key("Escape");
    std::this_thread::sleep_for(300ms);
    key("ctrl+q");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(1));
}

}  // namespace
}  // namespace morvex
