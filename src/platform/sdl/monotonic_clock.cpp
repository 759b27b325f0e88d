/*
 * Counts microseconds from the object's construction, so readings and sleep deadlines share one
 * origin; only the seed comes from the wall clock.
 */
#include "platform/sdl/monotonic_clock.h"

#include <sys/prctl.h>

#include <thread>

namespace morvex {

MonotonicClock::MonotonicClock() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

int64_t MonotonicClock::nowUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

void MonotonicClock::sleepUntilUs(int64_t deadlineUs) const {
    std::this_thread::sleep_until(start_ + std::chrono::microseconds(deadlineUs));
}

uint32_t MonotonicClock::timeOfDaySeed() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // Keeps the low 32 bits of the count, which wrap about every 71.6 minutes.
    return static_cast<uint32_t>(us.count());
}

}  // namespace morvex
