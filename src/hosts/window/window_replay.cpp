// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/window_replay.h"

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/shared/whole_file.h"
#include "hosts/window/sdl_host.h"
#include "platform/memory_files.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {

namespace {

// Where the replayed program keeps its files: in memory, under a path that no disk holds, so
// that a call that missed the memory would fail instead of touching a real file.
constexpr const char* kMemoryDirectory = "/morvex-replay-in-memory";
// The file the game starts from: the one the recording carries, or else the directory's.
void putStartFile(const ScriptFile& script, const std::string& directory, const char* name,
                  MemoryFiles& files) {
    for (const StartFile& carried : script.files) {
        if (carried.name != name) continue;
        if (carried.bytes)
            files.put(name, reinterpret_cast<const uint8_t*>(carried.bytes->data()),
                      carried.bytes->size());
        return;
    }
    std::string bytes;
    // A file that cannot be read whole is one the program would not have read either.
    if (readWholeFile(directory + "/" + name, bytes))
        files.put(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int replayInWindow(const ScriptFile& script, uint32_t seed, const std::string& directory,
                   const DesktopSettings& settings) {
    MemoryFiles files(kMemoryDirectory);
    putStartFile(script, directory, kKeyFileName, files);
    putStartFile(script, directory, kHighScoreFileName, files);
    SdlHost host(settings);
    host.replay(seed, script.commands);
    Program program(host, kMemoryDirectory, &files);
    runProgram(program);
    return host.replayStatus();
}

}  // namespace morvex
