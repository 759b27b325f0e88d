// SPDX-License-Identifier: GPL-2.0-or-later
// The virtual clock, the pause and the turns of a controller and the program it steps.
#include "hosts/headless/headless_host.h"

#include <algorithm>

namespace morvex {

void HeadlessHost::scheduleKey(int64_t atUs, Keystroke k) {
    scheduled_.emplace(atUs, ScheduledKey{k, false});
}

void HeadlessHost::schedulePause(int64_t atUs) {
    scheduled_.emplace(atUs, ScheduledKey{{}, true});
}

int64_t HeadlessHost::scriptUs() const {
    return scriptUs_;
}

bool HeadlessHost::paused() const {
    return paused_;
}

int64_t HeadlessHost::nowUs() {
    return programUs();
}

void HeadlessHost::setTone(int64_t atUs, int hz) {
    soundingHz_ = hz;
    logTone({atUs + pausedUs_, hz});
}

void HeadlessHost::logTone(const ToneChange& change) {
    tones_.append(change);
    if (toneOutput_) toneOutput_(change);
}

void HeadlessHost::writeOutput(std::string_view text) {
    outputText_.append(text);
    if (output_) output_(text);
}

// As the PC's keyboard handler did: Pause holds everything, and the key that ends the pause is
// swallowed. The speaker falls silent for the pause and takes up its tone again after it.
void HeadlessHost::take(int64_t atUs, const ScheduledKey& k, KeyQueue& keys) {
    if (paused_) {
        pausedUs_ += atUs - pauseStartUs_;
        paused_ = false;
        if (soundingHz_ != 0) logTone({atUs, soundingHz_});
    } else if (k.pause) {
        paused_ = true;
        pauseStartUs_ = atUs;
        if (soundingHz_ != 0) logTone({atUs, 0});
    } else {
        keys.push(k.key);
    }
}

void HeadlessHost::deliverDue(KeyQueue& keys) {
    while (!scheduled_.empty() && scheduled_.begin()->first <= scriptUs_) {
        const auto [atUs, k] = *scheduled_.begin();
        scheduled_.erase(scheduled_.begin());
        take(atUs, k, keys);
    }
}

int64_t HeadlessHost::nextKeyTime() const {
    return scheduled_.empty() ? kForever : scheduled_.begin()->first;
}

void HeadlessHost::lookAt(KeyQueue& keys) {
    looks_.look();
    for (ScriptKey k; looks_.nextDue(k);) take(scriptUs_, {k.keystroke, k.pause}, keys);
}

void HeadlessHost::pump(KeyQueue& keys) {
    deliverDue(keys);
    lookAt(keys);
}

void HeadlessHost::parkAtWaitEnd(KeyQueue& keys) {
    if (!program_ || !stopAtWaitEnd_ || scriptUs_ != limitUs_) return;
    atWaitEnd_ = true;
    parkedKeyCount_ = keys.size();
    program_->yield();
    atWaitEnd_ = false;
    if (abandoned_) throw HeadlessAbandoned{};
}

// The looks are counted as the window host counts them: a wait already over is a look, one that
// a waiting key ends at once is none, and the end of one that lets time pass starts the count.
void HeadlessHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    const KeyboardLooks::Wait kind =
        paused_ ? KeyboardLooks::Wait::LetsTimePass
                : KeyboardLooks::kindOf(wakeOnKey, !keys.empty(), deadlineUs > programUs());
    if (kind == KeyboardLooks::Wait::Look) lookAt(keys);
    if (kind == KeyboardLooks::Wait::LetsTimePass)
        for (ScriptKey k; looks_.nextHeld(k);) take(scriptUs_, {k.keystroke, k.pause}, keys);
    passTime(deadlineUs, wakeOnKey, keys);
    if (kind != KeyboardLooks::Wait::LetsTimePass) return;
    looks_.waitEnded();
    parkAtWaitEnd(keys);
}

void HeadlessHost::passTime(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    for (;;) {
        deliverDue(keys);
        if (!paused_) {
            if (wakeOnKey && !keys.empty()) return;
            if (programUs() >= deadlineUs) return;
        }
        // The deadline on the script's clock; none while paused. The clock stops at every key
        // on the way, so that a pause starts where its key comes even in the middle of a delay.
        const int64_t scriptDeadline =
            paused_ || deadlineUs >= kForever - pausedUs_ ? kForever : deadlineUs + pausedUs_;
        const int64_t next = std::min(scriptDeadline, nextKeyTime());
        if (!program_) {
            if (next == kForever) throw HeadlessIdle{};
            scriptUs_ = std::max(scriptUs_, next);
            continue;
        }
        if (next <= limitUs_) {
            scriptUs_ = std::max(scriptUs_, next);
            continue;
        }
        // Beyond what the controller allows: run the clock to the limit and hand over.
        if (scriptUs_ < limitUs_) {
            scriptUs_ = limitUs_;
            continue;
        }
        parkedKeyCount_ = keys.size();
        program_->yield();
        if (abandoned_) throw HeadlessAbandoned{};
    }
}

void HeadlessHost::startStepping(std::function<void()> program) {
    program_ = std::make_unique<ProgramFiber>(std::move(program));
}

void HeadlessHost::runUntil(int64_t limitUs, bool stopAtWaitEnd) {
    if (finished_ || !program_) return;
    limitUs_ = std::max(limitUs_, limitUs);
    stopAtWaitEnd_ = stopAtWaitEnd;
    started_ = true;
    program_->resume();
}

void HeadlessHost::markFinished() {
    finished_ = true;
}

void HeadlessHost::abandon() {
    abandoned_ = true;
    // A program that never started has nothing to unwind.
    if (program_ && started_ && !finished_) program_->resume();
}

bool HeadlessHost::finished() const {
    return finished_;
}

size_t HeadlessHost::keysInBuffer() const {
    return parkedKeyCount_;
}

}  // namespace morvex
