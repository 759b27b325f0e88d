// SPDX-License-Identifier: GPL-2.0-or-later
// The real game in a real window, for the window tests: a private X server, the game started
// against it in an empty directory and driven with xdotool, and its window compared block for
// block with the picture the headless runner draws. Include it last: it brings in Xlib, whose
// macros clash with names in other headers.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "platform/screen_services.h"
#include "tests/read_file.h"
#include "tests/run_command.h"
#include "tests/temp_dir.h"
#include "xvfb/headless_picture.h"
#include "xvfb/window_picture.h"
#include "xvfb/xvfb_session.h"
// Last: Xlib's macros would clash with names in the headers above.
#include "xvfb/x_client.h"

namespace morvex::testing {

inline const char* const kGamePath = MORVEX_GAME_PATH;

// Variables that would lead the game to some other display than the one a test gives it.
inline const std::vector<std::string> kOtherDisplays = {"DISPLAY", "WAYLAND_DISPLAY",
                                                        "SDL_VIDEODRIVER"};

// A test with its own X server; the X tools are installed with the test packages, so their
// absence is a failure.
class GameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(programInstalled("Xvfb") && programInstalled("xdotool"))
            << "Xvfb or xdotool is not installed";
        server_ = std::make_unique<XvfbServer>();
        ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
    }

    void TearDown() override {
        // A key left held would stay held in the server for whatever comes next.
        if (server_ && !server_->display().empty())
            xdotool("keyup ctrl q Left Right Up Down Return space Escape");
        game_.reset();
        server_.reset();
    }

    // Starts the game against this test's server with the variables of set; false when no
    // window; args: the game's command line. The settings file is looked for in an empty
    // directory, unless set names another.
    bool startGame(const std::string& audioDriver = "dummy",
                   std::map<std::string, std::string> set = {},
                   const std::vector<std::string>& args = {}) {
        set["DISPLAY"] = server_->display();
        set["SDL_AUDIODRIVER"] = audioDriver;
        set.emplace("XDG_CONFIG_HOME", configDir_.path());
        std::vector<std::string> argv = {kGamePath};
        argv.insert(argv.end(), args.begin(), args.end());
        game_ =
            std::make_unique<ChildProcess>(argv, gameDir_.path(), set, kOtherDisplays,
                                           outputDir_.file("stdout"), outputDir_.file("stderr"));
        const CommandResult found = xdotool("search --sync --name '^Morvex$'");
        window_ = std::strtoul(found.output.c_str(), nullptr, 10);
        return window_ != 0;
    }

    CommandResult xdotool(const std::string& arguments) {
        return runCommand("DISPLAY=" + server_->display() + " timeout 5 xdotool " + arguments +
                          " 2>&1");
    }
    CommandResult onWindow(const std::string& command, const std::string& rest = "") {
        return xdotool(command + " " + std::to_string(window_) + (rest.empty() ? "" : " " + rest));
    }
    // Keys go to the window that has the focus; without a window manager the test gives it.
    // A key that xdotool could not send fails the test: the game never saw it.
    void key(const std::string& keys) {
        const CommandResult focus = onWindow("windowfocus --sync");
        EXPECT_EQ(focus.status, 0) << "windowfocus: " << focus.output;
        const CommandResult sent = xdotool("key " + keys);
        EXPECT_EQ(sent.status, 0) << "key " << keys << ": " << sent.output;
    }

    // Waits up to three seconds for the window to show the picture laid out as l; "" when it
    // does, else what was last wrong.
    std::string waitForPicture(const std::vector<uint8_t>& expected,
                               const Layout& l = {1280, 960, 0, 0, 1280, 960}) {
        XClient x(server_->display());
        if (!x.connected()) return "no X connection";
        std::string fault = "no capture";
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
             std::chrono::steady_clock::now() < until;) {
            WindowPicture picture;
            if (x.capture(window_, picture)) fault = mismatch(picture, expected, l);
            if (fault.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fault;
    }

    // Hides the window with the xdotool command hide for three seconds and shows it again with
    // show, then gives the falling piece's bottom (as pieceBottom) once the window holds the
    // game's picture: until the game has drawn into it, a newly mapped window holds whatever the
    // server leaves there. Waits up to two seconds for a picture that agrees with before beside
    // the well; -1 when none came or a command failed.
    int pieceBottomAfterHiding(const WindowPicture& before, const std::string& hide,
                               const std::string& show);
    // Waits up to timeout for the falling piece's bottom to pass row.
    bool waitForThePieceBelow(int row, std::chrono::seconds timeout);

    std::string gameOutput() const { return readFile(outputDir_.file("stdout")); }
    std::string gameErrors() const { return readFile(outputDir_.file("stderr")); }

    TempDir gameDir_;
    TempDir outputDir_;
    TempDir configDir_;
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<ChildProcess> game_;
    unsigned long window_ = 0;
};

// The well's first and last columns on the game's screen.
constexpr int kWellLeft = 230;
constexpr int kWellRight = 409;

// The lowest lit row of the well (source rows), where the falling piece's bottom is while the
// well holds only the piece; -1 when the well is dark.
inline int pieceBottom(const WindowPicture& p) {
    for (int y = ScreenServices::kHeight - 1; y >= 0; --y)
        for (int x = kWellLeft; x <= kWellRight; ++x)
            if (p.at(x * p.width / ScreenServices::kWidth, y * p.height / ScreenServices::kHeight))
                return y;
    return -1;
}

// Whether the two pictures, of one size, agree everywhere but in the well's columns.
inline bool sameBesideTheWell(const WindowPicture& a, const WindowPicture& b) {
    if (a.width != b.width || a.height != b.height) return false;
    const int wellLeft = kWellLeft * a.width / ScreenServices::kWidth;
    const int wellRight = (kWellRight + 1) * a.width / ScreenServices::kWidth;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((x < wellLeft || x >= wellRight) && a.at(x, y) != b.at(x, y)) return false;
    return true;
}

inline int GameWindowTest::pieceBottomAfterHiding(const WindowPicture& before,
                                                  const std::string& hide,
                                                  const std::string& show) {
    const CommandResult hidden = onWindow(hide);
    EXPECT_EQ(hidden.status, 0) << hide << ": " << hidden.output;
    if (hidden.status != 0) return -1;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const CommandResult shown = onWindow(show);
    EXPECT_EQ(shown.status, 0) << show << ": " << shown.output;
    if (shown.status != 0) return -1;
    XClient x(server_->display());
    WindowPicture picture;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (x.capture(window_, picture) && sameBesideTheWell(picture, before))
            return pieceBottom(picture);
    return -1;
}

inline bool GameWindowTest::waitForThePieceBelow(int row, std::chrono::seconds timeout) {
    XClient x(server_->display());
    WindowPicture picture;
    for (auto until = std::chrono::steady_clock::now() + timeout;
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (x.capture(window_, picture) && pieceBottom(picture) > row) return true;
    return false;
}

}  // namespace morvex::testing
