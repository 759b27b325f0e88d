// SPDX-License-Identifier: GPL-2.0-or-later
// The least X program that shows what the game showed: the areas that changed in the game's
// window, recorded as the X server reported them, sent again into a window of the same size at the
// same moments, each frame from shared memory with the server's report of its copy awaited before
// the memory is written again, as the game sends its frames; between its wakings it sleeps as the
// game sleeps on that screen, on the X connection where a key may end the wait. It converts no
// pixels: it fills each area with one value. What it costs is what any program pays on this
// machine to show those frames, the floor under the game's figure there with the X work in it.
#pragma once
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench_x.h"
#include "waker.h"

namespace morvex::bench {

// One present of the game: the areas it sent, in window coordinates, and when, in microseconds
// from the recording's start.
struct RecordedFrame {
    int64_t atUs = 0;
    std::vector<Damage> areas;
};

struct FloorScript {
    std::string screen;  // whose wakings (wakeScheduleOf) and whose way of sleeping
    int width = 0, height = 0;
    int64_t lengthUs = 0;  // the recording's length: the frames repeat after it
    std::vector<RecordedFrame> frames;
};

// The server reports the areas of one present together; an area read this soon after the one
// before it belongs to the same present.
constexpr int64_t kSameFrameUs = 1000;

// Records the changes of the window w for lengthUs: each present of the game as one frame.
inline FloorScript recordFrames(XWatcher& x, const XWatcher::Window& w, const std::string& screen,
                                int64_t lengthUs) {
    FloorScript script{screen, w.width, w.height, lengthUs, {}};
    x.forgetDamages();
    const int64_t startUs = monotonicUs();
    int64_t lastUs = -kSameFrameUs - 1;
    for (int64_t now = startUs; now - startUs < lengthUs; now = monotonicUs()) {
        for (const Damage& d : x.damages(startUs + lengthUs - now)) {
            // Only what falls in the window, in its coordinates.
            const int x1 = std::max(d.x - w.x, 0), y1 = std::max(d.y - w.y, 0);
            const int x2 = std::min(d.x - w.x + d.width, w.width);
            const int y2 = std::min(d.y - w.y + d.height, w.height);
            if (x2 <= x1 || y2 <= y1) continue;
            if (script.frames.empty() || d.seenUs - lastUs > kSameFrameUs)
                script.frames.push_back({d.seenUs - startUs, {}});
            script.frames.back().areas.push_back({d.seenUs, x1, y1, x2 - x1, y2 - y1});
            lastUs = d.seenUs;
        }
    }
    return script;
}

inline void writeScript(const std::string& path, const FloorScript& script) {
    std::ofstream out(path);
    out << script.screen << " " << script.width << " " << script.height << " " << script.lengthUs
        << "\n";
    for (const RecordedFrame& f : script.frames) {
        out << f.atUs << " " << f.areas.size();
        for (const Damage& a : f.areas)
            out << " " << a.x << " " << a.y << " " << a.width << " " << a.height;
        out << "\n";
    }
}

inline FloorScript readScript(const std::string& path) {
    std::ifstream in(path);
    FloorScript script;
    in >> script.screen >> script.width >> script.height >> script.lengthUs;
    RecordedFrame f;
    size_t count = 0;
    while (in >> f.atUs >> count) {
        f.areas.assign(count, Damage{});
        for (Damage& a : f.areas) in >> a.x >> a.y >> a.width >> a.height;
        script.frames.push_back(f);
    }
    return script;
}

// The X calls the floor makes, loaded at run time as the benchmark loads the others.
class FloorClient {
  public:
    FloorClient() {
        x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xext_ = ::dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
        ready_ = x11_ && xext_ && loadSymbol(x11_, openDisplay, "XOpenDisplay") &&
                 loadSymbol(x11_, createWindow, "XCreateSimpleWindow") &&
                 loadSymbol(x11_, mapWindow, "XMapWindow") &&
                 loadSymbol(x11_, createGc, "XCreateGC") && loadSymbol(x11_, sync, "XSync") &&
                 loadSymbol(x11_, flush, "XFlush") &&
                 loadSymbol(x11_, eventsQueued, "XEventsQueued") &&
                 loadSymbol(x11_, nextEvent, "XNextEvent") &&
                 loadSymbol(xext_, shmQuery, "XShmQueryExtension") &&
                 loadSymbol(xext_, shmEventBase, "XShmGetEventBase") &&
                 loadSymbol(xext_, shmCreateImage, "XShmCreateImage") &&
                 loadSymbol(xext_, shmAttach, "XShmAttach") &&
                 loadSymbol(xext_, shmPutImage, "XShmPutImage");
    }
    FloorClient(const FloorClient&) = delete;
    FloorClient& operator=(const FloorClient&) = delete;
    bool ready() const { return ready_; }

    Display* (*openDisplay)(const char*) = nullptr;
    ::Window (*createWindow)(Display*, ::Window, int, int, unsigned, unsigned, unsigned,
                             unsigned long, unsigned long) = nullptr;
    int (*mapWindow)(Display*, ::Window) = nullptr;
    GC (*createGc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*eventsQueued)(Display*, int) = nullptr;
    int (*nextEvent)(Display*, XEvent*) = nullptr;
    Bool (*shmQuery)(Display*) = nullptr;
    int (*shmEventBase)(Display*) = nullptr;
    XImage* (*shmCreateImage)(Display*, Visual*, unsigned, int, char*, XShmSegmentInfo*, unsigned,
                              unsigned) = nullptr;
    Bool (*shmAttach)(Display*, XShmSegmentInfo*) = nullptr;
    Bool (*shmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
                        Bool) = nullptr;

  private:
    void* x11_ = nullptr;
    void* xext_ = nullptr;
    bool ready_ = false;
};

// Shows the script's frames for ever, on $DISPLAY; returns only when it cannot.
inline int showForEver(const FloorScript& script) {
    const WakeSchedule schedule = wakeScheduleOf(script.screen);
    FloorClient x;
    if (schedule.atUs.empty() || script.frames.empty() || script.lengthUs <= 0 || !x.ready())
        return 2;
    Display* display = x.openDisplay(nullptr);
    if (!display || !x.shmQuery(display)) return 2;
    const int screen = DefaultScreen(display);
    const ::Window window = x.createWindow(display, RootWindow(display, screen), 0, 0,
                                           static_cast<unsigned>(script.width),
                                           static_cast<unsigned>(script.height), 0, 0, 0);
    x.mapWindow(display, window);
    const GC gc = x.createGc(display, window, 0, nullptr);
    XShmSegmentInfo shm{};
    XImage* image = x.shmCreateImage(display, DefaultVisual(display, screen),
                                     static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                     nullptr, &shm, static_cast<unsigned>(script.width),
                                     static_cast<unsigned>(script.height));
    if (!image || image->bits_per_pixel != 32) return 2;
    shm.shmid = ::shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height,
                         IPC_CREAT | 0600);
    if (shm.shmid < 0) return 2;
    shm.shmaddr = image->data = static_cast<char*>(::shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    x.shmAttach(display, &shm);
    x.sync(display, False);
    ::shmctl(shm.shmid, IPC_RMID, nullptr);
    const int copied = x.shmEventBase(display) + ShmCompletion;
    const int connection = ConnectionNumber(display);
    // Where the game waits for a key, it sleeps on the X connection; on the options screen no
    // key ends its waits, and it sleeps on the clock.
    const bool onConnection = script.screen != "options";

    bool inFlight = false;
    const auto readEvents = [&] {
        while (x.eventsQueued(display, QueuedAfterReading) > 0) {
            XEvent event;
            x.nextEvent(display, &event);
            if (event.type == copied) inFlight = false;
        }
    };
    uint32_t value = 0;
    const auto show = [&](const RecordedFrame& frame) {
        if (inFlight) readEvents();
        if (inFlight) {
            x.sync(display, False);
            readEvents();
        }
        ++value;
        for (size_t i = 0; i < frame.areas.size(); ++i) {
            const Damage& a = frame.areas[i];
            for (int row = a.y; row < a.y + a.height; ++row) {
                auto* p = reinterpret_cast<uint32_t*>(image->data + row * image->bytes_per_line);
                std::fill(p + a.x, p + a.x + a.width, value * 0x010101u);
            }
            x.shmPutImage(display, window, gc, image, a.x, a.y, a.x, a.y,
                          static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                          i + 1 == frame.areas.size() ? True : False);
        }
        x.flush(display);
        inFlight = true;
    };

    const int64_t startUs = monotonicUs();
    size_t next = 0;                // the next frame to show
    int64_t frameBaseUs = startUs;  // where the recording's current repetition began
    for (int64_t base = startUs;; base += schedule.cycleUs) {
        for (const int64_t at : schedule.atUs) {
            const int64_t wakeUs = base + at;
            if (!onConnection) {
                const timespec when{static_cast<time_t>(wakeUs / 1000000),
                                    static_cast<long>(wakeUs % 1000000) * 1000};
                ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
            } else {
                for (int64_t now = monotonicUs(); now < wakeUs; now = monotonicUs()) {
                    const int64_t leftUs = wakeUs - now;
                    const timespec left{static_cast<time_t>(leftUs / 1000000),
                                        static_cast<long>(leftUs % 1000000) * 1000};
                    pollfd p{connection, POLLIN, 0};
                    if (::ppoll(&p, 1, &left, nullptr) > 0) readEvents();
                }
            }
            // The frames whose moment has come, at this waking and as one present, as the game
            // presents as a wait ends what changed before.
            const int64_t now = monotonicUs();
            RecordedFrame due;
            while (frameBaseUs + script.frames[next].atUs <= now) {
                const std::vector<Damage>& areas = script.frames[next].areas;
                due.areas.insert(due.areas.end(), areas.begin(), areas.end());
                if (++next == script.frames.size()) {
                    next = 0;
                    frameBaseUs += script.lengthUs;
                }
            }
            if (!due.areas.empty()) show(due);
        }
    }
}

}  // namespace morvex::bench
