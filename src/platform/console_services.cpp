// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard, time, speaker and random services over the host.
#include "platform/console_services.h"

#include <limits>

#include "platform/host.h"

namespace morvex {

ConsoleServices::ConsoleServices(Host& host, std::string directory, SystemCalls* calls)
    : host_(host), files_(host, std::move(directory), calls) {}

bool ConsoleServices::keyPressed() {
    if (pendingScanCode_) return true;
    host_.pump(keys_);
    return !keys_.empty();
}

uint8_t ConsoleServices::readKey() {
    if (pendingScanCode_) {
        const uint8_t scan = *pendingScanCode_;
        pendingScanCode_.reset();
        return scan;
    }
    host_.pump(keys_);
    if (keys_.empty()) delayEndUs_ = -1;
    while (keys_.empty()) host_.waitUntil(std::numeric_limits<int64_t>::max(), true, keys_);
    const Keystroke k = keys_.pop();
    if (k.extended) {
        pendingScanCode_ = k.scanCode;
        return 0;
    }
    return k.code;
}

int64_t ConsoleServices::stepStartUs(int64_t now) const {
    return delayEndUs_ >= 0 && now - delayEndUs_ <= kDelayChainUs ? delayEndUs_ : now;
}

void ConsoleServices::delayMs(int ms) {
    const int64_t now = host_.nowUs();
    int64_t deadline = stepStartUs(now) + static_cast<int64_t>(ms) * 1000;
    // A wait that a late wake-up would swallow whole counts from now: no burst of steps.
    if (deadline <= now) deadline = now + static_cast<int64_t>(ms) * 1000;
    host_.pump(keys_);
    while (host_.nowUs() < deadline) host_.waitUntil(deadline, false, keys_);
    delayEndUs_ = deadline;
}

int ConsoleServices::passTicks(int n) {
    if (n < 1) n = 1;
    const int64_t now = host_.nowUs();
    // A tick clock that has fallen behind (the program was busy, or this is the first wait)
    // restarts from now rather than rushing through the lost ticks.
    if (tickClockUs_ < 0 || tickClockUs_ + kTickUs < now) tickClockUs_ = now;
    const int64_t deadline = tickClockUs_ + static_cast<int64_t>(n) * kTickUs;
    host_.pump(keys_);
    delayEndUs_ = -1;
    if (keys_.empty() && !pendingScanCode_) host_.waitUntil(deadline, true, keys_);
    const int64_t after = host_.nowUs();
    int passed = n;
    if (after < deadline) {
        // A key arrived: the tick that sees it is the first one that ends after its arrival.
        const int64_t elapsed = after - tickClockUs_;
        passed = static_cast<int>((elapsed + kTickUs - 1) / kTickUs);
        if (passed < 1) passed = 1;
        if (passed > n) passed = n;
    }
    tickClockUs_ += static_cast<int64_t>(passed) * kTickUs;
    return passed;
}

void ConsoleServices::startTone(int hz) {
    if (hz <= 18) return;  // the speaker's divisor cannot reach it: the old tone goes on
    host_.setTone(stepStartUs(host_.nowUs()), hz);
}

void ConsoleServices::stopTone() {
    host_.setTone(stepStartUs(host_.nowUs()), 0);
}

void ConsoleServices::randomize() {
    rng_.seed(host_.clockSeed());
}

int ConsoleServices::random(int n) {
    if (n <= 1) return 0;
    return static_cast<int>(rng_.below(static_cast<uint32_t>(n)));
}

}  // namespace morvex
