// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: a virtual clock that moves only when the program waits, scripted keys
// delivered at their times, the PC's Pause key, a log of every tone change, and no window. Tests
// drive it directly; morvex-sim steps it from a script, the program and the script taking turns
// on one thread.
// The script's clock runs on through a pause; the program's clock stands still, so it lags the
// script's by the time spent paused. Keys, steps and the tone log count in the script's clock.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/program_fiber.h"
#include "hosts/headless/tone_history.h"
#include "hosts/shared/program_timeline.h"
#include "hosts/shared/sim_script.h"
#include "platform/host.h"
#include "platform/tone_change.h"

namespace morvex {

// Thrown when the program waits for a key that no script will ever send (not stepping).
struct HeadlessIdle {};
// Thrown into a parked program when its controller gives it up.
struct HeadlessAbandoned {};

class HeadlessHost : public Host {
  public:
    static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

    HeadlessHost() = default;

    // Configuration, before the program starts.
    void setSeed(uint32_t seed) { seed_ = seed; }
    void setOutput(std::function<void(std::string_view)> out) { output_ = std::move(out); }
    // Told of every tone change as it is logged, at the script's clock.
    void setToneOutput(std::function<void(const ToneChange&)> out) { toneOutput_ = std::move(out); }

    // Keys that arrive when the script clock reaches atUs (in order of arrival).
    void scheduleKey(int64_t atUs, Keystroke k);
    void scheduleKeyNow(Keystroke k) { scheduleKey(scriptUs_, k); }
    // The Pause key: the program holds still from atUs until the next key, which it never sees.
    void schedulePause(int64_t atUs);
    void schedulePauseNow() { schedulePause(scriptUs_); }
    // A key that the program takes at its look-th look at the keyboard after the wait it is
    // parked at the end of (see atWaitEnd), as a recording says where the window took it.
    void scheduleAtLook(int look, const ScriptKey& key) { looks_.giveAt(look, key); }

    // The script's clock: the program's plus the time spent paused.
    int64_t scriptUs() const;
    bool paused() const;

    // Stepping: the program (which must end by returning) runs on a stack of its own, in turns
    // with its controller. runUntil lets it run until its clock reaches limitUs and it waits for
    // more time, or waits for a key with none to come, or ends. With stopAtWaitEnd, a wait that
    // lets time pass and ends at limitUs hands over at its end as well, before the program's work
    // that follows, so that keys can be given at that work's looks; the next runUntil goes on.
    void startStepping(std::function<void()> program);
    void runUntil(int64_t limitUs, bool stopAtWaitEnd = false);
    // Whether the program is parked at the end of a wait (or has not started, which is as good as
    // the end of a wait at 0): scheduleAtLook then gives keys to the looks that follow.
    bool atWaitEnd() const { return atWaitEnd_ || (program_ && !started_); }
    void markFinished();
    // Unwinds the parked program with HeadlessAbandoned.
    void abandon();
    bool finished() const;
    // While the program is parked: the keystrokes waiting in its keyboard buffer.
    size_t keysInBuffer() const;

    // Every tone change since the start, compactly: long runs stay small in memory.
    const ToneHistory& tones() const { return tones_; }
    // The same as a list, for the tests' short runs.
    std::vector<ToneChange> toneLog() const { return tones_.changes(); }
    const std::string& output() const { return outputText_; }
    bool displayOpen() const { return displayOpen_; }

    // Host.
    void attachScreen(ScreenServices&) override {}
    bool openDisplay(std::string&) override {
        displayOpen_ = true;
        return true;
    }
    void closeDisplay() override { displayOpen_ = false; }
    int64_t nowUs() override;
    void pump(KeyQueue& keys) override;
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override;
    void setTone(int64_t atUs, int hz) override;
    uint32_t clockSeed() override { return seed_; }
    void writeOutput(std::string_view text) override;

  private:
    void logTone(const ToneChange& change);
    struct ScheduledKey {
        Keystroke key;
        bool pause = false;
    };

    // The wait itself: the clock runs on, keys come at their times, the controller takes turns.
    void passTime(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys);
    void deliverDue(KeyQueue& keys);
    void take(int64_t atUs, const ScheduledKey& k, KeyQueue& keys);
    // A look at the keyboard: counted, and the keys held for it given.
    void lookAt(KeyQueue& keys);
    // With stopAtWaitEnd, a wait that let time pass and ended at the limit hands over.
    void parkAtWaitEnd(KeyQueue& keys);
    int64_t nextKeyTime() const;
    int64_t programUs() const { return (paused_ ? pauseStartUs_ : scriptUs_) - pausedUs_; }

    uint32_t seed_ = 1;
    bool displayOpen_ = false;
    int64_t scriptUs_ = 0;
    // The time spent in pauses that have ended, and the start of the one under way.
    int64_t pausedUs_ = 0;
    bool paused_ = false;
    int64_t pauseStartUs_ = 0;
    int soundingHz_ = 0;
    std::multimap<int64_t, ScheduledKey> scheduled_;
    KeyboardLooks looks_;
    ToneHistory tones_;
    std::function<void(std::string_view)> output_;
    std::function<void(const ToneChange&)> toneOutput_;
    std::string outputText_;

    std::unique_ptr<ProgramFiber> program_;
    int64_t limitUs_ = 0;
    size_t parkedKeyCount_ = 0;
    bool started_ = false;
    bool stopAtWaitEnd_ = false;
    bool atWaitEnd_ = false;
    bool finished_ = false;
    bool abandoned_ = false;
};

}  // namespace morvex
