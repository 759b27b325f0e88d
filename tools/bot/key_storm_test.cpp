// SPDX-License-Identifier: GPL-2.0-or-later
#include "key_storm.h"

#include <gtest/gtest.h>

#include "screen_kind.h"
#include "tests/temp_dir.h"

namespace morvex::bot {
namespace {

// Runs one storm of 4000 keys from seed 9 in a temporary directory and joins its failures into one
// string, so that a mismatch prints their text; six screen kinds must each have been counted at
// least once.
TEST(KeyStorm, RandomKeysOnEveryScreenAlwaysComeBackToTheOptionsAndCtrlQEndsTheRun) {
    testing::TempDir dir;
    const StormFigures figures = runKeyStorm(dir.path(), 4000, 9);
    std::string failures;
    for (const std::string& f : figures.failures) failures += f + "\n";
    EXPECT_EQ(failures, "");
    EXPECT_GE(figures.keys, 4000);
    for (ScreenKind kind :
         {ScreenKind::Options, ScreenKind::Game, ScreenKind::GameOver, ScreenKind::HighScores,
          ScreenKind::HighScorePrompt, ScreenKind::KeyBindings})
        EXPECT_GT(figures.screensSeen[static_cast<size_t>(kind)], 0) << nameOf(kind);
}

}  // namespace
}  // namespace morvex::bot
