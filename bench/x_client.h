// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's one X client, linked with the X libraries: it sees every change of the screen
// as it happens (DAMAGE on the root window), reads pixels back, types keys and clicks as a
// keyboard and a mouse would (XTEST), and shows pictures in a window of its own from memory it
// shares with the server (MIT-SHM), as SDL's window surface does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen_areas.h"
#include "xvfb/xvfb_session.h"

namespace morvex::bench {

// Xvfb with a black root, so that the first thing a program paints stands out.
class XServer : public testing::XvfbServer {
  public:
    explicit XServer(const std::string& screen = "1280x1024x24")
        : XvfbServer(screen, Root::Black) {}
};

// A window of the client's own with an image of 32-bit pixels in shared memory.
struct ShmWindow {
    unsigned long window = 0;
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stridePixels = 0;
};

class XClient {
  public:
    // What the client hears of: every change of the screen, or only what concerns itself (a
    // client that only shows would otherwise be woken by its own pictures).
    enum class Watch { Screen, Itself };
    // Connects to the display (empty: $DISPLAY).
    explicit XClient(const std::string& display, Watch watch = Watch::Screen);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ready() const { return ready_; }

    // Waits up to timeoutUs for changes of the screen and returns all that have come, each with
    // the time it was read; empty when none came.
    std::vector<Damage> damages(int64_t timeoutUs);
    // Drops every change reported so far.
    void forgetDamages();
    // True when the rectangle of the screen holds a pixel that is not black.
    bool anyLit(const Damage& area);
    // The screen's pixels in a rectangle, as 0xRRGGBB a row at a time; empty when unreadable.
    std::vector<uint32_t> pixels(int x, int y, int width, int height);
    // The mapped windows on the screen.
    std::vector<ScreenWindow> windows();

    // Moves the pointer: without a window manager the keyboard goes to the window under it.
    void pointTo(int x, int y);
    // Presses and releases a key, named as X names its keysyms ("space", "Return", "Left");
    // returns the time of the press.
    int64_t tap(const char* keysym);
    // Moves the pointer there, lets the program see it come (a menu may take a click only on
    // the entry the pointer has entered), and clicks the first button.
    void click(int x, int y);

    // Opens a mapped window at the top left with a shared image of its size; false when the
    // server cannot share memory or has no 32-bit pixels.
    bool openShmWindow(int width, int height, ShmWindow& out);
    // Sends the areas of the shared image to its window, one put each, the last asking for the
    // server's report that it has copied them, and flushes.
    void putAreas(const ShmWindow& w, const std::vector<Damage>& areas);
    // Waits until the server has copied the last put, after which the image may be written again.
    void awaitCopied();

  private:
    struct State;
    State* state_;
    bool ready_ = false;
};

}  // namespace morvex::bench
