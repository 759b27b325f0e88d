// SPDX-License-Identifier: GPL-2.0-or-later
// The host of the game in a web page: the page's canvas shows the visual page, the page's events
// come through the hosts' shared rules (the Pause key, the program held while hidden or without
// the keyboard, the PC's key repeat) and the desktop's PC keyboard, its program clock is the
// window's (the program's work takes no time on it), its speaker is an audio worklet, the two
// files live in the browser's storage, and each run is recorded as the window records one.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/shared/host_policy.h"
#include "hosts/shared/key_recorder.h"
#include "hosts/shared/program_timeline.h"
#include "hosts/shared/replay_feed.h"
#include "hosts/shared/sim_script.h"
#include "platform/host.h"
#include "platform/pc_keyboard.h"

namespace morvex {

// Thrown out of the program when the page is given a recording that it takes: the run ends there
// and the recording's replay begins.
struct RecordingOffered {
    ScriptFile script;
};

class WebHost : public Host {
  public:
    // The directory of the in-memory file system that the page fills from storage.
    static constexpr const char* kDirectory = "/morvex";
    // The recording of this run, in the in-memory file system, which the page offers to save.
    static constexpr const char* kRecordingPath = "/morvex-recording.txt";

    void attachScreen(ScreenServices& screen) override { screen_ = &screen; }
    bool openDisplay(std::string& reason) override;
    void closeDisplay() override;
    int64_t nowUs() override { return replay_ ? replay_->programUs() : timeline_.nowUs(); }
    void pump(KeyQueue& keys) override;
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override;
    void setTone(int64_t atUs, int hz) override;
    uint32_t clockSeed() override;
    void writeOutput(std::string_view text) override;
    int storeFile(const std::string& path) override;

    // Records the run from here on, with the seed the game will draw and the files it starts
    // from; a recording that cannot be made leaves the game to play unrecorded.
    void startRecording();
    // Replays the recording script from here on, with its seed, the keyboard's keys only ending
    // it with Esc or Ctrl-Q; the program's files are then in memory only.
    void replay(const ScriptFile& script);
    // The recording the page was given, read with the runner's rules into script; a damaged one
    // is refused in the page with its line. False when none is waiting or it was refused.
    static bool takeOfferedRecording(ScriptFile& script);
    // Shows the end of the program in the page, with what it printed and its exit status.
    void showEnd(int status);

  private:
    // The page's clock less the time the program was held.
    int64_t wallUs();
    void takeArrived(int64_t atUs, KeyQueue& keys, int look = 0);
    void passTime(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys);
    void takeEvents(KeyQueue& keys);
    void keyDown(std::string_view key, std::string_view code, int flags, int64_t atUs,
                 KeyQueue& keys);
    void deliver(KeyQueue& given, KeyQueue& keys);
    // Tells the page whether the program clock stands and where it is, once that changes.
    void followHolds();
    void present();
    void replayEvents();
    void replayWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys);
    void replayRunTo(int64_t scriptUs);
    [[noreturn]] void holdUntilReplayEnds();

    ScreenServices* screen_ = nullptr;
    bool displayOpen_ = false;
    HostPolicy policy_{KeyRepeatMode::Pc};
    ProgramTimeline timeline_;
    KeyboardLooks looks_;
    PcKeyboard keyboard_;
    // What the page has given and the program not yet taken.
    KeyQueue arrived_;
    std::optional<uint32_t> seed_;
    std::unique_ptr<KeyRecorder> recorder_;
    bool pageHeld_ = false;
    bool pagePaused_ = false;
    std::unique_ptr<ReplayFeed> replay_;
    // The page's clock at the replay's start, where the recording's clock is 0.
    int64_t replayStartUs_ = 0;
};

}  // namespace morvex
