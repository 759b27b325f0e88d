// SPDX-License-Identifier: GPL-2.0-or-later
#include "play_rules.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex::bot {

namespace {

// Computes what a game should show, score and save, so that its screen, tables and files can be
// compared with the results. The functions keep no state between calls, and only
// insertHighScoreEntry changes an argument. For a high score, highScorePlaceOf comes first and its
// place, when not 0, goes to insertHighScoreEntry. For a name, codesOf turns the keystrokes into
// the codes that typedName replays.
const char* const kOptionNames[8] = {"next", "board",   "level",  "height",
                                     "set",  "effects", "amoeba", "appearing"};

// Both corners belong to a rectangle, so {230, 0, 409, 349} covers 180 by 350 pixels.
bool insideAny(const std::vector<Rect>& areas, int x, int y) {
    for (const Rect& r : areas)
        if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return true;
    return false;
}

}  // namespace

std::string describe(const GameOptions& options) {
    std::ostringstream out;
    for (int i = 0; i < 8; ++i) out << (i ? " " : "") << kOptionNames[i] << "=" << options.value[i];
    return out.str();
}

BoardShape boardShapeOf(int boardShape) {
    static constexpr BoardShape kShapes[5] = {{18, 14}, {10, 7}, {30, 25}, {20, 10}, {10, 14}};
    return kShapes[boardShape];
}

int garbageRowsOf(int startHeight, int wellRows) {
    switch (startHeight) {
        case 1:
            return wellRows / 5;
        case 2:
            return wellRows / 3;
        case 3:
            return wellRows / 2;
        case 4:
            // Multiplying first loses less to rounding: 20 rows give 40 / 3 = 13, where 2 * (20 /
            // 3) would give 12.
            return 2 * wellRows / 3;
        default:
            return 0;
    }
}

int statisticsTopOf(int blockSet) {
    static constexpr int kTops[4] = {174, 111, 216, 1};
    return kTops[blockSet];
}

int firstPieceOf(int blockSet) {
    return blockSet == 2 ? 11 : 1;
}

int pieceCountOf(int blockSet) {
    static constexpr int kCounts[4] = {7, 10, 5, 15};
    return kCounts[blockSet];
}

// Block set 2 has pieces 11 to 15, which take slots 1 to 5; elsewhere the piece number is the
// slot.
int statisticsSlotOf(int blockSet, int piece) {
    return blockSet == 2 ? piece - 10 : piece;
}

// Pieces 1 to 7 get colours 9 to 15, and pieces 8 to 15 get 1 to 8.
int fillColourOf(int piece) {
    return piece <= 7 ? piece + 8 : piece - 7;
}

bool hazardsExplain(uint8_t was, uint8_t now, bool amoebaMayHaveRun, bool appearingMayHaveRun) {
    if (was == now) return true;
    if (now == 0) return amoebaMayHaveRun;
    const bool appearingColour = now >= 1 && now <= 7;
    if (!appearingColour || !appearingMayHaveRun) return false;
    // An occupied cell must be emptied before it can be filled again: 12 to 3 needs both hazards,
    // 0 to 3 only the appearing blocks.
    return was == 0 || amoebaMayHaveRun;
}

int rowScoreOf(int rowsCleared) {
    static constexpr int kScores[5] = {0, 100, 250, 500, 1500};
    return rowsCleared >= 0 && rowsCleared <= 4 ? kScores[rowsCleared] : 0;
}

int spawnColumnOf(int wellColumns) {
    return wellColumns / 2 - 1;
}

std::vector<Rect> playAreas(const GameOptions& options) {
    std::vector<Rect> areas = {
        {230, 0, 409, 349},   // the well
        {21, 21, 199, 99},    // score
        {21, 111, 199, 129},  // lines
        {21, 301, 199, 319},  // level
    };
    if (options.showNext() == 1) areas.push_back({21, 151, 199, 269});
    areas.push_back({441, statisticsTopOf(options.blockSet()) + 1, 619, 339});
    return areas;
}

std::string changeOutside(const uint8_t* before, const uint8_t* now,
                          const std::vector<Rect>& areas) {
    constexpr int w = ScreenServices::kWidth;
    for (int y = 0; y < ScreenServices::kHeight; ++y) {
        const uint8_t* a = before + y * w;
        const uint8_t* b = now + y * w;
        if (std::memcmp(a, b, w) == 0) continue;
        for (int x = 0; x < w; ++x) {
            if (a[x] == b[x] || insideAny(areas, x, y)) continue;
            std::ostringstream out;
            // Without the casts the stream would write the colours as characters, not numbers.
            out << x << "," << y << " was " << int(a[x]) << " now " << int(b[x]);
            return out.str();
        }
    }
    return "";
}

int highScorePlaceOf(const HighScoreTable& table, int32_t score) {
    for (int place = 1; place <= kHighScoreCount; ++place)
        if (score >= table.entries[place - 1].score) return place;
    return 0;
}

void insertHighScoreEntry(HighScoreTable& table, int place, int32_t score, int16_t lines) {
    // Copying from the bottom up moves each entry before it is overwritten; the last one drops
    // out. The place must be 1 to kHighScoreCount.
    for (int p = kHighScoreCount; p > place; --p) table.entries[p - 1] = table.entries[p - 2];
    HighScoreEntry& entry = table.entries[place - 1];
    entry.name.fill(' ');
    entry.score = score;
    entry.lines = lines;
}

// The underscore overwrites whatever stood at the cursor. For A, B, 8, 13 the cursor goes 1, 2, 1;
// the 13 puts the underscore over B, and the final blank leaves only A.
std::array<uint8_t, kNameLength> typedName(const std::vector<uint8_t>& codes) {
    std::array<uint8_t, kNameLength> name;
    name.fill(' ');
    int cursor = 0;  // index of the underscore
    for (uint8_t code : codes) {
        name[cursor] = '_';
        if (code == 13) break;
        // At cursor 0 there is nothing to take back, and at 23 further characters are dropped, so
        // index 23 always ends blank.
        if (code == 8) {
            if (cursor > 0) name[cursor--] = ' ';
        } else if (cursor < 23) {
            name[cursor++] = code;
        }
    }
    name[cursor] = ' ';
    return name;
}

std::vector<uint8_t> codesOf(const std::vector<Keystroke>& keys) {
    std::vector<uint8_t> codes;
    for (const Keystroke& k : keys) {
        if (k.extended) {
            // typedName sees these as two separate codes, so one extended key can fill two places
            // of the name.
            codes.push_back(0);
            codes.push_back(k.scanCode);
        } else {
            codes.push_back(k.code);
        }
    }
    return codes;
}

std::string highScoreFileOf(const HighScoreTable& table) {
    std::string bytes;
    for (const HighScoreEntry& e : table.entries) {
        bytes.append(reinterpret_cast<const char*>(e.name.data()), e.name.size());
        bytes += std::to_string(e.score) + "\r\n" + std::to_string(e.lines) + "\r\n";
    }
    return bytes;
}

std::string keyFileOf(const KeyBindings& b) {
    // The braces build the string from five single bytes, so a code of 0 is kept and does not end
    // it.
    return {static_cast<char>(b.moveLeft), static_cast<char>(b.moveRight),
            static_cast<char>(b.drop), static_cast<char>(b.speedDown), static_cast<char>(b.rotate)};
}

std::vector<std::string> strayFilesIn(const std::string& directory) {
    std::vector<std::string> stray;
    for (const auto& e : std::filesystem::directory_iterator(directory)) {
        const std::string name = e.path().filename().string();
        if (name != kHighScoreFileName && name != kKeyFileName) stray.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes the result repeatable.
    std::sort(stray.begin(), stray.end());
    return stray;
}

}  // namespace morvex::bot
