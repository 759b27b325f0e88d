// SPDX-License-Identifier: GPL-2.0-or-later
// Any bytes as a command line, its arguments split at NUL bytes: a mistake is said in printable
// text, and a line to play gives only settings that apply and never both --record and --replay.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "hosts/shared/command_line.h"
#include "hosts/shared/desktop_settings.h"

namespace {

bool has(const std::vector<std::string>& args, const char* arg) {
    for (const std::string& given : args)
        if (given == arg) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace morvex;
    using fuzz::check;
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    if (size == 0) args.clear();
    const CommandLine line = parseCommandLine(args);
    switch (line.action) {
        case CommandLine::Action::Mistake:
            check(!line.mistake.empty());
            for (const char c : line.mistake) check(c >= 0x20 && c < 0x7f);
            break;
        case CommandLine::Action::Help:
            check(has(args, "--help") && line.mistake.empty());
            break;
        case CommandLine::Action::Version:
            check(has(args, "--version") && line.mistake.empty());
            break;
        case CommandLine::Action::Play: {
            check(line.mistake.empty());
            check(line.recordFile.empty() || line.replayFile.empty());
            DesktopSettings settings;
            for (const auto& [name, value] : line.settings)
                check(applySetting(settings, name, value).empty());
            break;
        }
    }
    return 0;
}
