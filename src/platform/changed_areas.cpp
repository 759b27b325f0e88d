// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/changed_areas.h"

#include <algorithm>
#include <cstdint>

namespace morvex {

namespace {

Rect joined(const Rect& a, const Rect& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

int64_t areaOf(const Rect& r) {
    return int64_t{r.x2 - r.x1 + 1} * (r.y2 - r.y1 + 1);
}

bool near(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 + ChangedAreas::kNearPx && b.x1 <= a.x2 + ChangedAreas::kNearPx &&
           a.y1 <= b.y2 + ChangedAreas::kNearPx && b.y1 <= a.y2 + ChangedAreas::kNearPx;
}

bool contains(const Rect& outer, const Rect& r) {
    return outer.x1 <= r.x1 && r.x2 <= outer.x2 && outer.y1 <= r.y1 && r.y2 <= outer.y2;
}

}  // namespace

void ChangedAreas::add(Rect r) {
    if (r.empty()) return;
    // Most drawing lands where the page changed already: no area is near another, so joining
    // r to the one holding it would leave the areas as they are.
    for (int i = 0; i < count_; ++i)
        if (contains(areas_[i], r)) return;
    absorbNear(r);
    while (count_ == kMost) {
        const int i = cheapestToJoin(r);
        r = joined(areas_[i], r);
        removeAt(i);
        absorbNear(r);
    }
    areas_[count_++] = r;
}

// Joined with every area near it, r may come near others: until none is.
void ChangedAreas::absorbNear(Rect& r) {
    for (int i = 0; i < count_;) {
        if (near(areas_[i], r)) {
            r = joined(areas_[i], r);
            removeAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
}

// The area whose rectangle grows least when r is joined to it.
int ChangedAreas::cheapestToJoin(const Rect& r) const {
    int best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (int i = 0; i < count_; ++i) {
        const int64_t growth = areaOf(joined(areas_[i], r)) - areaOf(areas_[i]) - areaOf(r);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    return best;
}

void ChangedAreas::add(const ChangedAreas& other) {
    for (const Rect& r : other) add(r);
}

Rect ChangedAreas::bounds() const {
    Rect b;
    for (const Rect& r : *this) b = b.empty() ? r : joined(b, r);
    return b;
}

}  // namespace morvex
