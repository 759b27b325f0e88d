// The virtual clock and the stepping hand-over between a controller and the program thread.
#include "platform/headless/headless_host.h"

#include <algorithm>

namespace morvex {

void HeadlessHost::scheduleKey(int64_t atUs, Keystroke k) {
    std::lock_guard<std::mutex> lock(mutex_);
    scheduled_.emplace(atUs, k);
}

void HeadlessHost::writeOutput(std::string_view text) {
    outputText_.append(text);
    if (output_) output_(text);
}

void HeadlessHost::deliverDue(KeyQueue& keys) {
    // Caller holds mutex_ when stepping; scheduled_ is only shared then.
    while (!scheduled_.empty() && scheduled_.begin()->first <= nowUs_) {
        keys.push(scheduled_.begin()->second);
        scheduled_.erase(scheduled_.begin());
    }
}

int64_t HeadlessHost::nextKeyTime() const {
    return scheduled_.empty() ? kForever : scheduled_.begin()->first;
}

void HeadlessHost::pump(KeyQueue& keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    deliverDue(keys);
}

void HeadlessHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        deliverDue(keys);
        if (wakeOnKey && !keys.empty()) return;
        if (nowUs_ >= deadlineUs) return;
        const int64_t next = std::min(deadlineUs, wakeOnKey ? nextKeyTime() : deadlineUs);
        if (!stepping_) {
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
        deliverDue(keys);
        if (wakeOnKey && !keys.empty()) return;
        const uint64_t seen = resumeGeneration_;
        parkedGeneration_ = seen;
        parkedKeyCount_ = keys.size();
        cv_.notify_all();
        cv_.wait(lock, [&] { return resumeGeneration_ != seen || abandoned_; });
        if (abandoned_) throw HeadlessAbandoned{};
    }
}

void HeadlessHost::runUntil(int64_t limitUs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (finished_) return;
    limitUs_ = std::max(limitUs_, limitUs);
    const uint64_t generation = ++resumeGeneration_;
    cv_.notify_all();
    cv_.wait(lock, [&] { return finished_ || parkedGeneration_ == generation; });
}

void HeadlessHost::markFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    cv_.notify_all();
}

void HeadlessHost::abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    cv_.notify_all();
}

bool HeadlessHost::finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

size_t HeadlessHost::keysInBuffer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return parkedKeyCount_;
}

}  // namespace morvex
