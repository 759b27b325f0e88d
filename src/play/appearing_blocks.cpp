// Placeholder until the appearing blocks land: nothing appears.
#include "play/appearing_blocks.h"

namespace morvex {

int appearingBlockLandingY(Program&, int) { return -1; }
void appearingBlocksTick(Program&) {}

}  // namespace morvex
