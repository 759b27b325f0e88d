// SPDX-License-Identifier: GPL-2.0-or-later
// For the tone tests: where each half-wave of a rendered square wave begins.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvex::testing {

// The indices at which a new half-wave of the square wave begins: a non-zero sample whose sign
// differs from the sample before it. Silence and the slope of a stop begin none.
inline std::vector<int64_t> halfWaveStarts(const std::vector<int16_t>& samples) {
    std::vector<int64_t> starts;
    int previousSign = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const int sign = (samples[i] > 0) - (samples[i] < 0);
        if (sign != 0 && sign != previousSign) starts.push_back(static_cast<int64_t>(i));
        previousSign = sign;
    }
    return starts;
}

}  // namespace morvex::testing
