// SPDX-License-Identifier: GPL-2.0-or-later
// The program's own clock on a real machine, kept as the headless runner keeps it: the program's
// work takes no time on it, a delay or a tick moves it on by exactly its length, and a wait for a
// key follows the wall clock until the key comes. The wall clock here is the monotonic clock, which
// stands still while the game is hidden or paused; the timeline only maps one onto the other, so
// that a game replays the same wherever its keys were stamped. Within one program time, the
// program's looks at the keyboard since its last wait say where it took a key.
#pragma once
#include <cstdint>
#include <deque>
#include <utility>

#include "hosts/shared/sim_script.h"

namespace morvex {

class ProgramTimeline {
  public:
    // A program that is behind the wall clock by no more than this catches up, so that the
    // periods of falls and tones keep their length on average; one further behind (a slow first
    // picture, a long drawing) goes on from where the wall clock stands instead of rushing
    // through what it lost.
    static constexpr int64_t kCatchUpUs = 1000;

    int64_t nowUs() const { return nowUs_; }
    // The program time the wall clock stands for, at least the program's own.
    int64_t programAtWallUs(int64_t wallUs) const;
    // The wall time at which the program clock reaches programUs.
    int64_t wallAtProgramUs(int64_t programUs) const { return programUs + lagUs_; }

    // A wait until deadlineUs begins at wall time wallUs.
    void beginWait(int64_t deadlineUs, int64_t wallUs);
    // Whether a wait until deadlineUs lets time pass, and so may take keys: a wait that is
    // already over gives the keys to the next one, as the headless runner does.
    bool letsTimePass(int64_t deadlineUs) const { return deadlineUs > nowUs_; }
    // Keys that have arrived by wall time wallUs, in a wait until deadlineUs that lets time pass:
    // the program time at which the program takes them, from now to just before the deadline.
    // The clock moves on to it.
    int64_t stampKeys(int64_t wallUs, int64_t deadlineUs);
    // The wait's deadline has come, or a key wait goes on with the wall clock.
    void reach(int64_t programUs);

  private:
    int64_t nowUs_ = 0;
    // The wall clock's lead over the program's.
    int64_t lagUs_ = 0;
};

// The program's looks at the keyboard since its last wait that let time pass. Its work takes no
// program time, so a key taken while it works has that wait's time; several looks at that time
// (the banner's drain after a landing, the checks of a turn) take different keys, and only the
// number of the look tells them apart. A look is a pump, or a wait that was already over; a wait
// that a key waiting in the buffer ends at once is none. Every host counts them so, the window for
// its recording, the runner and the window's replay to give a recorded key at its look.
class KeyboardLooks {
  public:
    // The program looks at the keyboard: the number of this look since the last wait (from 1).
    int look() { return ++looks_; }
    int looks() const { return looks_; }
    // Whether a wait lets time pass (and so ends the looks' count) or is a look (over already),
    // given whether it wakes on a key, whether a key waits in the buffer, and whether its deadline
    // is ahead of the program's clock.
    enum class Wait { EndedByAWaitingKey, Look, LetsTimePass };
    static Wait kindOf(bool wakeOnKey, bool keyWaiting, bool deadlineAhead);
    // A wait that let time pass has ended (or the program starts): the looks count from here.
    void waitEnded() { looks_ = 0; }

    // Replaying: key is taken at look `look` after the wait that has just ended.
    void giveAt(int look, const ScriptKey& key) { held_.emplace_back(look, key); }
    // The next key held for a look the program has reached; false when there is none.
    bool nextDue(ScriptKey& key);
    // The next key still held, whatever its look: a wait that lets time pass gives them all, so
    // that a program looking fewer times than a recording says still gets every key.
    bool nextHeld(ScriptKey& key);

  private:
    int looks_ = 0;
    std::deque<std::pair<int, ScriptKey>> held_;
};

}  // namespace morvex
