// The high-score table: "hiscores.mvx" loaded or created at start-up, and the high-score screen
// that ranks a game, takes a name for a new entry and saves the file.
#pragma once

namespace morvex {

struct Program;

inline constexpr const char* kHighScoreFileName = "hiscores.mvx";
inline constexpr const char kDefaultHighScoreName[] = "*** Morvex ***           ";

void loadHighScores(Program& program);
void saveHighScores(Program& program);
void showHighScores(Program& program);

}  // namespace morvex
