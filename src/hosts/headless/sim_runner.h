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
};

class SimRunner {
  public:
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
    int exitStatus() const { return exitStatus_; }
    Program& program() { return *program_; }
    HeadlessHost& host() { return host_; }

  private:
    HeadlessHost host_;
    std::unique_ptr<Program> program_;
    int exitStatus_ = 0;
};

}  // namespace morvex
