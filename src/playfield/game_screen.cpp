// Interim game screen: nothing drawn yet.
#include "playfield/game_screen.h"

namespace morvex {

void drawGameScreen(Program&) {}

}  // namespace morvex
