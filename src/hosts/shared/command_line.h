// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's command line: what it asks for (play, help, the version, or nothing
// sensible), where the game's files are to live, and the settings it gives. Read before anything
// else is touched, so that --help, --version and a mistake leave no trace.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "hosts/shared/desktop_settings.h"

namespace morvex {

struct CommandLine {
    enum class Action : uint8_t { Play, Help, Version, Mistake };
    Action action = Action::Play;
    std::string mistake;  // what was wrong, for Mistake
    // --data-dir: the files live in dataDir, or in the standard place when it is empty. Without
    // it they live in the current directory, as the original's did.
    bool dataDirGiven = false;
    std::string dataDir;
    // --record FILE: the keys of the run are written to FILE as a recording; empty without it.
    std::string recordFile;
    // --replay FILE: the recording in FILE is shown instead of a game; empty without it.
    std::string replayFile;
    // name and value of each setting given, in order, for applySetting after the settings file.
    std::vector<std::pair<std::string, std::string>> settings;
};

// args: the arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The one-line usage, and the help that --help prints.
std::string usageLine();
std::string helpText();

}  // namespace morvex
