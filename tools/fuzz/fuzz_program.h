// SPDX-License-Identifier: GPL-2.0-or-later
// Shared by the fuzz targets of the data files: one program for the whole process, whose files
// live in memory, brought back to a fresh start before each input.
#pragma once
#include <string>
#include <string_view>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/memory_files.h"

namespace morvex::fuzz {

// The program's directory: no such directory is on the disk (see MemoryFiles).
inline const char* const kDirectory = "/morvex-fuzz-memory";

// The headless host with the program's output kept for one input at a time.
class FuzzHost : public HeadlessHost {
  public:
    void writeOutput(std::string_view text) override { output_.append(text); }
    const std::string& output() const { return output_; }
    void clearOutput() { output_.clear(); }

  private:
    std::string output_;
};

struct FuzzProgram {
    MemoryFiles files{kDirectory};
    FuzzHost host;
    Program program{host, kDirectory, &files};

    // No files, no output, the default records, and no file left open by an input that ended
    // the program half-way through reading.
    void reset() {
        // The console keeps at most one file open, and only then is a descriptor of ours open.
        if (files.openCount() > 0) program.console.closeFile();
        files.clear();
        host.clearOutput();
        program.keyBindings = KeyBindings{};
        program.highScoreTable = HighScoreTable{};
    }
};

// libFuzzer gives each input to a plain function, so the program that outlives the inputs is
// a static of the process; building it anew for every input would cost more than the input.
inline FuzzProgram& fuzzProgram() {
    static FuzzProgram fuzz;
    return fuzz;
}

}  // namespace morvex::fuzz
