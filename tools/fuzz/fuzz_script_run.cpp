// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a script, checked as the runner checks it and carried out on the whole program,
// its files in memory, for at most a bounded stretch of program time: the run never outlasts it
// by more than a key line's typing, and never touches a disk. What a script would write to a
// file is made and dropped.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/program.h"
#include "fuzz_checks.h"
#include "hosts/headless/sim_output.h"
#include "hosts/headless/sim_runner.h"
#include "hosts/shared/sim_script.h"
#include "platform/memory_files.h"

namespace {

// The program's directory: no such directory is on the disk (see MemoryFiles).
constexpr const char* kDirectory = "/morvex-fuzz-run";
// The most program time an input runs for: a game's first pieces, or a while on its screens.
constexpr int64_t kRunUs = 20000000;
// A key line of kMaxKeysPerLine waits for room a frame of 13 ms at a time, at most.
constexpr int64_t kTypingSlackUs = morvex::kMaxKeysPerLine * 14000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    using fuzz::check;
    const fuzz::InputStream input(data, size);
    std::FILE* in = input.get();
    if (!in) return 0;
    ScriptStream stream;
    ScriptProblem problem;
    if (stream.openStream(in, problem)) {
        MemoryFiles files{kDirectory};
        SimOptions options;
        options.directory = kDirectory;
        options.seed = stream.start().recording ? stream.start().seed : 1;
        options.passOutput = false;
        options.calls = &files;
        options.startFiles = stream.start().files;
        SimRunner runner(options);
        check(runner.startProblem().empty());
        for (SimCommand command;
             !runner.exited() && runner.clockUs() < kRunUs && stream.next(command, problem);) {
            std::string error;
            switch (command.kind) {
                case SimCommand::Kind::Wait:
                    runner.runFor(std::min(command.waitUs, kRunUs - runner.clockUs()));
                    break;
                case SimCommand::Kind::Key:
                    runner.typeKeys(command.keys);
                    break;
                case SimCommand::Kind::State:
                case SimCommand::Kind::Snap:
                case SimCommand::Kind::SnapPage:
                case SimCommand::Kind::Tones:
                case SimCommand::Kind::Wav:
                    check(!stream.start().recording);
                    check(!stateJson(runner.program(), runner.clockUs()).empty());
                    break;
                default:
                    check(runner.execute(command, error));
                    break;
            }
            check(runner.clockUs() <= kRunUs + kTypingSlackUs);
        }
    }
    return 0;
}
