// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard buffer: keystrokes waiting to be read, at most 15 like the PC's.
#pragma once
#include <cstdint>
#include <deque>

namespace morvex {

// One keystroke: an ordinary key is its character code; an extended key is 0 then its scan code.
struct Keystroke {
    uint8_t code = 0;
    bool extended = false;
    uint8_t scanCode = 0;

    static Keystroke plain(uint8_t c) { return {c, false, 0}; }
    static Keystroke extendedKey(uint8_t scan) { return {0, true, scan}; }
};

class KeyQueue {
  public:
    static constexpr size_t kCapacity = 15;

    // A keystroke that finds the buffer full is dropped, as on the PC.
    bool push(Keystroke k) {
        if (queue_.size() >= kCapacity) return false;
        queue_.push_back(k);
        return true;
    }
    bool empty() const { return queue_.empty(); }
    size_t size() const { return queue_.size(); }
    Keystroke pop() {
        Keystroke k = queue_.front();
        queue_.pop_front();
        return k;
    }
    void clear() { queue_.clear(); }

  private:
    std::deque<Keystroke> queue_;
};

}  // namespace morvex
