// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/monotonic_clock.h"

#include <poll.h>
#include <sys/prctl.h>

#include <algorithm>
#include <ctime>
#include <thread>

namespace morvex {

// Keeps a microsecond clock that can be stopped and restarted, and sleeps against its readings. A
// reading is the steady time since construction less the total time stood still, or the stored
// reading while frozen. The sleeps translate a deadline on this clock back into real time. freeze
// and thaw share that state with nowUs through two atomics.
MonotonicClock::MonotonicClock() {
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

int64_t MonotonicClock::elapsedUs() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

int64_t MonotonicClock::nowUs() const {
    const int64_t frozenAt = frozenAtUs_.load();
    if (frozenAt >= 0) return frozenAt;
    return elapsedUs() - stoodStillUs_.load();
}

void MonotonicClock::sleepUntilUs(int64_t deadlineUs) const {
    std::this_thread::sleep_until(start_ +
                                  std::chrono::microseconds(deadlineUs + stoodStillUs_.load()));
}

bool MonotonicClock::sleepUntilReadableUs(int fd, int64_t deadlineUs) const {
    const int64_t leftUs = std::max<int64_t>(deadlineUs - nowUs(), 0);
    pollfd watched{fd, POLLIN, 0};
    // ppoll wants whole seconds and the rest in nanoseconds: 1500080 us left gives 1 s and
    // 500080000 ns.
    const timespec timeout{static_cast<time_t>(leftUs / 1000000),
                           static_cast<long>(leftUs % 1000000 * 1000)};
    // A signal that ends it early counts as input: the caller looks and waits again.
    return ::ppoll(&watched, 1, &timeout, nullptr) != 0;
}

void MonotonicClock::freeze() {
    if (frozenAtUs_.load() < 0) frozenAtUs_.store(nowUs());
}

void MonotonicClock::thaw() {
    const int64_t frozenAt = frozenAtUs_.load();
    // Without this return a thaw of a running clock would take -1 for a reading and set the clock
    // back to it.
    if (frozenAt < 0) return;
    // The time stood still is counted before the clock runs again, so no reading jumps.
    stoodStillUs_.store(elapsedUs() - frozenAt);
    frozenAtUs_.store(-1);
}

uint32_t MonotonicClock::timeOfDaySeed() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint32_t>(us.count());
}

}  // namespace morvex
