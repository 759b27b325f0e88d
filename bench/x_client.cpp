// SPDX-License-Identifier: GPL-2.0-or-later
#include "x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace morvex::bench {

using testing::monotonicUs;

struct XClient::State {
    Display* display = nullptr;
    Window root = 0;
    int damageEventBase = 0;
    // Event types are never negative, so until openShmWindow sets this no event compares equal to
    // it.
    int copiedEvent = -1;
    // Raised by putAreas and cleared by whichever of damages and awaitCopied reads the server's
    // report.
    bool copyInFlight = false;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    GC gc = nullptr;
};

namespace {

// A window that goes away while it is looked at is no reason to stop the benchmark.
int ignoreError(Display*, XErrorEvent*) {
    // Xlib's default handler would end the process. With this one a failed request shows only in
    // what its call returns, such as a null image or a zero status.
    return 0;
}

}  // namespace

XClient::XClient(const std::string& display, Watch watch) : state_(new State) {
    XSetErrorHandler(ignoreError);
    state_->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!state_->display) return;
    state_->root = DefaultRootWindow(state_->display);
    if (watch == Watch::Itself) {
        ready_ = true;
        return;
    }
    // Without the extension ready_ stays false, and the destructor still closes the connection.
    int errorBase = 0;
    if (!XDamageQueryExtension(state_->display, &state_->damageEventBase, &errorBase)) return;
    // Raw rectangles: every change is reported, none is folded into an earlier one.
    XDamageCreate(state_->display, state_->root, XDamageReportRawRectangles);
    XFlush(state_->display);
    ready_ = true;
}

XClient::~XClient() {
    // The server is told to let go of the segment before the image and this process's mapping go.
    // XDestroyImage leaves the shared pixels alone, so they are unmapped separately.
    if (state_->display) {
        if (state_->image) {
            XShmDetach(state_->display, &state_->shm);
            XDestroyImage(state_->image);
            ::shmdt(state_->shm.shmaddr);
        }
        XCloseDisplay(state_->display);
    }
    delete state_;
}

// Returns with the first batch it finds instead of waiting out the timeout. The queue is looked at
// before the clock, so a timeout of 0 still collects what has already come.
std::vector<Damage> XClient::damages(int64_t timeoutUs) {
    std::vector<Damage> seen;
    Display* d = state_->display;
    const int64_t until = monotonicUs() + timeoutUs;
    for (;;) {
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            // This loop takes every kind of event off the queue, so it must note a finished copy
            // too, or awaitCopied would wait for a report already consumed.
            if (event.type == state_->copiedEvent) state_->copyInFlight = false;
            if (event.type != state_->damageEventBase + XDamageNotify) continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            seen.push_back({monotonicUs(), notify.area.x, notify.area.y, notify.area.width,
                            notify.area.height});
        }
        if (!seen.empty()) return seen;
        const int64_t left = until - monotonicUs();
        if (left <= 0) return seen;
        // Rounded up to a whole millisecond, so that 400 us left polls for 1 ms instead of
        // spinning on 0. Longer waits are cut to 1000 ms and the outer loop comes round again.
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left / 1000 + 1, 1000)));
    }
}

void XClient::forgetDamages() {
    // The round trip brings in the events of everything the server did before answering; False
    // keeps them queued for damages to drain.
    XSync(state_->display, False);
    while (!damages(0).empty()) {
    }
}

// An unreadable rectangle yields no pixels and so counts as dark.
bool XClient::anyLit(const Damage& area) {
    const std::vector<uint32_t> seen = pixels(area.x, area.y, area.width, area.height);
    return std::any_of(seen.begin(), seen.end(), [](uint32_t p) { return p != 0; });
}

std::vector<uint32_t> XClient::pixels(int x, int y, int width, int height) {
    std::vector<uint32_t> out;
    if (width <= 0 || height <= 0) return out;
    // A rectangle reaching outside the screen makes the request fail, which gives a null image and
    // an empty result.
    XImage* image = XGetImage(state_->display, state_->root, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Row by row, so column 1 of row 2 in a rectangle 4 wide is at index 9. The mask drops the
    // byte above the colour.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.push_back(static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

std::vector<ScreenWindow> XClient::windows() {
    std::vector<ScreenWindow> found;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(state_->display, state_->root, &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // A window may vanish between the two queries; its zero status skips it. Only direct
        // children of the root are listed, so their positions are screen coordinates.
        if (XGetWindowAttributes(state_->display, children[i], &a) && a.map_state == IsViewable &&
            a.width > 1 && a.height > 1)
            found.push_back({children[i], a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return found;
}

void XClient::pointTo(int x, int y) {
    XTestFakeMotionEvent(state_->display, -1, x, y, 0);
    XFlush(state_->display);
}

int64_t XClient::tap(const char* keysym) {
    Display* d = state_->display;
    const unsigned int code = XKeysymToKeycode(d, XStringToKeysym(keysym));
    // Taken before the key is sent, so a delay measured from it includes the trip to the server.
    const int64_t at = monotonicUs();
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    return at;
}

void XClient::click(int x, int y) {
    pointTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XTestFakeButtonEvent(state_->display, 1, True, 0);
    XTestFakeButtonEvent(state_->display, 1, False, 0);
    XFlush(state_->display);
}

bool XClient::openShmWindow(int width, int height, ShmWindow& out) {
    Display* d = state_->display;
    // The state holds one image and one segment, so a client opens at most one such window.
    if (!d || state_->image || !XShmQueryExtension(d)) return false;
    const int screen = DefaultScreen(d);
    XImage* image = XShmCreateImage(
        d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap,
        nullptr, &state_->shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image || image->bits_per_pixel != 32) return false;
    state_->shm.shmid = ::shmget(
        IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (state_->shm.shmid < 0) return false;
    state_->shm.shmaddr = image->data = static_cast<char*>(::shmat(state_->shm.shmid, nullptr, 0));
    state_->shm.readOnly = False;
    XShmAttach(d, &state_->shm);
    // The server must have attached before the segment is marked for removal below. Once marked,
    // it lasts until both sides have detached, even if this process dies.
    XSync(d, False);
    ::shmctl(state_->shm.shmid, IPC_RMID, nullptr);
    state_->image = image;
    state_->copiedEvent = XShmGetEventBase(d) + ShmCompletion;
    const Window window =
        XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, 0, 0);
    XMapWindow(d, window);
    state_->gc = XCreateGC(d, window, 0, nullptr);
    XSync(d, False);
    // The stride is counted in pixels: 5120 bytes a line make 1280.
    out = {window, reinterpret_cast<uint32_t*>(image->data), width, height,
           image->bytes_per_line / 4};
    return true;
}

// Source and destination positions are the same. The server handles requests in order, so the
// report for the last put covers the earlier ones. An empty list sends no put and leaves nothing
// to wait for.
void XClient::putAreas(const ShmWindow& w, const std::vector<Damage>& areas) {
    for (size_t i = 0; i < areas.size(); ++i) {
        const Damage& a = areas[i];
        XShmPutImage(state_->display, w.window, state_->gc, state_->image, a.x, a.y, a.x, a.y,
                     static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                     i + 1 == areas.size() ? True : False);
    }
    XFlush(state_->display);
    state_->copyInFlight = !areas.empty();
}

void XClient::awaitCopied() {
    // Returns at once when no copy is pending; otherwise it blocks, discarding other events.
    while (state_->copyInFlight) {
        XEvent event;
        XNextEvent(state_->display, &event);
        if (event.type == state_->copiedEvent) state_->copyInFlight = false;
    }
}

}  // namespace morvex::bench
