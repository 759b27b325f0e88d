// SPDX-License-Identifier: GPL-2.0-or-later
// The game: the whole program on the SDL host. The command line is read before anything else, so
// that --help, --version and a mistake touch no file and open no window; then the settings file,
// then the directory of the game's two files.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/shared/command_line.h"
#include "hosts/shared/desktop_paths.h"
#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/whole_file.h"
#include "hosts/window/sdl_host.h"
#include "hosts/window/window_replay.h"

namespace {

constexpr int kStatusMistake = 2;
// The seed of a script without a recording's header, as morvex-sim takes it.
constexpr uint32_t kScriptSeed = 1;
// No directory for the files, or no recording file to write.
constexpr int kStatusNoDirectory = 1;

const char* environmentVariable(const char* name) {
    return std::getenv(name);
}

// The settings file, if there is one; its bad lines are named on the standard error and left out.
morvex::DesktopSettings readSettingsFile() {
    const std::string path = morvex::settingsFilePath(environmentVariable);
    if (path.empty()) return {};
    std::string report;
    const morvex::DesktopSettings settings = morvex::loadSettingsFile(path, report);
    std::fputs(report.c_str(), stderr);
    return settings;
}

// Shows a recording in the window; a recording that cannot be read, or has a bad line, is
// refused before anything is shown, as morvex-sim refuses it.
int replay(const std::string& path, const std::string& directory,
           const morvex::DesktopSettings& settings) {
    morvex::ScriptFile script;
    size_t bad = 0;
    std::string error;
    if (!morvex::readScriptFile(path, script, bad, error)) {
        // A recording that is not there, or cannot be read, is a mistake on the command line as
        // a damaged one is.
        if (bad == 0)
            std::fprintf(stderr, "morvex: %s\n", error.c_str());
        else
            std::fprintf(stderr, "morvex: %s: line %zu: %s\n", path.c_str(), bad, error.c_str());
        return morvex::kStatusBadScript;
    }
    // A script without a recording's header runs with morvex-sim's own default seed.
    return morvex::replayInWindow(script, script.seed.value_or(kScriptSeed), directory, settings);
}

}  // namespace

int main(int argc, char** argv) {
    const morvex::CommandLine line =
        morvex::parseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (line.action) {
        case morvex::CommandLine::Action::Help:
            std::fputs(morvex::helpText().c_str(), stdout);
            return 0;
        case morvex::CommandLine::Action::Version:
            std::printf("morvex %s\n", MORVEX_VERSION);
            return 0;
        case morvex::CommandLine::Action::Mistake:
            std::fprintf(stderr, "morvex: %s\n%s", line.mistake.c_str(),
                         morvex::usageLine().c_str());
            return kStatusMistake;
        case morvex::CommandLine::Action::Play:
            break;
    }
    morvex::DesktopSettings settings = readSettingsFile();
    for (const auto& [name, value] : line.settings) morvex::applySetting(settings, name, value);

    // Started from a terminal the game keeps its files where it is started, as the original did;
    // from the menu, or asked to, in its own data directory.
    std::string directory = ".";
    if (line.dataDirGiven)
        directory = line.dataDir.empty() ? morvex::standardDataDirectory(environmentVariable)
                                         : line.dataDir;
    if (!line.replayFile.empty()) return replay(line.replayFile, directory, settings);
    if (line.dataDirGiven) {
        const std::string wrong = morvex::makeDirectories(directory);
        if (!wrong.empty()) {
            std::fprintf(stderr, "morvex: no directory for the game's files: %s\n", wrong.c_str());
            return kStatusNoDirectory;
        }
    }
    morvex::SdlHost host(settings);
    if (!line.recordFile.empty()) {
        // The seed is drawn here, so that the header can name it before the first key.
        const uint32_t seed = morvex::MonotonicClock::timeOfDaySeed();
        auto recorder = std::make_unique<morvex::KeyRecorder>();
        std::string reason;
        if (!recorder->open(line.recordFile, seed, reason)) {
            std::fprintf(stderr, "morvex: cannot record: %s\n", reason.c_str());
            return kStatusNoDirectory;
        }
        host.record(seed, std::move(recorder));
    }
    morvex::Program program(host, directory);
    return morvex::runProgram(program);
}
