// Interim game-over banner: returns at once.
#include "screens/game_over.h"

namespace morvex {

void showGameOver(Program&) {}

}  // namespace morvex
