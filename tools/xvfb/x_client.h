// SPDX-License-Identifier: GPL-2.0-or-later
// A small X client for the window tests: asks a window to close as a window manager does, reads
// back the pixels it shows and the least size it asks for, tells whether the server holds a key
// down, and sets the server's key repeat. Xlib is loaded at run time, so the tests need it only
// where they run.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "xvfb/load_symbol.h"
#include "xvfb/window_picture.h"

namespace morvex::testing {

class XClient {
  public:
    explicit XClient(const std::string& display) {
        library_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        open_ = load(openDisplay_, "XOpenDisplay");
        open_ = load(closeDisplay_, "XCloseDisplay") && open_;
        open_ = load(internAtom_, "XInternAtom") && open_;
        open_ = load(sendEvent_, "XSendEvent") && open_;
        open_ = load(flush_, "XFlush") && open_;
        open_ = load(getImage_, "XGetImage") && open_;
        open_ = load(getGeometry_, "XGetGeometry") && open_;
        open_ = load(setErrorHandler_, "XSetErrorHandler") && open_;
        open_ = load(queryKeymap_, "XQueryKeymap") && open_;
        open_ = load(stringToKeysym_, "XStringToKeysym") && open_;
        open_ = load(keysymToKeycode_, "XKeysymToKeycode") && open_;
        open_ = load(getWMNormalHints_, "XGetWMNormalHints") && open_;
        open_ = load(setAutoRepeatRate_, "XkbSetAutoRepeatRate") && open_;
        open_ = load(getWindowProperty_, "XGetWindowProperty") && open_;
        open_ = load(free_, "XFree") && open_;
        open_ = load(displayKeycodes_, "XDisplayKeycodes") && open_;
        open_ = load(getKeyboardMapping_, "XGetKeyboardMapping") && open_;
        open_ = load(changeKeyboardMapping_, "XChangeKeyboardMapping") && open_;
        open_ = load(sync_, "XSync") && open_;
        if (!open_) return;
        // Xlib's own handler would end the whole test run at the first refused request.
        setErrorHandler_([](Display*, XErrorEvent*) { return 0; });
        display_ = openDisplay_(display.c_str());
    }
    ~XClient() {
        if (display_) closeDisplay_(display_);
        if (library_) ::dlclose(library_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return display_ != nullptr; }

    // What a window manager sends when the player clicks the window's close button.
    bool requestClose(unsigned long window) {
        if (!display_) return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = internAtom_(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(internAtom_(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        const Status sent = sendEvent_(display_, window, False, NoEventMask, &event);
        flush_(display_);
        return sent != 0;
    }

    // Whether the server holds the named key (an X keysym name such as "Left") down now.
    bool keyHeld(const char* name) {
        if (!display_) return false;
        const KeyCode code = keysymToKeycode_(display_, stringToKeysym_(name));
        char keys[32] = {};
        if (code == 0 || !queryKeymap_(display_, keys)) return false;
        return (keys[code / 8] >> (code % 8)) & 1;
    }

    // The least size the window asks a window manager to keep it at; false when it asks none.
    bool minimumSize(unsigned long window, int& width, int& height) {
        if (!display_) return false;
        XSizeHints hints{};
        long supplied = 0;
        if (!getWMNormalHints_(display_, window, &hints, &supplied) || !(hints.flags & PMinSize))
            return false;
        width = hints.min_width;
        height = hints.min_height;
        return true;
    }

    // The icon the window carries for the desktop: width, height, then 0xAARRGGBB pixels.
    std::vector<unsigned long> icon(unsigned long window) {
        return property32(window, "_NET_WM_ICON", XA_CARDINAL, 1 << 20);
    }

    // True once a window manager of the desktop conventions runs: it names its own window on
    // the root window.
    bool windowManagerRuns() {
        return display_ &&
               property32(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1)
                       .size() == 1;
    }

    // Puts each named key that the keyboard lacks on a key code that has no key, so that xdotool
    // sends it without changing the keyboard's map around each press (a client may read such a
    // press with the map of before or after). False when a key could not be placed.
    bool addKeys(const std::vector<std::string>& names) {
        if (!display_) return false;
        int first = 0, last = 0, perCode = 0;
        displayKeycodes_(display_, &first, &last);
        KeySym* map =
            getKeyboardMapping_(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
        if (!map) return false;
        std::vector<int> free;
        for (int code = last; code >= first; --code) {
            const KeySym* syms = map + (code - first) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym k) { return k == NoSymbol; }))
                free.push_back(code);
        }
        free_(map);
        for (const std::string& name : names) {
            KeySym sym = stringToKeysym_(name.c_str());
            if (sym == NoSymbol) return false;
            if (keysymToKeycode_(display_, sym) != 0) continue;
            if (free.empty()) return false;
            changeKeyboardMapping_(display_, free.back(), 1, &sym, 1);
            free.pop_back();
        }
        sync_(display_, False);
        return true;
    }

    // The server's own repeat of a held key: after delayMs, every intervalMs.
    bool setKeyRepeat(unsigned delayMs, unsigned intervalMs) {
        constexpr unsigned kCoreKeyboard = 0x100;
        if (!display_ || !setAutoRepeatRate_(display_, kCoreKeyboard, delayMs, intervalMs))
            return false;
        flush_(display_);
        return true;
    }

    // The window must lie wholly on the screen.
    bool capture(unsigned long window, WindowPicture& picture) {
        if (!display_) return false;
        Window root;
        int x, y;
        unsigned int width, height, border, depth;
        if (!getGeometry_(display_, window, &root, &x, &y, &width, &height, &border, &depth))
            return false;
        XImage* image = getImage_(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return false;
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        picture.rgb.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < picture.height; ++row)
            for (int col = 0; col < picture.width; ++col)
                picture.rgb[static_cast<size_t>(row) * width + col] =
                    static_cast<uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF;
        XDestroyImage(image);
        return true;
    }

  private:
    // Up to most items of the window's 32-bit property of that name and type; none when it has
    // no such property.
    std::vector<unsigned long> property32(unsigned long window, const char* propertyName,
                                          Atom propertyType, long most) {
        std::vector<unsigned long> values;
        if (!display_) return values;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom name = internAtom_(display_, propertyName, False);
        if (getWindowProperty_(display_, window, name, 0, most, False, propertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 32) {
            // Xlib hands 32-bit items over as longs.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data) free_(data);
        return values;
    }

    template <typename F>
    bool load(F& function, const char* name) {
        return loadSymbol(library_, function, name);
    }

    void* library_ = nullptr;
    bool open_ = false;
    Display* display_ = nullptr;
    Display* (*openDisplay_)(const char*) = nullptr;
    int (*closeDisplay_)(Display*) = nullptr;
    Atom (*internAtom_)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush_)(Display*) = nullptr;
    XImage* (*getImage_)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long,
                         int) = nullptr;
    Status (*getGeometry_)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                           unsigned int*, unsigned int*) = nullptr;
    int (*(*setErrorHandler_)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*) = nullptr;
    int (*queryKeymap_)(Display*, char*) = nullptr;
    KeySym (*stringToKeysym_)(const char*) = nullptr;
    KeyCode (*keysymToKeycode_)(Display*, KeySym) = nullptr;
    Status (*getWMNormalHints_)(Display*, Window, XSizeHints*, long*) = nullptr;
    Bool (*setAutoRepeatRate_)(Display*, unsigned int, unsigned int, unsigned int) = nullptr;
    int (*getWindowProperty_)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*displayKeycodes_)(Display*, int*, int*) = nullptr;
    KeySym* (*getKeyboardMapping_)(Display*, KeyCode, int, int*) = nullptr;
    int (*changeKeyboardMapping_)(Display*, int, int, KeySym*, int) = nullptr;
    int (*sync_)(Display*, Bool) = nullptr;
};

}  // namespace morvex::testing
