// Any bytes as "hiscores.mvx": the loader ends with a table or with the run-time error, and a
// loaded table saved again reads back the same.
#include <cstdint>
#include <cstdlib>

#include "app/program.h"
#include "fuzz_input.h"
#include "platform/headless/headless_host.h"
#include "platform/program_exit.h"
#include "screens/high_score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    const std::string& dir = fuzz::scratchDirectory();
    fuzz::writeFile(dir + "/hiscores.mvx", data, size);
    HeadlessHost host;
    Program program(host, dir);
    try {
        loadHighScores(program);
    } catch (const ProgramExit& exit) {
        if (exit.status != 106 || host.output().rfind("Runtime error 106 at ", 0) != 0)
            std::abort();
        return 0;
    }
    const HighScoreTable loaded = program.highScoreTable;
    saveHighScores(program);
    program.highScoreTable = HighScoreTable{};
    loadHighScores(program);
    for (int i = 0; i < kHighScoreCount; ++i) {
        const HighScoreEntry& a = loaded.entries[i];
        const HighScoreEntry& b = program.highScoreTable.entries[i];
        if (a.name != b.name || a.score != b.score || a.lines != b.lines) std::abort();
    }
    return 0;
}
