// The window's first frame on a real X server, as the server shows it before the game draws
// anything more: the whole picture, although only its lit rows are sent.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/palette.h"
#include "platform/screen_services.h"
#include "platform/sdl/sdl_host.h"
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

// The first window pixel that differs from the picture scaled into the window's width x height
// with its black bars, or "" when none does.
std::string firstDifference(const testing::WindowPicture& window, const uint8_t* picture) {
    // The widest 4:3 box that fits, each source row and column as many window rows and columns
    // as its start and the next one's give.
    int pictureW = window.width, pictureH = window.width * 3 / 4;
    if (pictureH > window.height) {
        pictureH = window.height;
        pictureW = window.height * 4 / 3;
    }
    const int left = (window.width - pictureW) / 2, top = (window.height - pictureH) / 2;
    std::vector<int> sourceColumn(window.width, -1), sourceRow(window.height, -1);
    for (int x = 0; x < ScreenServices::kWidth; ++x)
        for (int c = left + x * pictureW / ScreenServices::kWidth;
             c < left + (x + 1) * pictureW / ScreenServices::kWidth; ++c)
            sourceColumn[c] = x;
    for (int y = 0; y < ScreenServices::kHeight; ++y)
        for (int r = top + y * pictureH / ScreenServices::kHeight;
             r < top + (y + 1) * pictureH / ScreenServices::kHeight; ++r)
            sourceRow[r] = y;
    for (int r = 0; r < window.height; ++r) {
        for (int c = 0; c < window.width; ++c) {
            const bool inPicture = sourceRow[r] >= 0 && sourceColumn[c] >= 0;
            const uint32_t want =
                inPicture
                    ? kPaletteRgb[picture[sourceRow[r] * ScreenServices::kWidth + sourceColumn[c]]]
                    : kPaletteRgb[kBlack];
            if (window.at(c, r) != want) {
                std::ostringstream out;
                out << "window pixel " << c << "," << r << " is " << std::hex << window.at(c, r)
                    << ", not " << want;
                return out.str();
            }
        }
    }
    return "";
}

TEST(FirstFrame, ShowsTheWholePictureItsDarkRowsIncluded) {
    ASSERT_TRUE(testing::programInstalled("Xvfb")) << "Xvfb is not installed";
    // A white root window shows wherever the frame leaves the window bare.
    testing::XvfbServer server("1280x1024x24", false, true);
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
    // once the server has drawn it.
    std::string fault = "no capture";
    for (auto until = std::chrono::steady_clock::now() + 3s;
         !fault.empty() && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(20ms)) {
        testing::WindowPicture picture;
        if (x.capture(info.info.x11.window, picture))
            fault = firstDifference(picture, screen.page(screen.visualPage()));
    }
    EXPECT_EQ(fault, "");
}

}  // namespace
}  // namespace morvex
