// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark: the real game's window under Xvfb, and a peer falling-blocks game under the same
// conditions, measured in one run; bench/run builds everything and calls this, which writes the
// figures as a Markdown report (the command line: bench_options.h). Nothing here is a test: the
// figures are medians of several runs, and the comparisons are ratios of figures taken in the
// same run. The same program is the floors' processes (--waker, --x-floor).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_options.h"
#include "bench_report.h"
#include "figures.h"
#include "parts.h"
#include "scratch.h"
#include "tests/read_file.h"
#include "waker.h"
#include "x_floor.h"

namespace morvex::bench {
namespace {

void writeReport(const Options& options, const Figures& figures, const Figures& before) {
    Report report(figures, before);
    report.writeHeading(options.command, options.peerLabel, options.runs, options.rounds);
    report.writeRatioGoals();
    report.writePeerTable();
    report.writeGoalTable();
    report.writeMoreFigures();
    report.writeBeforeAndAfter();
    std::string text = report.text();
    if (!options.notes.empty()) {
        text += '\n';
        text += testing::readFile(options.notes);
    }
    std::ofstream(options.report) << text;
}

// Every part of the benchmark, or those --only names, and when and under what load they ran.
Figures measure(const Options& options) {
    const std::vector<std::pair<std::string, void (*)(const Options&, Figures&)>> parts = {
        {"startup", measureStartUp},  {"cpu", measureCpu},         {"play", measurePlay},
        {"latency", measureLatency},  {"fall", measureFallTiming}, {"tones", measureToneTiming},
        {"headless", measureHeadless}};
    Figures figures;
    const SessionBus bus;
    if (!bus.address().empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    else
        std::fprintf(stderr, "no session bus: the games run without one\n");
    figures["run.load.start.1min"] = std::atof(firstLineOf("cut -d' ' -f1 /proc/loadavg").c_str());
    for (const auto& [name, measurePart] : parts)
        // The lighter play part is only for runs that ask for it: cpu measures all it does.
        if (options.wants(name) && (name != "play" || !options.only.empty()))
            measurePart(options, figures);
    figures["run.epoch.s"] = static_cast<double>(std::time(nullptr));
    figures["run.load.1min"] = std::atof(firstLineOf("cut -d' ' -f1 /proc/loadavg").c_str());
    return figures;
}

// The benchmark proper; 2 when the command line is incomplete.
int runBenchmark(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: see bench/bench_options.h\n");
        return 2;
    }
    resolvePrograms(options);
    options.self = std::filesystem::canonical("/proc/self/exe").string();
    // --from with --only measures those parts again over the saved figures.
    Figures figures = options.from.empty() ? Figures{} : readFigures(options.from);
    if (options.from.empty() || !options.only.empty())
        for (const auto& [key, value] : measure(options)) figures[key] = value;
    for (const auto& [key, value] : figures) std::printf("%-36s %.4f\n", key.c_str(), value);
    if (!options.save.empty()) saveFigures(figures, options.save);
    writeReport(options, figures, options.before.empty() ? Figures{} : readFigures(options.before));
    return 0;
}

}  // namespace
}  // namespace morvex::bench

int main(int argc, char** argv) {
    using namespace morvex::bench;
    if (argc == 3 && std::string(argv[1]) == "--waker") {
        const WakeSchedule schedule = wakeScheduleOf(argv[2]);
        if (schedule.atUs.empty()) return 2;
        wakeForEver(schedule);
    }
    if (argc == 3 && std::string(argv[1]) == "--x-floor") return showForEver(readScript(argv[2]));
    return runBenchmark(argc, argv);
}
