// The real game's clock: microseconds of a monotonic clock since start-up, precise sleeps, and
// the time of day that seeds the random generator.
#pragma once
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
    void sleepUntilUs(int64_t deadlineUs) const;
    // A different seed on every run: the time of day in microseconds.
    static uint32_t timeOfDaySeed();

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace morvex
