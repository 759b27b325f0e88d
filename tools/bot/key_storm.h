// SPDX-License-Identifier: GPL-2.0-or-later
// The key storm: random keys sent across every screen at random moments, with a way back to the
// options screen after each burst, and a clean end with Ctrl-Q.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex::bot {

struct StormFigures {
    long keys = 0;
    long bursts = 0;
    std::array<long, 7> screensSeen{};  // by ScreenKind, one count for each key sent
    int64_t virtualUs = 0;
    std::vector<std::string> failures;
};

StormFigures runKeyStorm(const std::string& directory, long keys, uint32_t seed);
std::string summary(const StormFigures& figures);

}  // namespace morvex::bot
