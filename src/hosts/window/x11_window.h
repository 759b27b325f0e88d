// SPDX-License-Identifier: GPL-2.0-or-later
// What SDL does not tell of a window on X: the size the X server really gives it, whether a
// window manager runs that would carry out a request for full screen, whether anything waits
// to be read from the X server, with the connection to wait on, and whether the server has copied
// the last frame out of the memory it shares with the game; and it has the server fill the
// window with black. Anywhere else (Wayland, a build without X) it knows nothing and says so.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace morvex {

class X11Window {
  public:
    explicit X11Window(SDL_Window* window);
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool available() const { return display_ != nullptr; }
    // The window's size on the X server; false when that cannot be asked.
    bool realSize(int& width, int& height) const;
    // True when a window manager that follows the desktop conventions runs on the screen.
    bool hasWindowManager() const;
    // True when events wait in the X library's queue or on the connection: reads what has come,
    // without sending anything and without waiting.
    bool eventsWaiting() const;
    // The connection's file descriptor, readable when the X server has sent something; -1 when
    // there is none to watch.
    int connection() const;
    // A frame has just been handed to SDL, which sends it without waiting for the X server.
    void frameSent();
    // Returns once the X server has copied the last frame sent, so that the window's surface may
    // be written again: at once when its report of the copy has come, after a round trip to the
    // server when it has not.
    void waitUntilFrameCopied();
    // Whether the server's report of the last frame's copy may still be to come.
    bool frameInFlight() const { return frameInFlight_; }
    // Has the X server fill the whole window with the pixel value 0 (black) before the requests
    // that follow, the window's background then left as SDL made it.
    bool canFillWithBlack() const;
    void fillWithBlack();

  private:
    // Xlib's types, kept out of this header: its macros clash with ordinary names.
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* getGeometry_ = nullptr;
    void* internAtom_ = nullptr;
    void* getWindowProperty_ = nullptr;
    void* free_ = nullptr;
    void* eventsQueued_ = nullptr;
    void* peekEvent_ = nullptr;
    void* nextEvent_ = nullptr;
    void* sync_ = nullptr;
    void* setWindowBackground_ = nullptr;
    void* setWindowBackgroundPixmap_ = nullptr;
    void* clearWindow_ = nullptr;
    void* flush_ = nullptr;
    int connection_ = -1;
    // The event type of the server's report that a frame in shared memory has been copied; -1
    // when the server has no shared memory.
    int copiedEventType_ = -1;
    // The request number of the last frame's last piece, and whether it may still be unread.
    unsigned long frameRequest_ = 0;
    bool frameInFlight_ = false;
};

}  // namespace morvex
