// SPDX-License-Identifier: GPL-2.0-or-later
#include "floor_script.h"

#include <time.h>

#include <algorithm>
#include <fstream>

namespace morvex::bench {

// Gathers changed areas into timed frames, keeps them in a text file and waits for set moments.
// Areas must be added in the order they were seen, since each is compared only with the last one
// added. Writer and reader follow the same field order, and a frame's count tells the reader how
// many areas to take.
void addArea(FloorScript& script, const ScreenWindow& w, const Damage& d, int64_t startUs) {
    const int x1 = std::max(d.x - w.x, 0), y1 = std::max(d.y - w.y, 0);
    const int x2 = std::min(d.x - w.x + d.width, w.width);
    const int y2 = std::min(d.y - w.y + d.height, w.height);
    if (x2 <= x1 || y2 <= y1) return;
    const int64_t atUs = d.seenUs - startUs;
    // The gap runs from the last area, not the frame's start: areas at 0, 800 and 1600 us share
    // one frame.
    const bool sameFrame =
        !script.frames.empty() && atUs - script.frames.back().areas.back().seenUs <= kSameFrameUs;
    if (!sameFrame) script.frames.push_back({atUs, {}});
    script.frames.back().areas.push_back({atUs, x1, y1, x2 - x1, y2 - y1});
}

void writeScript(const std::string& path, const FloorScript& script) {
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

FloorScript readScript(const std::string& path) {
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

void sleepUntilUs(int64_t us) {
    // An absolute moment, so time spent before the call does not lengthen the wait.
    const timespec when{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
}

}  // namespace morvex::bench
