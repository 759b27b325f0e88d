// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up: the tables that the hazards and the banner read are filled before the first screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/program_exit.h"
#include "tests/temp_dir.h"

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

// An ImageBuffer that cannot be had stops the program with run-time error 203 and its message,
// not with the C++ runtime's abort: a size the allocator refuses, and one beyond any vector.
// (AddressSanitizer's operator new ends the program instead of throwing when memory runs out, so
// under it only the size beyond any vector is tried.)
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kUnallocatable[] = {SIZE_MAX};
#else
constexpr size_t kUnallocatable[] = {size_t{1} << 50, SIZE_MAX};
#endif

TEST(StartUp, AnImageBufferThatCannotBeAllocatedStopsWithError203) {
    for (const size_t bytes : kUnallocatable) {
        SCOPED_TRACE(bytes);
        testing::TempDir dir;
        HeadlessHost host;
        Program program(host, dir.path());
        int status = 0;
        try {
            allocateImageBuffer(program, bytes);
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, kErrorOutOfMemory);
        EXPECT_EQ(host.output(), "Runtime error 203 at 0001:0090.\r\n");
    }
}

}  // namespace
}  // namespace morvex
