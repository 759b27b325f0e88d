// SPDX-License-Identifier: GPL-2.0-or-later
// The game in a web page: the whole program on the web host, in the directory that the page
// fills from the browser's storage, and brings up to date from it as a save locks a file; or a
// recording given to the page, replayed with its files in memory. Its end is shown in the page.
#include <optional>
#include <utility>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/shared/replay_feed.h"
#include "hosts/web/storage_calls.h"
#include "hosts/web/web_host.h"
#include "platform/memory_files.h"

namespace {

// Where a replayed program keeps its files: in memory, under a path that the page's storage
// never fills, so that nothing of a replay reaches the storage.
constexpr const char* kReplayDirectory = "/morvex-replay-in-memory";

int play(morvex::WebHost& host) {
    morvex::StorageCalls calls;
    morvex::Program program(host, morvex::WebHost::kDirectory, &calls);
    host.startRecording();
    return morvex::runProgram(program);
}

int replay(morvex::WebHost& host, const morvex::ScriptFile& script) {
    morvex::MemoryFiles files(kReplayDirectory);
    morvex::putReplayStartFiles(script, morvex::WebHost::kDirectory, files);
    host.replay(script);
    morvex::Program program(host, kReplayDirectory, &files);
    return morvex::runProgram(program);
}

}  // namespace

int main() {
    // A recording given in the page's address replays in place of a game.
    std::optional<morvex::ScriptFile> recording;
    if (morvex::ScriptFile given; morvex::WebHost::takeOfferedRecording(given))
        recording = std::move(given);
    for (;;) {
        morvex::WebHost host;
        try {
            const int status = recording ? replay(host, *recording) : play(host);
            host.showEnd(status);
            return status;
        } catch (morvex::RecordingOffered& offered) {
            recording = std::move(offered.script);
        }
    }
}
