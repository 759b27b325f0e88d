// SPDX-License-Identifier: GPL-2.0-or-later
// One change of the speaker, stamped with the program clock.
#pragma once
#include <cstdint>

namespace morvex {

struct ToneChange {
    int64_t atUs;
    int hz;  // 0: silence
    bool operator==(const ToneChange&) const = default;
};

}  // namespace morvex
