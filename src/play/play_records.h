// SPDX-License-Identifier: GPL-2.0-or-later
// The part of the program play sees: the playfield's and the amoeba's records.
#pragma once
#include <array>

#include "play/amoeba.h"
#include "playfield/playfield_records.h"

namespace morvex {

struct PlayRecords : virtual PlayfieldRecords {
    AmoebaState amoebaState;
    std::array<NeighbourOffset, 9> amoebaNeighbours{};  // entries 1..8

  protected:
    // Abstract, by its destructor, so that it need not build the playfield records: the program
    // object builds them once for play and the screens alike.
    PlayRecords() = default;
    virtual ~PlayRecords() = 0;
};

inline PlayRecords::~PlayRecords() = default;

}  // namespace morvex
