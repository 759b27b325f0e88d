// SPDX-License-Identifier: GPL-2.0-or-later
#include "game_log.h"

#include <sstream>

#include "tests/read_file.h"

namespace morvex::bench {

// Turns a log's text into entries in the order of its lines. A line counts only if its first word
// is known and all its numbers can be read; otherwise it is dropped whole.
std::vector<LogLine> readLog(const std::string& path) {
    return parseLog(testing::readFile(path));
}

std::vector<LogLine> parseLog(const std::string& text) {
    std::vector<LogLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        // A key line fills only us and a; the rest stay zero.
        LogLine entry{LogLine::Key, 0, 0, 0, 0, 0};
        words >> word;
        if (word == "key" && words >> entry.us >> entry.a) {
            lines.push_back(entry);
        } else if (word == "present" &&
                   words >> entry.us >> entry.a >> entry.b >> entry.c >> entry.d) {
            entry.kind = LogLine::Present;
            lines.push_back(entry);
        }
    }
    return lines;
}

}  // namespace morvex::bench
