// Placeholder until the amoeba lands: it never acts.
#include "play/amoeba.h"

namespace morvex {

void amoebaTick(Program&) {}
void amoebaRowCleared(Program&, int) {}

}  // namespace morvex
