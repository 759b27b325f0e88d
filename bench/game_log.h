// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark build's log on the game's standard error: when SDL handed it each key press, and
// when it presented what, in source pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace morvex::bench {

struct LogLine {
    enum Kind { Key, Present } kind;
    int64_t us;
    int a, b, c, d;  // key: scancode; present: x1 y1 x2 y2
};

// The key and present lines of the log file; other lines are passed over.
std::vector<LogLine> readLog(const std::string& path);
// The text of a log; what readLog reads from its file.
std::vector<LogLine> parseLog(const std::string& text);

}  // namespace morvex::bench
