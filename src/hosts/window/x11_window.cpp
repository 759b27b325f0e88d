// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/x11_window.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif
#include <dlfcn.h>

namespace morvex {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
using GetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*,
                               unsigned int*, unsigned int*, unsigned int*);
using InternAtom = Atom (*)(Display*, const char*, Bool);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                  unsigned long*, unsigned long*, unsigned char**);
using Free = int (*)(void*);
using EventsQueued = int (*)(Display*, int);
using ConnectionNumber = int (*)(Display*);
using PeekEvent = int (*)(Display*, XEvent*);
using NextEvent = int (*)(Display*, XEvent*);
using Sync = int (*)(Display*, Bool);
using SetWindowBackground = int (*)(Display*, Window, unsigned long);
using SetWindowBackgroundPixmap = int (*)(Display*, Window, Pixmap);
using ClearWindow = int (*)(Display*, Window);
using Flush = int (*)(Display*);
using ShmGetEventBase = int (*)(Display*);
using ShmQueryExtension = Bool (*)(Display*);
// The shared-memory extension's report that an image has been copied (XShm.h's ShmCompletion).
constexpr int kShmCompletion = 0;
#endif

}  // namespace

X11Window::X11Window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL has loaded the X library already; this only finds it.
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    getGeometry_ = ::dlsym(library, "XGetGeometry");
    internAtom_ = ::dlsym(library, "XInternAtom");
    getWindowProperty_ = ::dlsym(library, "XGetWindowProperty");
    free_ = ::dlsym(library, "XFree");
    eventsQueued_ = ::dlsym(library, "XEventsQueued");
    peekEvent_ = ::dlsym(library, "XPeekEvent");
    nextEvent_ = ::dlsym(library, "XNextEvent");
    sync_ = ::dlsym(library, "XSync");
    setWindowBackground_ = ::dlsym(library, "XSetWindowBackground");
    setWindowBackgroundPixmap_ = ::dlsym(library, "XSetWindowBackgroundPixmap");
    clearWindow_ = ::dlsym(library, "XClearWindow");
    flush_ = ::dlsym(library, "XFlush");
    void* connectionNumber = ::dlsym(library, "XConnectionNumber");
    // The handle only counted a reference: SDL keeps the library loaded as long as the window.
    ::dlclose(library);
    if (!getGeometry_ || !internAtom_ || !getWindowProperty_ || !free_ || !eventsQueued_ ||
        !peekEvent_ || !nextEvent_ || !sync_ || !connectionNumber)
        return;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    connection_ = reinterpret_cast<ConnectionNumber>(connectionNumber)(info.info.x11.display);
    // SDL has loaded the extension library too, when the server offers shared memory.
    if (void* ext = ::dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
        auto query = reinterpret_cast<ShmQueryExtension>(::dlsym(ext, "XShmQueryExtension"));
        auto base = reinterpret_cast<ShmGetEventBase>(::dlsym(ext, "XShmGetEventBase"));
        if (query && base && query(info.info.x11.display))
            copiedEventType_ = base(info.info.x11.display) + kShmCompletion;
        ::dlclose(ext);
    }
#else
    (void)window;
#endif
}

bool X11Window::realSize(int& width, int& height) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return false;
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (!reinterpret_cast<GetGeometry>(getGeometry_)(static_cast<Display*>(display_), window_,
                                                     &root, &x, &y, &w, &h, &border, &depth))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
#else
    (void)width;
    (void)height;
    return false;
#endif
}

bool X11Window::eventsWaiting() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return true;
    auto* display = static_cast<Display*>(display_);
    const auto queued = reinterpret_cast<EventsQueued>(eventsQueued_);
    // After reading: events that an earlier reply brought along are counted with those that have
    // come since, and nothing is flushed or waited for.
    if (queued(display, QueuedAfterReading) == 0) return false;
    // The reports of copied frames have served once read (the request numbers they carry are
    // noted by the X library): SDL has nothing to do with them. Taking them off the head of the
    // queue needs no more reading.
    XEvent event;
    while (copiedEventType_ >= 0 && queued(display, QueuedAlready) > 0) {
        reinterpret_cast<PeekEvent>(peekEvent_)(display, &event);
        if (event.type != copiedEventType_) break;
        reinterpret_cast<NextEvent>(nextEvent_)(display, &event);
    }
    return queued(display, QueuedAlready) > 0;
#else
    return true;
#endif
}

void X11Window::frameSent() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return;
    // The last request made is the frame's last piece, the one whose copy the server reports.
    frameRequest_ = NextRequest(static_cast<Display*>(display_)) - 1;
    frameInFlight_ = true;
#endif
}

bool X11Window::canFillWithBlack() const {
    return display_ && setWindowBackground_ && setWindowBackgroundPixmap_ && clearWindow_ && flush_;
}

void X11Window::fillWithBlack() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!canFillWithBlack()) return;
    auto* display = static_cast<Display*>(display_);
    // A background for this one fill only: SDL's window has none, so that the server paints
    // nothing of its own where the window is uncovered or grows, and the game's frame shows.
    reinterpret_cast<SetWindowBackground>(setWindowBackground_)(display, window_, 0);
    reinterpret_cast<ClearWindow>(clearWindow_)(display, window_);
    reinterpret_cast<SetWindowBackgroundPixmap>(setWindowBackgroundPixmap_)(display, window_, None);
    reinterpret_cast<Flush>(flush_)(display);
#endif
}

void X11Window::waitUntilFrameCopied() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_ || !frameInFlight_) return;
    auto* display = static_cast<Display*>(display_);
    // The server answers requests in order: anything it has sent about this request or a later
    // one says that it has done with the frame.
    const auto done = [&] { return LastKnownRequestProcessed(display) >= frameRequest_; };
    if (!done()) reinterpret_cast<EventsQueued>(eventsQueued_)(display, QueuedAfterReading);
    // Not reported yet (or SDL wrote the frame without shared memory, with no report to come):
    // one round trip makes sure.
    if (!done()) reinterpret_cast<Sync>(sync_)(display, False);
    frameInFlight_ = false;
#endif
}

int X11Window::connection() const {
    return display_ ? connection_ : -1;
}

bool X11Window::hasWindowManager() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return false;
    auto* display = static_cast<Display*>(display_);
    Window root;
    int x, y;
    unsigned int w, h, border, depth;
    if (!reinterpret_cast<GetGeometry>(getGeometry_)(display, window_, &root, &x, &y, &w, &h,
                                                     &border, &depth))
        return false;
    // A window manager of the desktop conventions names its own window on the root window.
    const Atom check =
        reinterpret_cast<InternAtom>(internAtom_)(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = reinterpret_cast<GetWindowProperty>(getWindowProperty_)(
        display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    const bool found = got == Success && type == XA_WINDOW && items == 1;
    if (data) reinterpret_cast<Free>(free_)(data);
    return found;
#else
    return false;
#endif
}

}  // namespace morvex
