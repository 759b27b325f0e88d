// SPDX-License-Identifier: GPL-2.0-or-later
// The real game on a Wayland compositor of its own, as SDL runs it when told to use Wayland: its
// picture equals the headless runner's block for block, and keys typed there, resizing and full
// screen act as they do under X.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/read_file.h"
#include "tests/temp_dir.h"
#include "wayland/sway_session.h"
#include "xvfb/headless_picture.h"

namespace morvex::testing {
namespace {

using namespace std::chrono_literals;

// The output is the tiled window, borderless: the picture at 4:3 in the middle of 1280x1024.
constexpr Layout kTiled{SwaySession::kOutputW, SwaySession::kOutputH, 0, 32, 1280, 960};

class OnWayland : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"sway", "grim", "wtype"})
            ASSERT_TRUE(programInstalled(tool)) << tool << " is not installed";
        session_ = std::make_unique<SwaySession>();
        ASSERT_FALSE(session_->socket().empty()) << "sway did not start: " << session_->log();
    }

    void start(const std::vector<std::string>& args = {}) {
        std::map<std::string, std::string> set = session_->environment();
        set["SDL_VIDEODRIVER"] = "wayland";
        set["SDL_AUDIODRIVER"] = "dummy";
        set["XDG_CONFIG_HOME"] = configDir_.path();
        // A sanitized game's leak check cannot tell what the compositor's client libraries keep
        // (they have no frame pointers to name them by) from the game's own; the game's own
        // leaks are looked for in the same game under X, in the window tests.
        const char* asan = std::getenv("ASAN_OPTIONS");
        set["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
        std::vector<std::string> argv = {MORVEX_GAME_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ = std::make_unique<ChildProcess>(
            argv, gameDir_.path(), set, std::vector<std::string>{"DISPLAY"},
            outputDir_.file("stdout"), outputDir_.file("stderr"));
    }

    // Waits up to five seconds for the area to show the picture laid out as l ("" when it does).
    std::string waitForPicture(const std::vector<uint8_t>& expected, const Layout& l,
                               const std::string& area = "") {
        std::string fault = "no capture";
        for (auto until = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < until;) {
            WindowPicture picture;
            if (session_->capture(picture, area)) fault = mismatch(picture, expected, l);
            if (fault.empty()) break;
            if (!game_->running()) return "the game ended: " + readFile(outputDir_.file("stdout"));
            std::this_thread::sleep_for(100ms);
        }
        return fault;
    }

    void type(const std::string& keys) {
        const CommandResult typed = session_->type(keys);
        EXPECT_EQ(typed.status, 0) << "wtype " << keys << ": " << typed.output;
    }

    TempDir gameDir_, outputDir_, configDir_;
    std::unique_ptr<SwaySession> session_;
    std::unique_ptr<ChildProcess> game_;
};

TEST_F(OnWayland, ShowsTheRunnersPictureAndAnswersTheKeyboard) {
    start();
    // The options screen's spinners never stand still: the table that F1 shows does.
    std::this_thread::sleep_for(1s);
    type("-k F1");
    EXPECT_EQ(waitForPicture(highScorePicture(), kTiled), "");
}

TEST_F(OnWayland, CtrlQEndsTheProgramAsUnderX) {
    start();
    std::this_thread::sleep_for(1s);
    type("-M ctrl -k q -m ctrl");
    EXPECT_EQ(game_->waitForExit(5s), std::optional<int>(1))
        << readFile(outputDir_.file("stdout")) << readFile(outputDir_.file("stderr"));
}

TEST_F(OnWayland, ARightSizedFloatingWindowAndFullScreenKeepTheLayout) {
    start();
    std::this_thread::sleep_for(1s);
    type("-k F1");
    ASSERT_EQ(waitForPicture(highScorePicture(), kTiled), "");
    // A floating window of 800x700 at the output's corner shows 800x600 at its middle.
    const CommandResult moved = session_->run(
        "swaymsg '[title=\"^Morvex$\"] floating enable, resize set 800 700, move position 0 0'");
    ASSERT_EQ(moved.status, 0) << moved.output;
    EXPECT_EQ(waitForPicture(highScorePicture(), {800, 700, 0, 50, 800, 600}, "0,0 800x700"), "");
    // Alt+Enter makes it cover the output, and again gives the window back.
    type("-M alt -k Return -m alt");
    EXPECT_EQ(waitForPicture(highScorePicture(), kTiled), "");
    type("-M alt -k Return -m alt");
    EXPECT_EQ(waitForPicture(highScorePicture(), {800, 700, 0, 50, 800, 600}, "0,0 800x700"), "");
}

TEST_F(OnWayland, StartsInFullScreenWhenAsked) {
    start({"--fullscreen"});
    std::this_thread::sleep_for(1s);
    type("-k F1");
    EXPECT_EQ(waitForPicture(highScorePicture(), kTiled), "");
}

}  // namespace
}  // namespace morvex::testing
