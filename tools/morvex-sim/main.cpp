// morvex-sim [--dir DIR] [--seed N] SCRIPT: the whole game on the headless host, driven by a
// script of keys, waits, pictures and records (SCRIPT "-" reads commands as they come). A
// recorded game is such a script, whose header gives the seed unless --seed does.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/headless/sim_output.h"
#include "platform/headless/sim_runner.h"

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
    std::vector<std::string> lines;
    if (!interactive) {
        std::ifstream script(scriptPath, std::ios::binary);
        if (!script) {
            std::fprintf(stderr, "morvex-sim: cannot read '%s'\n", scriptPath.c_str());
            return 2;
        }
        // The whole script is checked before anything runs.
        for (std::string line; std::getline(script, line);) {
            morvex::SimCommand command;
            std::string error;
            if (!morvex::parseScriptLine(line, command, error)) badLine(lines.size() + 1, error);
            if (command.kind == morvex::SimCommand::Kind::Header && !seedGiven)
                options.seed = command.seed;
            lines.push_back(line);
        }
    }

    morvex::SimRunner runner(options);
    size_t number = 0;
    auto runLine = [&](const std::string& line) {
        ++number;
        std::string error;
        if (!runner.executeLine(line, error)) badLine(number, error);
        if (interactive) {
            std::printf("ok %s\n", morvex::formatMs(runner.clockUs()).c_str());
            std::fflush(stdout);
        }
    };
    if (interactive) {
        for (std::string line; std::getline(std::cin, line);) runLine(line);
    } else {
        for (const std::string& line : lines) runLine(line);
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
