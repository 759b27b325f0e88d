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
    // For a recording's look lines: a wait or a key line that ends where the program ends a wait
    // leaves it held at that wait's end (and the program is held before its start), so that the
    // keys of a look line that follows come at their looks; the runner's observers let it run on
    // first. A Program& kept from before a command sees the program held.
    bool holdAtWaitEnds = false;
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
    // The keys of a key line after a look line: taken at that look after the wait the program has
    // just ended, as the window took them; typed as any key line when it has not just ended one.
    void giveAtLook(int look, const std::vector<ScriptKey>& keys);
    // Carries out one command; false with a reason when a file cannot be written.
    bool execute(const SimCommand& command, std::string& error);
    // Parses and carries out one script line.
    bool executeLine(const std::string& line, std::string& error);

    // The script's clock, which runs on through a pause.
    int64_t clockUs();
    bool exited() {
        settle();
        return host_.finished();
    }
    // Why the program could not start, or empty.
    const std::string& startProblem() const { return startProblem_; }
    int exitStatus() {
        settle();
        return exitStatus_;
    }
    // The program and the host as they stand once the program has done what it does at the
    // script's time.
    Program& program() {
        settle();
        return *program_;
    }
    HeadlessHost& host() {
        settle();
        return host_;
    }

  private:
    // A program held at the end of a wait, for keys at the looks that follow, runs on until it
    // waits for more time, as it would have without the hold.
    void settle();

    HeadlessHost host_;
    std::unique_ptr<Program> program_;
    int exitStatus_ = 0;
    std::string startProblem_;
    bool holdAtWaitEnds_ = false;
    // The look that the last command, a look line, gave its key line; 0 for none.
    int look_ = 0;
};

}  // namespace morvex
