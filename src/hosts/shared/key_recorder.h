// SPDX-License-Identifier: GPL-2.0-or-later
// A recording of a run in the window, written as it goes: the header with the format's version
// and the seed, then each batch of keystrokes the program took, at its program-clock time, after
// a wait line for the time since the one before. Each batch is flushed at once, so that a run
// that ends by a crash or a kill leaves its recording up to its last key.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_queue.h"

namespace morvex {

class KeyRecorder {
  public:
    // Creates (or empties) the file at path and writes the header; false with the reason when it
    // cannot.
    bool open(const std::string& path, uint32_t seed, std::string& reason);
    ~KeyRecorder();
    bool isOpen() const { return file_ != nullptr; }
    // Keystrokes that entered the keyboard buffer together at program time atUs.
    void record(int64_t atUs, const std::vector<Keystroke>& keys);

  private:
    std::FILE* file_ = nullptr;
    int64_t lastUs_ = 0;
};

}  // namespace morvex
