// SPDX-License-Identifier: GPL-2.0-or-later
// The host of the real game: an SDL window showing the visual page, the keyboard and the game
// controllers, the speaker and a monotonic clock. Closing the window ends the program as Ctrl-Q
// does; while the window is hidden or minimised the whole program stands still, silent, and the
// Pause key holds it so, as the PC's did, until the next key press, which the program never sees.
// F12 and a pad's Start stand in for the Pause key, and the title says the game is paused.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "hosts/shared/desktop_settings.h"
#include "hosts/shared/host_policy.h"
#include "hosts/shared/key_recorder.h"
#include "hosts/shared/monotonic_clock.h"
#include "hosts/shared/program_timeline.h"
#include "hosts/shared/replay_feed.h"
#include "hosts/window/sdl_controller.h"
#include "hosts/window/window_replay.h"
#include "platform/host.h"
#include "platform/pc_keyboard.h"

union SDL_Event;

namespace morvex {

class SdlAudio;
class SdlVideo;

class SdlHost : public Host {
  public:
    explicit SdlHost(const DesktopSettings& settings = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void attachScreen(ScreenServices& screen) override;
    bool openDisplay(std::string& reason) override;
    void closeDisplay() override;
    // The program clock, kept as the headless runner keeps it (see ProgramTimeline).
    int64_t nowUs() override { return replay_ ? replay_->programUs() : timeline_.nowUs(); }
    void pump(KeyQueue& keys) override;
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override;
    void setTone(int64_t atUs, int hz) override;
    uint32_t clockSeed() override { return seed_ ? *seed_ : MonotonicClock::timeOfDaySeed(); }
    // The run takes this seed, and writes the keys it takes to recorder from the start.
    void record(uint32_t seed, std::unique_ptr<KeyRecorder> recorder);
    // The run takes this seed and the recording's keys at their times instead of the player's,
    // whose keyboard only ends it (see window_replay.h).
    void replay(uint32_t seed, std::vector<SimCommand> commands);
    // A replay's exit status: 0 once it has ended, 1 when it had no window.
    int replayStatus() const { return replayNoWindow_ ? 1 : 0; }
    void writeOutput(std::string_view text) override;

  private:
    // Has SDL read the window's events and takes them into keys.
    void pollEvents(KeyQueue& keys);
    // Takes the events that SDL has read already, without asking it to read; true if any.
    bool takeQueued(KeyQueue& keys);
    // Sleeps until wakeUs, or less when input arrives.
    void sleepUntilInput(int64_t nowUs, int64_t wakeUs);
    void handleEvent(const SDL_Event& event, KeyQueue& keys);
    void keyDown(const SDL_KeyboardEvent& key, KeyQueue& keys);
    void controllerKey(const ControllerKey& key, KeyQueue& keys);
    // Hands keystrokes to the game, and to the repeat as those of the last key pressed.
    void deliver(KeyQueue& given, KeyQueue& keys);
    // The keys that have arrived enter the program's buffer at program time atUs, in a wait
    // (look 0) or at that look since the last wait.
    void takeArrived(int64_t atUs, KeyQueue& keys, int look = 0);
    // A wait that lets time pass.
    void passTime(int64_t programDeadlineUs, bool wakeOnKey, KeyQueue& keys);
    void standStillWhileHidden(KeyQueue& keys);
    void serviceWindow(KeyQueue& keys, int64_t deadlineUs, bool look);
    void holdUntilNextKey(int64_t heldAtUs);
    // The replay's side of the host: its waits run the recording on at the wall clock's pace,
    // and only Esc, Ctrl-Q or closing the window end it.
    void replayEvent(const SDL_Event& event);
    void replayWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys);
    void replayRunTo(int64_t scriptUs);
    [[noreturn]] void holdUntilReplayEnds();

    // The wall clock (still while hidden or paused) and the program's clock over it.
    MonotonicClock clock_;
    ProgramTimeline timeline_;
    // The program's looks at the keyboard since its last wait, for the recording.
    KeyboardLooks looks_;
    // Keys that have arrived and not yet entered the program's buffer.
    KeyQueue arrived_;
    // When SDL last read the window's events, on the wall clock.
    int64_t lastLookUs_ = 0;
    std::optional<uint32_t> seed_;
    std::unique_ptr<KeyRecorder> recorder_;
    std::unique_ptr<ReplayFeed> replay_;
    // The wall time at which the recording's clock stood at 0.
    int64_t replayStartUs_ = 0;
    bool replayNoWindow_ = false;
    std::unique_ptr<SdlAudio> audio_;
    std::unique_ptr<SdlVideo> video_;
    std::unique_ptr<SdlController> controller_;
    PcKeyboard keyboard_;
    // The Pause key, the repeat and the holds. Its wall clock is clock_, which stands still
    // while the program is held, so that it counts no time held of its own.
    HostPolicy policy_;
    // The text that comes with an ignored key report (or with the key that ends a pause) is
    // ignored with it.
    bool ignoreText_ = false;
};

}  // namespace morvex
