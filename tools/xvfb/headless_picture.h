// SPDX-License-Identifier: GPL-2.0-or-later
// The pictures the headless runner draws, for the tests of the real game in a display server to
// compare the window with.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "platform/screen_services.h"
#include "tests/temp_dir.h"

namespace morvex::testing {

// What the headless runner's framebuffer shows after the script's lines, in a fresh directory.
inline std::vector<uint8_t> headlessPicture(const std::vector<std::string>& script) {
    TempDir dir;
    SimRunner sim({dir.path(), 1, false});
    std::string error;
    for (const std::string& line : script) sim.executeLine(line, error);
    const ScreenServices& screen = sim.program().screen;
    const uint8_t* page = screen.page(screen.visualPage());
    return {page, page + ScreenServices::kWidth * ScreenServices::kHeight};
}

// The high-score table that F1 shows in a fresh directory: a still picture to compare with.
inline const std::vector<uint8_t>& highScorePicture() {
    static const std::vector<uint8_t> picture = headlessPicture({"wait 300", "key F1", "wait 500"});
    return picture;
}

}  // namespace morvex::testing
