// Start-up: the tables that the hazards and the banner read are filled before the first screen.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/main_loop.h"
#include "app/program.h"
#include "platform/headless/headless_host.h"
#include "testing/temp_dir.h"

namespace morvex {
namespace {

TEST(StartUp, FillsTheAmoebaNeighboursAndTheBannerLetters) {
    testing::TempDir dir;
    HeadlessHost host;
    Program program(host, dir.path());
    startUp(program);
    const std::pair<int, int> neighbours[] = {{0, -1},  {1, 0},  {0, 1}, {-1, 0},
                                              {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(program.amoebaNeighbours[i].dx, neighbours[i - 1].first) << "entry " << i;
        EXPECT_EQ(program.amoebaNeighbours[i].dy, neighbours[i - 1].second) << "entry " << i;
    }
    EXPECT_EQ(std::string(&program.gameOverLetters[1], 8), "GAMEOVER");
}

}  // namespace
}  // namespace morvex
