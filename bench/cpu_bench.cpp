// SPDX-License-Identifier: GPL-2.0-or-later
// Processor time and peak memory, in rounds: the game's screens, the floors under them, the
// row-clear effects and the peer, each measured over 10 s of wall time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cpu_run.h"
#include "parts.h"

namespace morvex::bench {

void withGame(CpuRun& run, const std::vector<std::string>& arguments,
              const std::function<void(Process&, const ScreenWindow&)>& measure) {
    const auto before = run.x.windows();
    std::vector<std::string> argv = {run.options.game};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process game(argv, run.gameDir, run.gameEnv(run.server, run.gameDir), run.scratch.file("out"),
                 run.scratch.file("err"));
    ScreenWindow w;
    if (!waitForWindowUnderPointer(run.x, before, w)) return;
    sleepMs(1000);
    measure(game, w);
}

namespace {

// The options screen's figure and its floors are the goal's ratio, and this machine's processor
// time moves by a third from one ten seconds to the next: each round takes them over this many
// ten seconds in a row, the game and its floors over the same ones.
constexpr int kOptionsWindowsPerRound = 3;

// A floor's process showing the script's frames on server, started as program, flag and the
// script's file; none when the script is empty or there is no program.
std::unique_ptr<Process> startFloor(CpuRun& run, const XServer& server, const FloorScript& script,
                                    const std::string& program, const std::string& flag) {
    if (script.frames.empty() || program.empty()) return nullptr;
    const std::string path = run.scratch.file("floor-" + flag.substr(2) + "-" + script.screen);
    writeScript(path, script);
    return std::make_unique<Process>(
        std::vector<std::string>{program, flag, path}, run.gameDir,
        std::map<std::string, std::string>{{"DISPLAY", server.display()}}, run.scratch.file("out"),
        run.scratch.file("err"));
}

}  // namespace

void measureOptionsAndFall(CpuRun& run) {
    FloorScript frames;
    withGame(run, {}, [&](Process& game, const ScreenWindow& w) {
        frames = recordFrames(run.x, w, "options", kFloorRecordingUs);
        const auto xFloor =
            startFloor(run, run.xFloorServer, frames, run.options.self, "--x-floor");
        const auto sdlFloor =
            startFloor(run, run.sdlFloorServer, frames, run.options.sdlFloor, "--present");
        sleepMs(1000);
        std::vector<const Process*> measured = {&game};
        for (const auto* floor : {xFloor.get(), sdlFloor.get()})
            if (floor) measured.push_back(floor);
        for (int window = 0; window < kOptionsWindowsPerRound; ++window) {
            const std::vector<double> percents = cpuPercentsOver(measured, 10);
            run.add("cpu.game.options.pct", percents[0]);
            if (xFloor) run.add("cpu.xfloor.options.pct", percents[1]);
            if (sdlFloor) run.add("cpu.sdlfloor.options.pct", percents.back());
        }
        run.add("memory.game.options.mb", game.peakResidentKb() * kKbToMb);
        run.x.tap("Return");
        sleepMs(1000);
        run.add("cpu.game.fall.pct", cpuPercentOver(game, 10));
        run.add("memory.game.mb", game.peakResidentKb() * kKbToMb);
    });
    run.add("cpu.xfloor.options.fps",
            static_cast<double>(frames.frames.size()) * 1e6 / kFloorRecordingUs);
}

double xFloorPercent(CpuRun& run, const XServer& server, const FloorScript& script) {
    const auto floor = startFloor(run, server, script, run.options.self, "--x-floor");
    if (!floor) return NAN;
    sleepMs(1000);
    return cpuPercentOver(*floor, 10);
}

namespace {

// Both hazards on: the pointer down six rows to the amoeba, Space (Easy), one row on to the
// appearing blocks, Space (Some); a game, and its first piece left to fall.
FloorScript measureHazards(CpuRun& run) {
    FloorScript frames;
    withGame(run, {}, [&](Process& game, const ScreenWindow& w) {
        tapKeys(
            run.x,
            {"Down", "Down", "Down", "Down", "Down", "Down", "space", "Down", "space", "Return"},
            100);
        sleepMs(1000);
        run.add("cpu.game.hazards.pct", cpuPercentOver(game, 10));
        frames = recordFrames(run.x, w, "hazards", kFloorRecordingUs);
    });
    return frames;
}

// The wakings alone, at the moments of the options screen's and the hazards' waits (waker.h).
void measureWakers(CpuRun& run) {
    for (const char* screen : {"options", "hazards"}) {
        Process waker({run.options.self, "--waker", screen}, run.gameDir, {},
                      run.scratch.file("out"), run.scratch.file("err"));
        sleepMs(1000);
        run.add(std::string("cpu.floor.") + screen + ".pct", cpuPercentOver(waker, 10));
    }
}

// The row-clear effects back to back (effects_bench.cpp), in the real window.
void measureEffects(CpuRun& run) {
    const auto before = run.x.windows();
    Process driver({run.options.effects, "cpu", "13"}, run.effectsDir,
                   run.gameEnv(run.server, run.effectsDir), run.scratch.file("out"),
                   run.scratch.file("err"));
    ScreenWindow w;
    if (!waitForWindow(run.x, before, w)) return;
    sleepMs(1500);
    run.add("cpu.game.effects.pct", cpuPercentOver(driver, 10));
    run.add("memory.effects.mb", driver.peakResidentKb() * kKbToMb);
    driver.waitForExit(5000);
}

// The figures made of others: what a window pixel costs (the peaks of the options screen at the
// two sizes, apart, over the pixels the large window has more) and the counts of proven rounds.
void putDerived(const CpuRun& run, Figures& figures) {
    constexpr double kDefaultPixels = 1280.0 * 960.0;
    const auto samples = [&](const char* key) {
        const auto it = run.samples.find(key);
        return it == run.samples.end() ? std::vector<double>{} : it->second;
    };
    const auto count = [&](const char* key) {
        const std::vector<double> v = samples(key);
        return static_cast<double>(std::count(v.begin(), v.end(), 1.0));
    };
    const double largePixels = median(samples("memory.large.pixels"));
    figures["memory.large.pixels"] = largePixels;
    if (largePixels > kDefaultPixels)
        figures["memory.bytes.per.pixel"] =
            (median(samples("memory.game.large.mb")) - median(samples("memory.game.options.mb"))) *
            1e6 / (largePixels - kDefaultPixels);
    figures["cpu.rounds"] = run.options.rounds;
    figures["cpu.game.minimised.proven"] = count("cpu.game.minimised.proven");
    figures["cpu.peer.play.proven"] = count("cpu.peer.play.proven");
}

}  // namespace

void measureCpu(const Options& options, Figures& figures) {
    std::printf("processor time and memory: %d rounds of 10 s per figure\n", options.rounds);
    CpuRun run(options);
    if (!run.x.ready()) {
        std::fprintf(stderr, "no X server for the CPU runs\n");
        return;
    }
    for (int round = 0; round < options.rounds; ++round) {
        measureOptionsAndFall(run);
        const FloorScript hazardsFrames = measureHazards(run);
        // The hazards' floor shows what the game showed once the game has gone.
        run.add("cpu.xfloor.hazards.pct", xFloorPercent(run, run.server, hazardsFrames));
        measureWakers(run);
        measureLargeWindow(run);
        measureMinimised(run);
        measureEffects(run);
        measurePeer(run, round == 0);
    }
    putSpreads(figures, run.samples);
    putDerived(run, figures);
}

void measurePlay(const Options& options, Figures& figures) {
    std::printf("the options screen and a falling piece: %d rounds of 10 s\n", options.rounds);
    CpuRun run(options);
    if (!run.x.ready()) return;
    for (int round = 0; round < options.rounds; ++round) {
        measureOptionsAndFall(run);
    }
    putSpreads(figures, run.samples);
}

}  // namespace morvex::bench
