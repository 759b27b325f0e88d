// SPDX-License-Identifier: GPL-2.0-or-later
// "hiscores.mvx": ten records of a 25-byte name directly followed by the score, a line end,
// the lines count and a line end.
#include "screens/high_score_file.h"

#include <string_view>

#include "screens/screen_records.h"

namespace morvex {

namespace {

void writeEntry(ConsoleServices& console, const HighScoreEntry& entry) {
    console.writeText(
        std::string_view(reinterpret_cast<const char*>(entry.name.data()), entry.name.size()));
    console.writeNumber(entry.score);
    console.writeLineEnd();
    console.writeNumber(entry.lines);
    console.writeLineEnd();
}

}  // namespace

void loadHighScores(ScreenRecords& program) {
    ConsoleServices& console = program.console;
    HighScoreTable& table = program.highScoreTable;
    if (!console.fileExists(kHighScoreFileName)) {
        console.createFile(kHighScoreFileName);
        for (HighScoreEntry& entry : table.entries) {
            for (int i = 0; i < kNameLength; ++i)
                entry.name[i] = static_cast<uint8_t>(kDefaultHighScoreName[i]);
            entry.score = 100;
            entry.lines = 1;
            writeEntry(console, entry);
        }
        console.closeFile();
        return;
    }
    console.openForReading(kHighScoreFileName);
    for (HighScoreEntry& entry : table.entries) {
        for (uint8_t& c : entry.name) c = console.readChar();
        entry.score = console.readNumber();
        console.skipLine();
        entry.lines = static_cast<int16_t>(console.readNumber());  // the low 16 bits
        console.skipLine();
    }
    console.closeFile();
}

void saveHighScores(ScreenRecords& program) {
    ConsoleServices& console = program.console;
    console.createFile(kHighScoreFileName);
    for (const HighScoreEntry& entry : program.highScoreTable.entries) writeEntry(console, entry);
    console.closeFile();
}

}  // namespace morvex
