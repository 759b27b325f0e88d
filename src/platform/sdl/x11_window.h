// What SDL does not tell of a window on X: the size the X server really gives it, and whether a
// window manager runs that would carry out a request for full screen. Anywhere else (Wayland, a
// build without X) it knows nothing and says so.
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

  private:
    // Xlib's types, kept out of this header: its macros clash with ordinary names.
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* getGeometry_ = nullptr;
    void* internAtom_ = nullptr;
    void* getWindowProperty_ = nullptr;
    void* free_ = nullptr;
};

}  // namespace morvex
