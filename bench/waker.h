// SPDX-License-Identifier: GPL-2.0-or-later
// A process that does nothing but wake at the moments the game's own waits end on a screen: what
// the wakings alone cost a process on the machine, the floor under the game's figure there.
#pragma once
#include <time.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/tick.h"
#include "play/turn_loop.h"
#include "playfield/game_records.h"
#include "screens/options_screen.h"

namespace morvex::bench {

// The ends of the game's waits within one repeating stretch, in microseconds from its start, and
// the stretch's length; empty for a screen it does not know.
struct WakeSchedule {
    std::vector<int64_t> atUs;
    int64_t cycleUs = 0;
};

inline WakeSchedule wakeScheduleOf(const std::string& screen) {
    // As the game: the options screen draws a frame per kOptionsFrameDelayMs; a piece at level 0
    // falls after its fall delay in ticks, the amoeba moving and blocks appearing at their own
    // counts of ticks from the piece's start.
    constexpr int64_t kFrameUs = int64_t{kOptionsFrameDelayMs} * 1000;
    if (screen == "options") return {{kFrameUs}, kFrameUs};
    if (screen == "hazards") {
        const int64_t fallTicks = kLevelZeroFallDelay;
        std::set<int64_t> at{fallTicks * kTickUs};
        for (const int64_t every : {kAmoebaTickEvery, kAppearingTickEvery})
            for (int64_t t = every; t < fallTicks; t += every) at.insert(t * kTickUs);
        return {std::vector<int64_t>(at.begin(), at.end()), fallTicks * kTickUs};
    }
    return {};
}

// Sleeps to each moment of the schedule in turn, for ever.
[[noreturn]] inline void wakeForEver(const WakeSchedule& schedule) {
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    const int64_t startUs = start.tv_sec * 1000000LL + start.tv_nsec / 1000;
    for (int64_t base = startUs;; base += schedule.cycleUs) {
        for (const int64_t at : schedule.atUs) {
            const int64_t us = base + at;
            const timespec when{static_cast<time_t>(us / 1000000),
                                static_cast<long>(us % 1000000) * 1000};
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr);
        }
    }
}

}  // namespace morvex::bench
