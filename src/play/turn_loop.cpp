// Interim game: returns at once as if abandoned with Esc.
#include "play/turn_loop.h"

#include "app/program.h"

namespace morvex {

void playGame(Program& program) { program.lastKey = kKeyEsc; }

}  // namespace morvex
