// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as the start of a recording, read as the runner reads a stream: refused with a
// reason, or a start whose header and carried files, written again, read back as the same.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_checks.h"
#include "hosts/shared/sim_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    using fuzz::check;
    const fuzz::InputStream input(data, size);
    std::FILE* in = input.get();
    if (!in) return 0;
    ScriptStream stream;
    ScriptProblem problem;
    const bool opened = stream.openStream(in, problem);
    check(opened || !problem.message.empty());
    if (opened) {
        const ScriptStart& start = stream.start();
        SimCommand command;
        std::string error;
        if (start.recording) {
            check(start.version >= kOldestRecordingVersion && start.version <= kRecordingVersion);
            check(start.files.empty() || start.version >= 2);
            check(parseScriptLine(recordingHeader(start.seed), command, error) &&
                  command.kind == SimCommand::Kind::Header && command.seed == start.seed);
            check(start.files.size() <= 2);
            for (const StartFile& f : start.files) {
                check(start.file(f.name) == &f);
                check(!f.bytes || f.bytes->size() <= kMaxStartFileBytes);
                check(parseScriptLine(startFileLine(f), command, error) &&
                      command.kind == SimCommand::Kind::StartFile && command.file == f.name &&
                      command.bytes == f.bytes);
            }
        } else {
            check(start.files.empty() && stream.startLines() == 0);
        }
        // The first command after the start is one a start does not hold.
        if (stream.next(command, problem)) {
            check(command.kind != SimCommand::Kind::Header &&
                  command.kind != SimCommand::Kind::StartFile);
            check(!start.recording || command.kind == SimCommand::Kind::Key ||
                  command.kind == SimCommand::Kind::Look || command.kind == SimCommand::Kind::Wait);
        }
    }
    return 0;
}
