// SPDX-License-Identifier: GPL-2.0-or-later
// The row-clearing effect in the real game's window, for the benchmark. A game cannot be steered
// into clearing rows on cue (its pieces come at random), so this program draws full rows into
// the well of a real game screen and lets the game's own row completion clear them, on the SDL
// host of the released game: the same drawing, presenting and sound code, run back to back.
//
//   morvex_effects_bench cpu SECONDS   Regular clears of two rows at a time for SECONDS
//   morvex_effects_bench tones         one row cleared, then four at once with the fanfare;
//                                      prints every tone change as "tone US HZ" (program clock)
//
// It runs in the current directory, where start-up writes the high-score file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/window/sdl_host.h"
#include "platform/palette.h"
#include "platform/tone_change.h"
#include "play/row_completion.h"
#include "playfield/cell_geometry.h"
#include "playfield/cells.h"
#include "playfield/game_screen.h"

namespace {

using morvex::Program;

// The SDL host with a record of every tone change the game makes.
class RecordingHost : public morvex::SdlHost {
  public:
    RecordingHost() { tones_.reserve(4096); }
    void setTone(int64_t atUs, int hz) override {
        if (tones_.size() < tones_.capacity()) tones_.push_back({atUs, hz});
        SdlHost::setTone(atUs, hz);
    }
    const std::vector<morvex::ToneChange>& tones() const { return tones_; }

  private:
    std::vector<morvex::ToneChange> tones_;
};

// Fills the bottom rows of the well wall to wall, so that each is a full row.
void fillBottomRows(Program& program, int rows) {
    const int w = program.cellGeometry.cellWidth;
    const int h = program.cellGeometry.cellHeight;
    for (int row = 1; row <= rows; ++row)
        for (int x = morvex::kWellLeft; x <= morvex::kWellRight + 1 - w; x += w)
            morvex::drawGarbageCell(program, x, morvex::kWellHeight - row * h, morvex::kLightRed);
}

// Clears the given number of full rows once; lines go back to 0, so no level is gained.
void clearRows(Program& program, int rows) {
    fillBottomRows(program, rows);
    program.screen.setTextStyle(morvex::Font::Default, 2);
    morvex::completeRows(program);
    program.gameState.lines = 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool cpu = argc == 3 && std::strcmp(argv[1], "cpu") == 0;
    const bool tones = argc == 2 && std::strcmp(argv[1], "tones") == 0;
    if (!cpu && !tones) {
        std::fprintf(stderr, "usage: %s cpu SECONDS | tones\n", argv[0]);
        return 2;
    }
    RecordingHost host;
    Program program(host, ".");
    morvex::startUp(program);
    if (!program.screen.graphicsOpen()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    program.gameSettings.effectsSpeed = 1;  // Regular
    program.screen.clearPage();
    morvex::startNewGame(program);
    morvex::drawGameScreen(program);
    // Let the window show the game screen before the first row goes.
    program.console.delayMs(200);
    if (cpu) {
        const int64_t endUs = host.nowUs() + static_cast<int64_t>(std::atof(argv[2]) * 1e6);
        while (host.nowUs() < endUs) clearRows(program, 2);
    } else {
        clearRows(program, 1);
        program.console.delayMs(200);
        clearRows(program, 4);
        // The sound device plays each change a fixed latency after it was made.
        program.console.delayMs(300);
        for (const morvex::ToneChange& change : host.tones())
            std::printf("tone %lld %d\n", static_cast<long long>(change.atUs), change.hz);
    }
    return 0;
}
