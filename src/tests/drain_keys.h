// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer as the reads see it, for tests: "0 72" for an extended key, the code for a
// plain one, separated by spaces; the buffer is emptied.
#pragma once
#include <string>

#include "platform/key_queue.h"

namespace morvex::testing {

inline std::string drain(KeyQueue& keys) {
    std::string out;
    while (!keys.empty()) {
        const Keystroke k = keys.pop();
        if (!out.empty()) out += ' ';
        out += k.extended ? "0 " + std::to_string(k.scanCode) : std::to_string(k.code);
    }
    return out;
}

}  // namespace morvex::testing
