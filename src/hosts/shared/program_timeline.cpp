// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/program_timeline.h"

#include <algorithm>

namespace morvex {

// Program time is wall time less one lag, which only beginWait changes; apart from that clock, a
// queue hands out replayed keys by look number.
int64_t ProgramTimeline::programAtWallUs(int64_t wallUs) const {
    return std::max(nowUs_, wallUs - lagUs_);
}

void ProgramTimeline::beginWait(int64_t deadlineUs, int64_t wallUs) {
    if (deadlineUs <= nowUs_) return;
    // Too far behind: what the program lost is lost, its clock is tied to the wall anew.
    if (wallUs - lagUs_ - kCatchUpUs > deadlineUs) lagUs_ = wallUs - nowUs_;
}

int64_t ProgramTimeline::stampKeys(int64_t wallUs, int64_t deadlineUs) {
    // The deadline must be ahead of nowUs_, or this would set the clock back; with no lag, keys
    // seen at 6400 before a deadline of 6000 get 5999.
    nowUs_ = std::min(programAtWallUs(wallUs), deadlineUs - 1);
    return nowUs_;
}

void ProgramTimeline::reach(int64_t programUs) {
    nowUs_ = std::max(nowUs_, programUs);
}

KeyboardLooks::Wait KeyboardLooks::kindOf(bool wakeOnKey, bool keyWaiting, bool deadlineAhead) {
    if (wakeOnKey && keyWaiting) return Wait::EndedByAWaitingKey;
    return deadlineAhead ? Wait::LetsTimePass : Wait::Look;
}

bool KeyboardLooks::nextDue(ScriptKey& key) {
    // Only the front is checked, so keys must be given in look order: a 5 ahead of a 3 delays the
    // 3.
    if (held_.empty() || held_.front().first > looks_) return false;
    key = held_.front().second;
    held_.pop_front();
    return true;
}

bool KeyboardLooks::nextHeld(ScriptKey& key) {
    if (held_.empty()) return false;
    key = held_.front().second;
    held_.pop_front();
    return true;
}

}  // namespace morvex
