// SPDX-License-Identifier: GPL-2.0-or-later
// A recording's keys and clock stepped for a host that replays it at its own pace (the window's,
// the page's): its keys at their times and at their looks at the keyboard, as the headless
// runner gives them.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hosts/shared/program_timeline.h"
#include "hosts/shared/sim_script.h"
#include "platform/key_queue.h"

namespace morvex {

class MemoryFiles;

// The recording's clock and keys as the headless runner steps them: the recording's clock runs
// on through a Pause, the program's stands still, and the keys of a line come when the program,
// its clock at the line's time, waits for more time. A line with more keys than the keyboard
// buffer has room for is typed a millisecond at a time as room comes. The keys of a line after a
// look line come at that look at the keyboard after the wait that ends at the line's time.
class ReplayFeed {
  public:
    static constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
    // Told of every change of the speaker, at the recording's clock.
    using ToneSink = std::function<void(int64_t scriptUs, int hz)>;

    ReplayFeed(std::vector<SimCommand> commands, ToneSink tones);

    int64_t scriptUs() const { return scriptUs_; }
    int64_t programUs() const { return (paused_ ? pauseStartUs_ : scriptUs_) - pausedUs_; }
    bool paused() const { return paused_; }
    // The program sets the speaker at its time atUs.
    void setTone(int64_t atUs, int hz);
    // The program looks at the keyboard (a pump): the keys due, and those held for this look.
    void look(KeyQueue& keys);

    // How a host lets the recording's clock pass in a wait: runTo(scriptUs) returns once the
    // host's own clock has reached that time of the recording (at once for a host without a
    // clock of its own); atEnd() is called when the recording has nothing more to give the wait,
    // and does not return.
    struct Pace {
        std::function<void(int64_t scriptUs)> runTo;
        std::function<void()> atEnd;
    };
    // The program waits until its clock reaches deadlineUs, or a key when wakeOnKey, keys holding
    // what the buffer holds: the headless runner's wait, step for step, each step of the
    // recording's clock run to at pace.
    void wait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys, const Pace& pace);

  private:
    // Puts the keys that are due by the recording's clock into keys.
    void deliverDue(KeyQueue& keys);
    // A wait until the program's deadlineUs begins, keys holding what the buffer holds: what kind
    // of wait it is, as the headless runner counts the looks; a look is taken here.
    KeyboardLooks::Wait beginWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys);
    // That wait has ended.
    void endWait(KeyboardLooks::Wait kind);
    // In a wait until the program's deadlineUs, with keysInBuffer keystrokes in the buffer: the
    // recording's time to run on to next, into targetUs. False once the recording has no more
    // to give such a wait.
    bool nextTime(int64_t deadlineUs, size_t keysInBuffer, int64_t& targetUs);
    void reach(int64_t scriptUs);

    struct Due {
        int64_t atUs;
        ScriptKey key;
    };
    // Carries out the recording's next step; false at its end.
    bool runNextCommand(size_t keysInBuffer);
    void take(const Due& due, KeyQueue& keys);
    // At the end of a wait at the recording's time: the look lines that come next, with their
    // keys, held for their looks, as the runner gives them where the program ends that wait.
    void takeLookLines();

    std::vector<SimCommand> commands_;
    size_t command_ = 0;
    // How many keys of the current key line are in.
    size_t typed_ = 0;
    ToneSink tones_;
    std::deque<Due> due_;
    int64_t scriptUs_ = 0;
    // How far the recording's lines have been read: the program runs until its clock is there.
    int64_t limitUs_ = 0;
    int64_t pausedUs_ = 0;
    bool paused_ = false;
    int64_t pauseStartUs_ = 0;
    int soundingHz_ = 0;
    KeyboardLooks looks_;
};

// The files a replay starts from, into files: those the recording carries, or else directory's
// as they are.
void putReplayStartFiles(const ScriptFile& script, const std::string& directory,
                         MemoryFiles& files);

}  // namespace morvex
