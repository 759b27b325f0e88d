// SPDX-License-Identifier: GPL-2.0-or-later
// A small random generator whose sequence for a seed is the same on every build and machine.
#pragma once
#include <cstdint>

namespace morvex {

class Pcg32 {
  public:
    void seed(uint64_t s) {
        state_ = 0;
        next();
        state_ += s;
        next();
    }
    uint32_t next() {
        const uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + kIncrement;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }
    // Uniform in 0..n-1 without modulo bias.
    uint32_t below(uint32_t n) {
        const uint32_t threshold = (0u - n) % n;
        for (;;) {
            const uint32_t r = next();
            if (r >= threshold) return r % n;
        }
    }

  private:
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace morvex
