// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a stroked font in the Hershey ".jhf" text format: per glyph its left and right
// limits and its strokes, each a polyline of points in font units (x right, y down).
#pragma once
#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvex::fontgen {

struct HersheyGlyph {
    int number = 0;
    int left = 0;
    int right = 0;
    std::vector<std::vector<std::pair<int, int>>> strokes;
};

namespace hershey_detail {

[[noreturn]] inline void fail(int line, const std::string& why) {
    throw std::runtime_error("not a usable .jhf font, line " + std::to_string(line) + ": " + why);
}

inline int fieldValue(std::string_view field, int line) {
    int value = 0;
    bool digits = false;
    for (char c : field) {
        if (c == ' ') {
            if (digits) fail(line, "malformed number field");
            continue;
        }
        if (c < '0' || c > '9') fail(line, "malformed number field");
        value = value * 10 + (c - '0');
        digits = true;
    }
    if (!digits) fail(line, "empty number field");
    return value;
}

}  // namespace hershey_detail

// Each record is a five-column glyph number, a three-column count of coordinate pairs (the
// left/right pair included), then the pairs as letters offset from 'R'; " R" lifts the pen.
// A long record goes on over the following lines. Throws std::runtime_error on a malformed file.
inline std::vector<HersheyGlyph> parseJhf(std::string_view text) {
    using hershey_detail::fail;
    std::vector<HersheyGlyph> glyphs;
    size_t at = 0;
    int line = 1;
    auto atLineEnd = [&] { return text[at] == '\n' || text[at] == '\r'; };
    while (at < text.size()) {
        if (atLineEnd()) {
            if (text[at] == '\n') ++line;
            ++at;
            continue;
        }
        const int recordLine = line;
        if (at + 8 > text.size()) fail(recordLine, "record header cut short");
        HersheyGlyph glyph;
        glyph.number = hershey_detail::fieldValue(text.substr(at, 5), recordLine);
        const int pairs = hershey_detail::fieldValue(text.substr(at + 5, 3), recordLine);
        at += 8;
        if (pairs < 1) fail(recordLine, "a glyph needs its left and right limits");
        // The coordinates, with the line breaks of a continued record left out.
        std::string data;
        while (data.size() < 2u * pairs) {
            if (at >= text.size()) fail(recordLine, "record cut short");
            if (atLineEnd()) {
                if (text[at] == '\n') ++line;
            } else {
                data += text[at];
            }
            ++at;
        }
        while (at < text.size() && text[at] == ' ') ++at;
        if (at < text.size() && !atLineEnd()) fail(line, "more coordinates than the count says");
        glyph.left = data[0] - 'R';
        glyph.right = data[1] - 'R';
        bool penUp = true;
        for (size_t k = 2; k < data.size(); k += 2) {
            if (data[k] == ' ' && data[k + 1] == 'R') {
                penUp = true;
                continue;
            }
            if (penUp) glyph.strokes.emplace_back();
            penUp = false;
            glyph.strokes.back().emplace_back(data[k] - 'R', data[k + 1] - 'R');
        }
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

// A glyph whose advance is narrower than its own strokes (the data has a few such slips) gets
// limits two units outside its strokes, the side bearing of its neighbours. True if it changed.
inline bool widenToStrokes(HersheyGlyph& glyph) {
    int minX = INT_MAX, maxX = INT_MIN;
    for (const auto& stroke : glyph.strokes)
        for (const auto& [x, y] : stroke) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
    if (minX > maxX || glyph.right - glyph.left >= maxX - minX) return false;
    glyph.left = minX - 2;
    glyph.right = maxX + 2;
    return true;
}

}  // namespace morvex::fontgen
