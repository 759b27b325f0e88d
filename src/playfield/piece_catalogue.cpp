// Interim catalogue: nothing dealt yet.
#include "playfield/piece_catalogue_ops.h"

namespace morvex {

void buildPieceCatalogue(Program&) {}
void dealNextPiece(Program&) {}

}  // namespace morvex
