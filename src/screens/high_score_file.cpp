// SPDX-License-Identifier: GPL-2.0-or-later
// "hiscores.mvx": ten records of a 25-byte name directly followed by the score, a line end,
// the lines count and a line end.
#include "screens/high_score_file.h"

#include <string_view>

#include "screens/high_score_ranking.h"
#include "screens/screen_records.h"

namespace morvex {

namespace {

void writeEntry(ConsoleServices& console, const HighScoreEntry& entry) {
    // The name goes out as its full 25 bytes with no separator, so a score of 100 starts right at
    // byte 26 of the record.
    console.writeText(
        std::string_view(reinterpret_cast<const char*>(entry.name.data()), entry.name.size()));
    console.writeNumber(entry.score);
    console.writeLineEnd();
    console.writeNumber(entry.lines);
    console.writeLineEnd();
}

void readTable(ConsoleServices& console, HighScoreTable& table) {
    console.openForReading(kHighScoreFileName);
    for (HighScoreEntry& entry : table.entries) {
        // Counting bytes instead of looking for an end mark lets a name hold digits, blanks or
        // even line ends.
        for (uint8_t& c : entry.name) c = console.readChar();
        entry.score = console.readNumber();
        // Without this step the next field would start at the rest of the score's line; after the
        // lines count it would shift the next name.
        console.skipLine();
        // For example, 40000 in the file loads as -25536.
        entry.lines = static_cast<int16_t>(console.readNumber());  // the low 16 bits
        console.skipLine();
    }
    console.closeFile();
}

void writeTable(ConsoleServices& console, const HighScoreTable& table) {
    console.createFile(kHighScoreFileName);
    for (const HighScoreEntry& entry : table.entries) writeEntry(console, entry);
    console.closeFile();
}

}  // namespace

void loadHighScores(ScreenRecords& program) {
    ConsoleServices& console = program.console;
    HighScoreTable& table = program.highScoreTable;
    // With no file, one pass fills the table in memory and writes the same entries out, so nothing
    // needs reading back.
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
    readTable(console, table);
}

void saveHighScores(ScreenRecords& program) {
    writeTable(program.console, program.highScoreTable);
}

int saveHighScore(ScreenRecords& program, int place) {
    ConsoleServices& console = program.console;
    HighScoreTable& table = program.highScoreTable;
    // Places count from 1, so the caller must pass 1 to 10; 0 would index before the array.
    const HighScoreEntry entry = table.entries[place - 1];
    // Held from before the read until after the write, so that another game taking the same lock
    // cannot save in between.
    console.lockFile(kHighScoreFileName);
    // A file that has gone since start-up holds no one's results: the table in memory is saved.
    if (console.fileExists(kHighScoreFileName)) {
        HighScoreTable now;
        readTable(console, now);
        // If another game has saved one better result meanwhile, an entry that was third in memory
        // becomes fourth here.
        place = highScorePlace(now, entry.score);
        if (place > 0) {
            insertHighScore(now, place, entry.score, entry.lines);
            // insertHighScore is given only the score and lines, so the name is filled in
            // afterwards.
            now.entries[place - 1].name = entry.name;
        }
        table = now;
    }
    if (place > 0) writeTable(console, table);
    console.unlockFile();
    return place;
}

}  // namespace morvex
