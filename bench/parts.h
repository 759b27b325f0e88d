// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of the benchmark, each measuring its figures into the run's.
#pragma once
#include "bench_options.h"
#include "figures.h"

namespace morvex::bench {

// Warm, first and logged start-ups beside the peer's (startup_bench.cpp).
void measureStartUp(const Options& options, Figures& figures);
// Processor time and peak memory of every screen, the floors and the peer (cpu_bench.cpp).
void measureCpu(const Options& options, Figures& figures);
// The options screen and a falling piece with the floor of the options screen only.
void measurePlay(const Options& options, Figures& figures);
// Key-to-screen latency (latency_bench.cpp).
void measureLatency(const Options& options, Figures& figures);
// Fall timing at levels 0 and 9 (fall_bench.cpp).
void measureFallTiming(const Options& options, Figures& figures);
// Tone timing through SDL's disk driver (tone_bench.cpp).
void measureToneTiming(const Options& options, Figures& figures);
// The headless runner's speed (headless_bench.cpp).
void measureHeadless(const Options& options, Figures& figures);

}  // namespace morvex::bench
