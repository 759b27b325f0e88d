// Interim high-score screen: returns at once.
#include "screens/high_scores.h"

namespace morvex {

void showHighScores(Program&) {}

}  // namespace morvex
