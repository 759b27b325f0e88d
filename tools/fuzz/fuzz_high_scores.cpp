// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as "hiscores.mvx": the loader ends with a table or with the run-time error of a bad
// number; a loaded table is saved in the file's exact layout, with no other file left beside
// it, and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_program.h"
#include "platform/program_exit.h"
#include "screens/high_score_file.h"

namespace {

using namespace morvex;

// The file's layout, written out independently of the file services.
std::vector<uint8_t> expectedFile(const HighScoreTable& table) {
    std::string text;
    for (const HighScoreEntry& e : table.entries) {
        text.append(e.name.begin(), e.name.end());
        text += std::to_string(e.score) + "\r\n" + std::to_string(e.lines) + "\r\n";
    }
    return {text.begin(), text.end()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    morvex::fuzz::fuzzProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzProgram& fuzz = fuzz::fuzzProgram();
    fuzz.reset();
    Program& program = fuzz.program;
    fuzz.files.put(kHighScoreFileName, data, size);
    try {
        loadHighScores(program);
    } catch (const ProgramExit& exit) {
        if (exit.status != 106 || fuzz.host.output().rfind("Runtime error 106 at ", 0) != 0)
            std::abort();
        return 0;
    }
    if (fuzz.files.openCount() != 0) std::abort();
    const HighScoreTable loaded = program.highScoreTable;
    saveHighScores(program);
    const std::vector<uint8_t>* saved = fuzz.files.find(kHighScoreFileName);
    if (!saved || *saved != expectedFile(loaded)) std::abort();
    if (fuzz.files.names() != std::vector<std::string>{kHighScoreFileName}) std::abort();
    program.highScoreTable = HighScoreTable{};
    loadHighScores(program);
    if (program.highScoreTable != loaded || !fuzz.host.output().empty()) std::abort();
    return 0;
}
