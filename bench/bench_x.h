// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's X side: a private Xvfb with a black root, and a client that sees every change
// of the screen as it happens (the DAMAGE extension on the root window), reads pixels back and
// types keys and clicks as a keyboard and a mouse would (the XTEST extension). The X libraries
// are loaded at run time.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_process.h"
#include "xvfb/load_symbol.h"

namespace morvex::bench {

// Xvfb with a black root, so that the first thing a game paints stands out.
class XServer : public testing::XvfbServer {
  public:
    explicit XServer(const std::string& screen = "1280x1024x24")
        : XvfbServer(screen, Root::Black) {}
};

using testing::loadSymbol;

// A change of the screen: the damaged rectangle and when this client learnt of it.
struct Damage {
    int64_t seenUs = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

class XWatcher {
  public:
    explicit XWatcher(const std::string& display) {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        damage_ = ::dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
        xtest_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11_ || !damage_ || !xtest_) return;
        bool ok = loadSymbol(x11_, openDisplay_, "XOpenDisplay") &&
                  loadSymbol(x11_, closeDisplay_, "XCloseDisplay") &&
                  loadSymbol(x11_, flush_, "XFlush") && loadSymbol(x11_, pending_, "XPending") &&
                  loadSymbol(x11_, nextEvent_, "XNextEvent") &&
                  loadSymbol(x11_, getImage_, "XGetImage") && loadSymbol(x11_, sync_, "XSync") &&
                  loadSymbol(x11_, queryTree_, "XQueryTree") && loadSymbol(x11_, free_, "XFree") &&
                  loadSymbol(x11_, getAttributes_, "XGetWindowAttributes") &&
                  loadSymbol(x11_, stringToKeysym_, "XStringToKeysym") &&
                  loadSymbol(x11_, keysymToKeycode_, "XKeysymToKeycode") &&
                  loadSymbol(x11_, setErrorHandler_, "XSetErrorHandler") &&
                  loadSymbol(damage_, damageQuery_, "XDamageQueryExtension") &&
                  loadSymbol(damage_, damageCreate_, "XDamageCreate") &&
                  loadSymbol(xtest_, fakeKey_, "XTestFakeKeyEvent") &&
                  loadSymbol(xtest_, fakeMotion_, "XTestFakeMotionEvent") &&
                  loadSymbol(xtest_, fakeButton_, "XTestFakeButtonEvent");
        if (!ok) return;
        // A window that goes away while it is looked at is no reason to stop the benchmark.
        setErrorHandler_([](Display*, XErrorEvent*) { return 0; });
        display_ = openDisplay_(display.c_str());
        if (!display_) return;
        root_ = DefaultRootWindow(display_);
        int errorBase = 0;
        if (!damageQuery_(display_, &damageEventBase_, &errorBase)) return;
        // Raw rectangles: every change is reported, none is folded into an earlier one.
        damageCreate_(display_, root_, 0);
        flush_(display_);
        ready_ = true;
    }
    ~XWatcher() {
        if (display_) closeDisplay_(display_);
        for (void* library : {xtest_, damage_, x11_})
            if (library) ::dlclose(library);
    }
    XWatcher(const XWatcher&) = delete;
    XWatcher& operator=(const XWatcher&) = delete;

    bool ready() const { return ready_; }

    // Waits up to timeoutUs for changes of the screen and returns all that have come, each with
    // the time it was read; empty when none came.
    std::vector<Damage> damages(int64_t timeoutUs) {
        std::vector<Damage> seen;
        const int64_t until = monotonicUs() + timeoutUs;
        for (;;) {
            while (pending_(display_) > 0) {
                XEvent event;
                nextEvent_(display_, &event);
                if (event.type != damageEventBase_) continue;
                const auto& notify = reinterpret_cast<const DamageNotify&>(event);
                seen.push_back({monotonicUs(), notify.area.x, notify.area.y, notify.area.width,
                                notify.area.height});
            }
            if (!seen.empty()) return seen;
            const int64_t left = until - monotonicUs();
            if (left <= 0) return seen;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left / 1000 + 1, 1000)));
        }
    }
    // Drops every change reported so far.
    void forgetDamages() {
        sync_(display_, False);
        while (!damages(0).empty()) {
        }
    }

    // True when the rectangle of the screen holds a pixel that is not black.
    bool anyLit(const Damage& area) {
        if (area.width <= 0 || area.height <= 0) return false;
        XImage* image =
            getImage_(display_, root_, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image) return false;
        bool lit = false;
        for (int y = 0; y < area.height && !lit; ++y)
            for (int x = 0; x < area.width && !lit; ++x)
                lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        XDestroyImage(image);
        return lit;
    }

    // The screen's pixels in a rectangle, as 0xRRGGBB a row at a time; empty when unreadable.
    std::vector<uint32_t> pixels(int x, int y, int width, int height) {
        std::vector<uint32_t> out;
        XImage* image = getImage_(display_, root_, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return out;
        out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
        XDestroyImage(image);
        return out;
    }

    // The mapped windows on the screen, with their places.
    struct Window {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    std::vector<Window> windows() {
        std::vector<Window> found;
        ::Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!queryTree_(display_, root_, &root, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (getAttributes_(display_, children[i], &a) && a.map_state == IsViewable &&
                a.width > 1 && a.height > 1)
                found.push_back({children[i], a.x, a.y, a.width, a.height});
        }
        if (children) free_(children);
        return found;
    }

    // Moves the pointer: without a window manager the keyboard goes to the window under it.
    void pointTo(int x, int y) {
        fakeMotion_(display_, -1, x, y, 0);
        flush_(display_);
    }
    // Presses and releases a key, named as X names its keysyms ("space", "Return", "Left").
    // Returns the time of the press.
    int64_t tap(const char* keysym) {
        const unsigned int code = keysymToKeycode_(display_, stringToKeysym_(keysym));
        const int64_t at = monotonicUs();
        fakeKey_(display_, code, True, 0);
        fakeKey_(display_, code, False, 0);
        flush_(display_);
        return at;
    }

    // Moves the pointer there, lets the program see it come (a menu may take a click only on
    // the entry the pointer has entered), and clicks the first button.
    void click(int x, int y) {
        pointTo(x, y);
        sleepMs(300);
        fakeButton_(display_, 1, True, 0);
        fakeButton_(display_, 1, False, 0);
        flush_(display_);
    }

  private:
    // The DAMAGE extension's event, as its library lays it out.
    struct DamageNotify {
        int type;
        unsigned long serial;
        Bool sendEvent;
        Display* display;
        Drawable drawable;
        XID damage;
        int level;
        Bool more;
        Time timestamp;
        XRectangle area;
        XRectangle geometry;
    };

    void* x11_ = nullptr;
    void* damage_ = nullptr;
    void* xtest_ = nullptr;
    bool ready_ = false;
    Display* display_ = nullptr;
    ::Window root_ = 0;
    int damageEventBase_ = 0;

    Display* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(Display*) = nullptr;
    int (*flush_)(Display*) = nullptr;
    int (*pending_)(Display*) = nullptr;
    int (*nextEvent_)(Display*, XEvent*) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long,
                         int) = nullptr;
    Status (*queryTree_)(Display*, ::Window, ::Window*, ::Window*, ::Window**,
                         unsigned int*) = nullptr;
    int (*free_)(void*) = nullptr;
    Status (*getAttributes_)(Display*, ::Window, XWindowAttributes*) = nullptr;
    KeySym (*stringToKeysym_)(const char*) = nullptr;
    KeyCode (*keysymToKeycode_)(Display*, KeySym) = nullptr;
    int (*(*setErrorHandler_)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*) = nullptr;
    Bool (*damageQuery_)(Display*, int*, int*) = nullptr;
    XID (*damageCreate_)(Display*, Drawable, int) = nullptr;
    int (*fakeKey_)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotion_)(Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton_)(Display*, unsigned int, Bool, unsigned long) = nullptr;
};

}  // namespace morvex::bench
