// SPDX-License-Identifier: GPL-2.0-or-later
// morvex-sim [--dir DIR] [--seed N] SCRIPT: the whole game on the headless host, driven by a
// script of keys, waits, pictures and records (SCRIPT "-" reads commands as they come). A
// recorded game is such a script, whose header gives the seed unless --seed does.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "hosts/headless/sim_output.h"
#include "hosts/headless/sim_runner.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: morvex-sim [--dir DIR] [--seed N] SCRIPT\n");
    return 2;
}

int badLine(size_t number, const std::string& error) {
    std::fprintf(stderr, "morvex-sim: line %zu: %s\n", number, error.c_str());
    std::fflush(stdout);
    std::_Exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    morvex::SimOptions options;
    std::string scriptPath;
    bool seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc) {
            options.directory = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long seed = std::strtoul(argv[++i], &end, 10);
            if (!end || *end) return usage();
            options.seed = static_cast<uint32_t>(seed);
            seedGiven = true;
        } else if (scriptPath.empty() && (arg == "-" || arg[0] != '-')) {
            scriptPath = arg;
        } else {
            return usage();
        }
    }
    if (scriptPath.empty()) return usage();

    const bool interactive = scriptPath == "-";
    morvex::ScriptFile script;
    if (!interactive) {
        // The whole script is checked before anything runs.
        size_t bad = 0;
        std::string error;
        if (!morvex::readScriptFile(scriptPath, script, bad, error)) {
            if (bad == 0) {
                std::fprintf(stderr, "morvex-sim: %s\n", error.c_str());
                return 2;
            }
            badLine(bad, error);
        }
        if (script.seed && !seedGiven) options.seed = *script.seed;
    }

    morvex::SimRunner runner(options);
    if (interactive) {
        size_t number = 0;
        for (std::string line; std::getline(std::cin, line);) {
            ++number;
            std::string error;
            if (!runner.executeLine(line, error)) badLine(number, error);
            std::printf("ok %s\n", morvex::formatMs(runner.clockUs()).c_str());
            std::fflush(stdout);
        }
    } else {
        for (size_t i = 0; i < script.commands.size(); ++i) {
            std::string error;
            if (!runner.execute(script.commands[i], error)) badLine(i + 1, error);
        }
    }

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
