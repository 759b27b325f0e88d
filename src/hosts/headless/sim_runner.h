// SPDX-License-Identifier: GPL-2.0-or-later
// Runs the whole program on the headless host, in turns with the script, and carries out script
// commands between its steps: the same seed and script give the same run, byte for byte.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "hosts/shared/sim_script.h"

namespace morvex {

struct Program;
class SystemCalls;

struct SimOptions {
    std::string directory = ".";
    uint32_t seed = 1;
    bool passOutput = true;  // the program's standard output goes to ours
    // The system calls of the program's file services: the real ones when null.
    SystemCalls* calls = nullptr;
    // Told of each tone change as the program makes it, at the script's clock.
    std::function<void(const ToneChange&)> toneOutput{};
    // The game's files as a recording carries them, put in the directory before the program
    // starts (an absent one removed there); no other file of the directory is touched.
    std::vector<StartFile> startFiles{};
};

// Puts the files in directory through calls, each replacing (or, absent, removing) the file of
// its name without writing through a link; false with the reason when one cannot be put there.
bool placeStartFiles(const std::string& directory, const std::vector<StartFile>& files,
                     SystemCalls& calls, std::string& reason);

class SimRunner {
  public:
    // Starts the program; a start file that cannot be placed leaves it unstarted, with the
    // reason in startProblem.
    explicit SimRunner(const SimOptions& options);
    ~SimRunner();
    SimRunner(const SimRunner&) = delete;
    SimRunner& operator=(const SimRunner&) = delete;

    // The keys of a key or type line, typed as a typist would when they exceed the buffer's room.
    void typeKeys(const std::vector<ScriptKey>& keys);
    // Lets the program run on for us of the script's clock.
    void runFor(int64_t us);
    // Carries out one command; false with a reason when a file cannot be written.
    bool execute(const SimCommand& command, std::string& error);
    // Parses and carries out one script line.
    bool executeLine(const std::string& line, std::string& error);

    // The script's clock, which runs on through a pause.
    int64_t clockUs();
    bool exited() const { return host_.finished(); }
    // Why the program could not start, or empty.
    const std::string& startProblem() const { return startProblem_; }
    int exitStatus() const { return exitStatus_; }
    Program& program() { return *program_; }
    HeadlessHost& host() { return host_; }

  private:
    HeadlessHost host_;
    std::unique_ptr<Program> program_;
    int exitStatus_ = 0;
    std::string startProblem_;
};

}  // namespace morvex
