// SPDX-License-Identifier: GPL-2.0-or-later
// The window's first frame on a real X server, as the server shows it before the game draws
// anything more: the whole picture, although only its lit rows are sent.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/window/sdl_host.h"
#include "platform/palette.h"
#include "platform/screen_services.h"
#include "xvfb/window_picture.h"
#include "xvfb/xvfb_session.h"
// Last: they bring in Xlib.
#include <SDL_syswm.h>

#include "xvfb/x_client.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;

// The first wait's end, on the program's clock, which starts with the host: time enough to open
// the window and present, however slow the build.
constexpr int64_t kFirstWaitUs = 1000000;

TEST(FirstFrame, ShowsTheWholePictureItsDarkRowsIncluded) {
    ASSERT_TRUE(testing::programInstalled("Xvfb")) << "Xvfb is not installed";
    // A white root window shows wherever the frame leaves the window bare.
    testing::XvfbServer server("1280x1024x24", testing::XvfbServer::Root::White);
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SdlHost host;
    ScreenServices screen(host);
    host.attachScreen(screen);
    ASSERT_TRUE(screen.openGraphics());
    // Lit rows at both edges and in bands, each lit row with dark pixels too, and dark rows
    // between them.
    screen.setFillColour(kWhite);
    screen.fillBar(0, 0, ScreenServices::kWidth - 1, 0);
    screen.setFillColour(kRed);
    screen.fillBar(100, 10, 300, 40);
    screen.writePixel(ScreenServices::kWidth - 1, 175, kBlue);
    screen.setFillColour(kYellow);
    screen.fillBar(320, 200, 330, 201);
    screen.fillBar(0, ScreenServices::kHeight - 1, 10, ScreenServices::kHeight - 1);
    KeyQueue keys;
    host.waitUntil(kFirstWaitUs, false, keys);

    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    testing::XClient x(server.display());
    ASSERT_TRUE(x.connected());
    // The game draws nothing more while the test looks, so the window shows its first frame
    // once the server has drawn it: every pixel of each block the colour of its source pixel.
    const uint8_t* page = screen.page(screen.visualPage());
    const std::vector<uint8_t> expected(page,
                                        page + ScreenServices::kWidth * ScreenServices::kHeight);
    const testing::Layout layout{1280, 960, 0, 0, 1280, 960};
    std::string fault = "no capture";
    for (auto until = std::chrono::steady_clock::now() + 3s;
         !fault.empty() && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
        testing::WindowPicture picture;
        if (!x.capture(info.info.x11.window, picture)) continue;
        fault = testing::pictureFault(picture, layout);
        if (fault.empty()) fault = testing::mismatch(picture, expected, layout);
    }
    EXPECT_EQ(fault, "");
}

}  // namespace
}  // namespace morvex
