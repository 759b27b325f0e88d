// SPDX-License-Identifier: GPL-2.0-or-later
// Key to screen: keys typed through XTEST on the options screen and in play, each press matched
// with the first present after it that covers where it shows, by the benchmark build's log.
#include <cstdio>
#include <functional>
#include <random>

#include "game_log.h"
#include "game_run.h"
#include "parts.h"
#include "scratch.h"

namespace morvex::bench {

namespace {

constexpr int kLatencyPresses = 200;

struct LatencyFigures {
    std::vector<double> eventToPresentMs, sendToPresentMs;
    int unmatched = 0;
};

// The rectangle of source pixels where a press shows, ends included.
struct Place {
    int x1, y1, x2, y2;
};

// The first present after log line `from` that covers the place; null when none does.
const LogLine* presentCovering(const std::vector<LogLine>& log, size_t from, const Place& at) {
    for (size_t i = from + 1; i < log.size(); ++i) {
        const LogLine& p = log[i];
        if (p.kind == LogLine::Present && p.a <= at.x2 && p.c >= at.x1 && p.b <= at.y2 &&
            p.d >= at.y1)
            return &p;
    }
    return nullptr;
}

// For each press sent (in order of the log's key lines from firstKey on), the first present
// after it that covers the place where the press shows.
LatencyFigures matchPresses(const std::vector<LogLine>& log, const std::vector<int64_t>& sent,
                            size_t firstKey, const Place& at) {
    LatencyFigures figures;
    std::vector<size_t> keys;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == LogLine::Key) keys.push_back(i);
    for (size_t n = 0; n < sent.size(); ++n) {
        const LogLine* p =
            firstKey + n < keys.size() ? presentCovering(log, keys[firstKey + n], at) : nullptr;
        if (!p) {
            ++figures.unmatched;
            continue;
        }
        figures.eventToPresentMs.push_back((p->us - log[keys[firstKey + n]].us) / 1000.0);
        figures.sendToPresentMs.push_back((p->us - sent[n]) / 1000.0);
    }
    return figures;
}

// Presses at irregular gaps, so that they fall on every phase of the frames; their times.
std::vector<int64_t> pressAtRandomGaps(XClient& x, std::mt19937& random,
                                       const std::function<const char*(int)>& keyOf) {
    std::uniform_int_distribution<int> gapMs(60, 110);
    std::vector<int64_t> presses;
    for (int i = 0; i < kLatencyPresses; ++i) {
        presses.push_back(x.tap(keyOf(i)));
        sleepMs(gapMs(random));
    }
    return presses;
}

// The gaps between presents while the options screen animates, on average: presents on the
// refresh grid come at the frames' starts, one or two frames apart.
double meanPresentGapMs(const std::vector<LogLine>& log, int64_t untilUs) {
    double sum = 0;
    int count = 0;
    int64_t last = 0;
    for (const LogLine& line : log) {
        if (line.kind != LogLine::Present) continue;
        if (last && line.us < untilUs) {
            sum += (line.us - last) / 1000.0;
            ++count;
        }
        last = line.us;
    }
    return count ? sum / count : 0;
}

void putLatency(Figures& figures, const std::string& prefix, const LatencyFigures& f) {
    figures[prefix + ".median.ms"] = median(f.eventToPresentMs);
    figures[prefix + ".p99.ms"] = percentile(f.eventToPresentMs, 99);
    figures[prefix + ".max.ms"] = percentile(f.eventToPresentMs, 100);
    figures[prefix + ".sent.median.ms"] = median(f.sendToPresentMs);
    figures[prefix + ".presses"] = static_cast<double>(f.eventToPresentMs.size());
}

}  // namespace

void measureLatency(const Options& options, Figures& figures) {
    std::printf("key-to-screen latency: %d presses on the options screen, %d in play\n",
                kLatencyPresses, kLatencyPresses);
    XServer server;
    XClient x(server.display());
    if (!x.ready()) return;
    ScratchDir scratch;
    const auto before = x.windows();
    const std::string gameDir = scratch.dir("game");
    Process game({options.loggedGame}, gameDir, gameEnvironment(server, gameDir, options.gameEnv),
                 scratch.file("out"), scratch.file("log"));
    ScreenWindow w;
    if (!waitForWindowUnderPointer(x, before, w)) return;
    sleepMs(1000);
    std::mt19937 random(12345);
    // Space on the first row moves its highlight; back to "Yes" on an even count.
    const std::vector<int64_t> onOptions =
        pressAtRandomGaps(x, random, [](int) { return "space"; });
    x.tap("Return");
    sleepMs(1000);
    const std::vector<int64_t> inPlay =
        pressAtRandomGaps(x, random, [](int i) { return i % 2 ? "Right" : "Left"; });
    sleepMs(200);
    game.stop();
    const std::vector<LogLine> log = readLog(scratch.file("log"));
    // Row 1's two value boxes; the well.
    const LatencyFigures options10 = matchPresses(log, onOptions, 0, {247, 89, 374, 107});
    const LatencyFigures play = matchPresses(log, inPlay, kLatencyPresses + 1, {230, 0, 409, 349});
    putLatency(figures, "latency.options", options10);
    putLatency(figures, "latency.play", play);
    figures["latency.unmatched"] = options10.unmatched + play.unmatched;
    figures["latency.present.gap.ms"] = meanPresentGapMs(log, onOptions.back());
}

}  // namespace morvex::bench
