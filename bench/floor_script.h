// SPDX-License-Identifier: GPL-2.0-or-later
// What the floor with the X work in it shows again: the game's presents on one screen, each the
// areas of its window that the X server reported changed, with their moments; and its file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "screen_areas.h"

namespace morvex::bench {

// One present of the game: the areas it sent, in window coordinates, and when, in microseconds
// from the recording's start.
struct RecordedFrame {
    int64_t atUs = 0;
    std::vector<Damage> areas;
};

struct FloorScript {
    std::string screen;  // which screen of the game was recorded
    int width = 0, height = 0;
    int64_t lengthUs = 0;  // the recording's length: the frames repeat after it
    std::vector<RecordedFrame> frames;
};

// The server reports the areas of one present together; an area read this soon after the one
// before it belongs to the same present.
constexpr int64_t kSameFrameUs = 1000;

// Adds an area read at seenUs (screen coordinates, from startUs) to the script of the window w:
// to the last frame when it came with it, else as a new frame. Areas outside w are dropped.
void addArea(FloorScript& script, const ScreenWindow& w, const Damage& d, int64_t startUs);

void writeScript(const std::string& path, const FloorScript& script);
FloorScript readScript(const std::string& path);

// Sleeps until the monotonic clock (testing::monotonicUs) reads us: the floors' only waiting.
void sleepUntilUs(int64_t us);

}  // namespace morvex::bench
