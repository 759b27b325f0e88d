// SPDX-License-Identifier: GPL-2.0-or-later
// The real game's clock: microseconds of a monotonic clock since start-up, less the time it
// stood still while nobody could see the game; precise sleeps, also ones that input can end, and
// the time of day that seeds the random generator.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace morvex {

class MonotonicClock {
  public:
    // Asks the system to wake the constructing thread (the game's) as close to each deadline as
    // it can, rather than up to its default slack of 50 us late.
    MonotonicClock();
    // Safe from any thread: the sound thread stamps its buffers with it.
    int64_t nowUs() const;
    // Sleeps until the clock reads deadlineUs, to the microsecond as far as the system allows.
    // Not while the clock stands still.
    void sleepUntilUs(int64_t deadlineUs) const;
    // Sleeps as sleepUntilUs does, or until fd has something to read, whichever comes first;
    // true when fd woke it.
    bool sleepUntilReadableUs(int fd, int64_t deadlineUs) const;
    // The clock stands still from freeze until thaw, and goes on from there: the game's own
    // time passes only while the game can be seen and is not paused.
    void freeze();
    void thaw();
    // A different seed on every run: the time of day in microseconds.
    static uint32_t timeOfDaySeed();

  private:
    int64_t elapsedUs() const;

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // The time the clock stood still, and the reading it stands at (-1 while it runs): the sound
    // thread reads both.
    std::atomic<int64_t> stoodStillUs_{0};
    std::atomic<int64_t> frozenAtUs_{-1};
};

}  // namespace morvex
