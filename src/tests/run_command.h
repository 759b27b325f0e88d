// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a command line through the shell and collects its standard output and exit status.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace morvex::testing {

struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult runCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace morvex::testing
