// SPDX-License-Identifier: GPL-2.0-or-later
// Every change of the speaker in a run, in order, kept as runs of equal changes at an even
// spacing: the options screen stops the speaker at the end of each frame, and hours of frames
// take one run instead of a record for every frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/tone_change.h"

namespace morvex {

class ToneHistory {
  public:
    void append(ToneChange change);

    // Calls visit(const ToneChange&) for every change, in the order they were appended.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Run& run : runs_)
            for (uint64_t k = 0; k < run.count; ++k) visit(ToneChange{run.at(k), run.hz});
    }

    // Every change as a list: for short runs (the tests) only.
    std::vector<ToneChange> changes() const;
    uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The latest change; the history must not be empty.
    ToneChange back() const;
    // What the history holds in memory: one record per run.
    size_t runCount() const { return runs_.size(); }

  private:
    struct Run {
        int64_t firstUs;
        int64_t stepUs;  // between neighbours; 0 while the run holds one change
        uint64_t count;
        int hz;
        // Reckoned modulo 2^64, which gives back exactly the times that were appended whatever
        // their spacing, without an overflow on the way.
        int64_t at(uint64_t k) const {
            return static_cast<int64_t>(static_cast<uint64_t>(firstUs) +
                                        k * static_cast<uint64_t>(stepUs));
        }
        int64_t lastUs() const { return at(count - 1); }
    };

    std::vector<Run> runs_;
    uint64_t size_ = 0;
};

}  // namespace morvex
