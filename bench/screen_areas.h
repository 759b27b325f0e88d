// SPDX-License-Identifier: GPL-2.0-or-later
// Places on the screen as the benchmark's X client reports them.
#pragma once
#include <cstdint>

namespace morvex::bench {

// A change of the screen: the damaged rectangle and when this client learnt of it.
struct Damage {
    int64_t seenUs = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// A mapped top-level window and its place.
struct ScreenWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace morvex::bench
