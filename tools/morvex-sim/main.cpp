// SPDX-License-Identifier: GPL-2.0-or-later
// morvex-sim [--dir DIR] [--seed N] [--state FILE] SCRIPT: the whole game on the headless host,
// driven by a script of keys, waits, pictures and records (SCRIPT "-" reads commands as they
// come, answering each). A recorded game is such a script, whose header gives the seed unless
// --seed does, and which may carry the two files its game started from. The script is read a
// line at a time and never held whole; one given by name is checked to its end before it runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hosts/headless/sim_output.h"
#include "hosts/headless/sim_runner.h"

namespace {

constexpr int kStatusMistake = 2;

int usage() {
    std::fprintf(stderr, "usage: morvex-sim [--dir DIR] [--seed N] [--state FILE] SCRIPT\n");
    return kStatusMistake;
}

[[noreturn]] void refuse(const morvex::ScriptProblem& problem) {
    if (problem.line == 0)
        std::fprintf(stderr, "morvex-sim: %s\n", problem.message.c_str());
    else
        std::fprintf(stderr, "morvex-sim: line %zu: %s\n", problem.line, problem.message.c_str());
    std::fflush(stdout);
    // The program thread may still be parked inside a screen: end without unwinding it.
    std::_Exit(morvex::kStatusBadScript);
}

void answer(morvex::SimRunner& runner) {
    std::printf("ok %s\n", morvex::formatMs(runner.clockUs()).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    morvex::SimOptions options;
    std::string scriptPath;
    std::string statePath;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc) {
            options.directory = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            const auto seed = morvex::parseSeed(argv[++i]);
            if (!seed) {
                std::fprintf(stderr, "morvex-sim: --seed takes a number from 0 to 4294967295\n");
                return usage();
            }
            options.seed = *seed;
            seedGiven = true;
        } else if (arg == "--state" && i + 1 < argc) {
            statePath = argv[++i];
        } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
            scriptPath = arg;
        } else {
            return usage();
        }
    }
    if (scriptPath.empty()) return usage();

    const bool interactive = scriptPath == "-";
    morvex::ScriptStream script;
    morvex::ScriptProblem problem;
    if (!(interactive ? script.openStream(stdin, problem) : script.openFile(scriptPath, problem)))
        refuse(problem);
    const morvex::ScriptStart& start = script.start();
    if (start.recording && !seedGiven) options.seed = start.seed;
    options.startFiles = start.files;
    // Nothing here looks at the program but its commands, which let it run on first.
    options.holdAtWaitEnds = true;

    morvex::SimRunner runner(options);
    if (!runner.startProblem().empty()) refuse({0, "cannot start: " + runner.startProblem()});
    if (interactive)
        for (size_t i = 0; i < script.startLines(); ++i) answer(runner);
    for (morvex::SimCommand command; script.next(command, problem);) {
        std::string error;
        if (!runner.execute(command, error)) refuse({script.lineNumber(), error});
        if (interactive) answer(runner);
    }
    if (!problem.message.empty()) refuse(problem);

    if (!statePath.empty() &&
        !morvex::writeTextFile(statePath, morvex::stateJson(runner.program(), runner.clockUs())))
        refuse({0, "cannot write '" + statePath + "'"});
    const std::string at = morvex::formatMs(runner.clockUs());
    int status = 0;
    if (runner.exited()) {
        status = runner.exitStatus();
        std::printf("status: exited %d at %s ms\n", status, at.c_str());
    } else {
        std::printf("status: running at %s ms\n", at.c_str());
    }
    std::fflush(stdout);
    // The program thread may still be parked inside a screen: end without unwinding it.
    std::_Exit(status);
}
