// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of a page that changed since they were last shown, as a few rectangles: drawings
// near each other share one, and distant ones stay apart, so that a present converts and sends
// what changed rather than all that lies between two changes far apart.
#pragma once

#include <array>

namespace morvex {

// Inclusive pixel rectangle.
struct Rect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool empty() const { return x2 < x1 || y2 < y1; }
};

class ChangedAreas {
  public:
    // At most this many areas; beyond, the two that cost least to join are joined.
    static constexpr int kMost = 16;
    // Areas with fewer pixels than this between them (across or down) are one area: sending the few
    // pixels between them costs less than another rectangle.
    static constexpr int kNearPx = 8;

    void add(Rect r);
    void add(const ChangedAreas& other);
    void clear() { count_ = 0; }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const Rect& operator[](int i) const { return areas_[i]; }
    const Rect* begin() const { return areas_.data(); }
    const Rect* end() const { return areas_.data() + count_; }
    // The least rectangle holding them all; empty when there are none.
    Rect bounds() const;

  private:
    void absorbNear(Rect& r);
    int cheapestToJoin(const Rect& r) const;
    void removeAt(int i) { areas_[i] = areas_[--count_]; }

    std::array<Rect, kMost> areas_{};
    int count_ = 0;
};

}  // namespace morvex
