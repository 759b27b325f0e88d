// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/window_replay.h"

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/window/sdl_host.h"
#include "platform/memory_files.h"

namespace morvex {

namespace {

// Where the replayed program keeps its files: in memory, under a path that no disk holds, so
// that a call that missed the memory would fail instead of touching a real file.
constexpr const char* kMemoryDirectory = "/morvex-replay-in-memory";

}  // namespace

int replayInWindow(const ScriptFile& script, uint32_t seed, const std::string& directory,
                   const DesktopSettings& settings) {
    MemoryFiles files(kMemoryDirectory);
    putReplayStartFiles(script, directory, files);
    SdlHost host(settings);
    host.replay(seed, script.commands);
    Program program(host, kMemoryDirectory, &files);
    runProgram(program);
    return host.replayStatus();
}

}  // namespace morvex
