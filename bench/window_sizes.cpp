// SPDX-License-Identifier: GPL-2.0-or-later
// The options screen at other window states: full screen on a large screen, and minimised.
#include "cpu_run.h"

namespace morvex::bench {

void measureLargeWindow(CpuRun& run) {
    XServer server("2560x2048x24");
    XClient x(server.display());
    if (!x.ready()) return;
    const auto before = x.windows();
    // Without a window manager the game covers the screen itself.
    Process game({run.options.game, "--fullscreen"}, run.gameDir, run.gameEnv(server, run.gameDir),
                 run.scratch.file("out"), run.scratch.file("err"));
    ScreenWindow w;
    if (!waitForWindow(x, before, w)) return;
    sleepMs(1000);
    for (const ScreenWindow& now : x.windows())
        if (now.id == w.id) w = now;
    x.pointTo(w.x + w.width / 2, w.y + w.height / 2);
    run.add("cpu.game.large.pct", cpuPercentOver(game, 10));
    run.add("memory.game.large.mb", game.peakResidentKb() * kKbToMb);
    run.add("memory.large.pixels", static_cast<double>(w.width) * w.height);
    const FloorScript script = recordFrames(x, w, "large", kFloorRecordingUs);
    game.stop();
    run.add("cpu.xfloor.large.pct", xFloorPercent(run, server, script));
}

// Counted only when the window manager (openbox) has taken the window off the screen.
void measureMinimised(CpuRun& run) {
    XServer server;
    Process manager({"openbox", "--sm-disable"}, run.scratch.path(),
                    {{"DISPLAY", server.display()}, {"HOME", run.scratch.path()}},
                    run.scratch.file("wm.out"), run.scratch.file("wm.err"));
    sleepMs(1000);
    Process game({run.options.game}, run.gameDir, run.gameEnv(server, run.gameDir),
                 run.scratch.file("out"), run.scratch.file("err"));
    if (!xdotool(server, "search --sync --name '^Morvex$'")) return;
    sleepMs(1000);
    const bool minimised =
        xdotool(server, "search --sync --name '^Morvex$' windowminimize --sync") &&
        !xdotool(server, "search --onlyvisible --name '^Morvex$'");
    sleepMs(1000);
    run.add("cpu.game.minimised.pct", cpuPercentOver(game, 10));
    run.add("cpu.game.minimised.proven", minimised ? 1 : 0);
}

}  // namespace morvex::bench
