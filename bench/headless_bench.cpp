// SPDX-License-Identifier: GPL-2.0-or-later
// Headless speed: morvex-sim playing a scripted game of about fourteen minutes of program time,
// its program clock at the end over the wall time of the whole process.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "parts.h"
#include "scratch.h"
#include "tests/read_file.h"

namespace morvex::bench {

namespace {

// Pieces turned, moved and dropped, rows cleared, games lost, the banner and the high-score
// screen passed, new games begun; the state written at the end.
std::string scriptedGame(const std::string& stateFile) {
    std::ostringstream script;
    script << "wait 500\nkey Enter\nwait 300\n";
    for (int i = 0; i < 700; ++i) {
        const int shift = i % 7 - 3;
        for (int r = 0; r < i % 4; ++r) script << "key Enter\nwait 30\n";
        for (int s = 0; s < std::abs(shift); ++s)
            script << "key " << (shift < 0 ? "Left" : "Right") << "\nwait 40\n";
        script << "wait 900\nkey Down\nwait 200\n";
    }
    script << "state " << stateFile << "\n";
    return script.str();
}

// One run with its files in dir: program seconds and wall seconds; false when it failed.
bool runOnce(const Options& options, const ScratchDir& scratch, const std::string& dir,
             double& programS, double& wallS) {
    Process sim({options.sim, "--dir", dir, "--seed", "7", scratch.file("game.sim")},
                scratch.path(), {}, scratch.file("out"), scratch.file("err"));
    if (!sim.waitForExit(120000)) return false;
    wallS = (monotonicUs() - sim.startedUs()) / 1e6;
    const std::string state = testing::readFile(scratch.file("state.json"));
    const size_t at = state.find("\"clockMs\":");
    if (at == std::string::npos) return false;
    programS = std::atof(state.c_str() + at + 10) / 1000.0;
    return true;
}

}  // namespace

void measureHeadless(const Options& options, Figures& figures) {
    std::printf("headless speed: morvex-sim playing a scripted game\n");
    ScratchDir scratch;
    std::ofstream(scratch.file("game.sim")) << scriptedGame(scratch.file("state.json"));
    // The game saves its high scores as it must, each save synced to the disk; on a memory file
    // system that costs nothing, so that the figure is the program's own speed. The same runs
    // with the files on the disk show what the syncs add.
    struct stat shm {};
    const bool haveShm = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode);
    const ScratchDir inMemory(haveShm ? "/dev/shm" : "");
    for (const bool onDisk : {false, true}) {
        if (!onDisk && !haveShm) continue;
        Samples s;
        const std::string prefix = onDisk ? "headless.disk" : "headless";
        for (int run = 0; run < 5; ++run) {
            const std::string name = "dir" + std::to_string(run);
            double programS = 0, wallS = 0;
            if (!runOnce(options, scratch, onDisk ? scratch.dir(name) : inMemory.dir(name),
                         programS, wallS))
                return;
            s[prefix + ".speed.x"].push_back(programS / wallS);
            s[prefix + ".program.s"].push_back(programS);
            s[prefix + ".wall.s"].push_back(wallS);
        }
        putSpreads(figures, s);
    }
}

}  // namespace morvex::bench
