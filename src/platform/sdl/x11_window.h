// What SDL does not tell of a window on X: the size the X server really gives it, whether a
// window manager runs that would carry out a request for full screen, and whether anything waits
// to be read from the X server, with the connection to wait on. Anywhere else (Wayland, a build
// without X) it knows nothing and says so.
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

  private:
    // Xlib's types, kept out of this header: its macros clash with ordinary names.
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* getGeometry_ = nullptr;
    void* internAtom_ = nullptr;
    void* getWindowProperty_ = nullptr;
    void* free_ = nullptr;
    void* eventsQueued_ = nullptr;
    int connection_ = -1;
};

}  // namespace morvex
