// The virtual clock and the turns of a controller and the program it steps.
#include "platform/headless/headless_host.h"

#include <algorithm>

namespace morvex {

void HeadlessHost::scheduleKey(int64_t atUs, Keystroke k) {
    scheduled_.emplace(atUs, k);
}

void HeadlessHost::writeOutput(std::string_view text) {
    outputText_.append(text);
    if (output_) output_(text);
}

// Keys go over earliest first, and one due exactly now counts as due.
void HeadlessHost::deliverDue(KeyQueue& keys) {
    while (!scheduled_.empty() && scheduled_.begin()->first <= nowUs_) {
        keys.push(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
    }
}

int64_t HeadlessHost::nextKeyTime() const {
    return scheduled_.empty() ? kForever : scheduled_.begin()->first;
}

void HeadlessHost::pump(KeyQueue& keys) {
    deliverDue(keys);
}

// A key wakes the wait only if wakeOnKey is set; otherwise the clock jumps straight to the
// deadline and keys passed on the way are delivered there. With deadline 500, a key at 200 and
// limit 300, a waking wait returns at 200, while the other parks at 300.
void HeadlessHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    for (;;) {
        deliverDue(keys);
        if (wakeOnKey && !keys.empty()) return;
        if (nowUs_ >= deadlineUs) return;
        const int64_t next = std::min(deadlineUs, wakeOnKey ? nextKeyTime() : deadlineUs);
        if (!program_) {
            // No deadline, key or controller is left that could end this wait.
            if (next == kForever) throw HeadlessIdle{};
            nowUs_ = std::max(nowUs_, next);
            continue;
        }
        if (next <= limitUs_) {
            nowUs_ = std::max(nowUs_, next);
            continue;
        }
        // Beyond what the controller allows: run the clock to the limit and hand over.
        nowUs_ = std::max(nowUs_, limitUs_);
        // Keys due exactly at the limit must arrive before the program parks.
        deliverDue(keys);
        if (wakeOnKey && !keys.empty()) return;
        parkedKeyCount_ = keys.size();
        program_->yield();
        if (abandoned_) throw HeadlessAbandoned{};
    }
}

void HeadlessHost::startStepping(std::function<void()> program) {
    program_ = std::make_unique<ProgramFiber>(std::move(program));
}

void HeadlessHost::runUntil(int64_t limitUs) {
    if (finished_ || !program_) return;
    // The limit never moves back, so a smaller value leaves it unchanged.
    limitUs_ = std::max(limitUs_, limitUs);
    program_->resume();
}

void HeadlessHost::markFinished() {
    finished_ = true;
}

void HeadlessHost::abandon() {
    // Set before resuming, because waitUntil tests it as soon as yield returns and throws to
    // unwind the program.
    abandoned_ = true;
    if (program_ && !finished_) program_->resume();
}

bool HeadlessHost::finished() const {
    return finished_;
}

size_t HeadlessHost::keysInBuffer() const {
    return parkedKeyCount_;
}

}  // namespace morvex
