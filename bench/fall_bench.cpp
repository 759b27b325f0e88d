// SPDX-License-Identifier: GPL-2.0-or-later
// Fall timing: two copies of the benchmark build side by side, one at level 0 and one at level
// 9, left alone for a minute; the gaps between the presents of a falling piece against the fall
// delay.
#include <cmath>
#include <cstdio>
#include <memory>

#include "game_log.h"
#include "game_run.h"
#include "parts.h"
#include "scratch.h"

namespace morvex::bench {

namespace {

constexpr double kTickMs = 0.080;

struct FallRun {
    std::unique_ptr<XServer> server;
    std::unique_ptr<XClient> x;
    std::unique_ptr<Process> game;
};

// The fall steps' gaps of one piece (within a quarter of the nominal period; a gap that spans a
// landing and the next piece's start is left out), and when each came, from the first step.
struct FallGaps {
    std::vector<double> periodsMs, atS;
};

// Presents that hold nothing but the well are the fall steps of an untouched piece.
FallGaps fallGaps(const std::vector<LogLine>& log, double nominalMs) {
    std::vector<int64_t> falls;
    for (const LogLine& line : log)
        if (line.kind == LogLine::Present && line.a >= 230 && line.c <= 409)
            falls.push_back(line.us);
    FallGaps gaps;
    for (size_t i = 1; i < falls.size(); ++i) {
        const double ms = (falls[i] - falls[i - 1]) / 1000.0;
        if (std::fabs(ms - nominalMs) >= nominalMs * 0.25) continue;
        gaps.periodsMs.push_back(ms);
        gaps.atS.push_back((falls[i] - falls.front()) / 1e6);
    }
    return gaps;
}

// How the typical period of the last third of the run differs from that of the first third, in
// ms per second; medians, so that one late step (the system waking the game late) does not pass
// for a drift.
double driftMsPerS(const FallGaps& g) {
    const size_t third = g.periodsMs.size() / 3;
    if (third < 3) return 0;
    const auto part = [third](const std::vector<double>& v, bool late) {
        return late ? std::vector<double>(v.end() - third, v.end())
                    : std::vector<double>(v.begin(), v.begin() + third);
    };
    const double apartS = median(part(g.atS, true)) - median(part(g.atS, false));
    if (apartS <= 0) return 0;
    return (median(part(g.periodsMs, true)) - median(part(g.periodsMs, false))) / apartS;
}

void analyseFalls(const std::vector<LogLine>& log, double nominalMs, const std::string& prefix,
                  Figures& figures) {
    const FallGaps g = fallGaps(log, nominalMs);
    if (g.periodsMs.empty()) return;
    double sum = 0, worst = 0;
    for (double p : g.periodsMs) {
        sum += p;
        worst = std::max(worst, std::fabs(p - nominalMs));
    }
    const double mean = sum / static_cast<double>(g.periodsMs.size());
    figures[prefix + ".period.ms"] = mean;
    figures[prefix + ".nominal.ms"] = nominalMs;
    figures[prefix + ".error.pct"] = 100.0 * (mean - nominalMs) / nominalMs;
    figures[prefix + ".worst.ms"] = worst;
    figures[prefix + ".drift.pct.per.min"] = 100.0 * driftMsPerS(g) * 60.0 / nominalMs;
    figures[prefix + ".rows"] = static_cast<double>(g.periodsMs.size());
    figures[prefix + ".span.s"] = g.atS.back();
}

// The benchmark build on a server of its own, its log in dir's name.log; false when no window.
bool startFallRun(const Options& options, const ScratchDir& scratch, const std::string& name,
                  FallRun& run) {
    run.server = std::make_unique<XServer>();
    run.x = std::make_unique<XClient>(run.server->display());
    if (!run.x->ready()) return false;
    const auto before = run.x->windows();
    const std::string dir = scratch.dir(name);
    run.game = std::make_unique<Process>(std::vector<std::string>{options.loggedGame}, dir,
                                         gameEnvironment(*run.server, dir, options.gameEnv),
                                         scratch.file(name + ".out"), scratch.file(name + ".log"));
    ScreenWindow w;
    return waitForWindowUnderPointer(*run.x, before, w);
}

}  // namespace

void measureFallTiming(const Options& options, Figures& figures) {
    std::printf("fall timing: a minute at level 0 and at level 9 side by side\n");
    ScratchDir scratch;
    FallRun zero, nine;
    if (!startFallRun(options, scratch, "zero", zero) ||
        !startFallRun(options, scratch, "nine", nine))
        return;
    sleepMs(1000);
    // Level 9: the pointer to "Starting level:", nine presses of Space.
    tapKeys(*nine.x, {"Down", "Down"}, 100);
    for (int i = 0; i < 9; ++i) tapKeys(*nine.x, {"space"}, 60);
    sleepMs(100);
    zero.x->tap("Return");
    nine.x->tap("Return");
    sleepMs(61000);
    zero.game->stop();
    nine.game->stop();
    analyseFalls(readLog(scratch.file("zero.log")), 10000 * kTickMs, "fall.level0", figures);
    analyseFalls(readLog(scratch.file("nine.log")), 2350 * kTickMs, "fall.level9", figures);
}

}  // namespace morvex::bench
