// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a morvex-sim script: every line parses or is refused with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "hosts/shared/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        morvex::SimCommand command;
        std::string error;
        if (!morvex::parseScriptLine(text.substr(start, end - start), command, error) &&
            error.empty())
            std::abort();
        start = end + 1;
    }
    return 0;
}
