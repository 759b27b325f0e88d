// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's report: the figures of a run as "key value" lines read back, and the Markdown
// report written from them section by section, beside the figures of an earlier run when given.
#pragma once
#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"

namespace morvex::bench {

// The first line that a shell command prints, without its line end; empty when it cannot run.
inline std::string firstLineOf(const std::string& command) {
    // popen hands the text to the shell, which is what lets machine() pass whole pipelines with
    // quotes in them.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    // At most 511 characters of the line fit, and a longer line is cut there.
    char line[512] = {0};
    // A command that starts but prints nothing makes fgets return null. The result is then the
    // empty string, and the pipe is still closed below.
    if (!std::fgets(line, sizeof line, pipe)) line[0] = 0;
    ::pclose(pipe);
    // Copied into a string so that the line end can be taken off from the back, a carriage return
    // before the newline included. A line cut by the buffer has no line end and stays as it is.
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The machine the report is written on, as its heading names it.
inline std::string machine() {
    // grep stops at the first processor's entry, since the file repeats the name for each one. cut
    // keeps all that follows the first colon, so a name with a colon in it stays whole.
    std::string cpu =
        firstLineOf("grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'");
    // Zeroed first, so that u.release reads as an empty string should uname fail.
    utsname u{};
    ::uname(&u);
    // A command that gives nothing leaves a gap in the sentence and does not stop the report. The
    // Xvfb size at the end is fixed text, not asked of the server: it matches the default screen
    // of XServer in bench_x.h and has to change along with it.
    std::ostringstream o;
    o << cpu << ", " << firstLineOf("nproc") << " cores visible, "
      << firstLineOf("free -g | awk '/^Mem:/{print $2}'") << " GiB; Linux " << u.release
      << "; Debian " << firstLineOf("cat /etc/debian_version") << "; SDL "
      << firstLineOf("pkg-config --modversion sdl2") << "; Xvfb 1280x1024x24";
    return o.str();
}

// A figure with so many decimals; "n/a" for one that was not measured.
inline std::string format(double v, int decimals) {
    // NaN is what Report::get() and Report::was() return for a key that is absent, and a ratio
    // with such a figure is NaN too, so both print as "n/a". Infinity is not caught here and
    // prints as "inf".
    if (std::isnan(v)) return "n/a";
    char text[64];
    // The star takes the number of decimals from the argument: 22.149 with 1 gives "22.1". Only
    // the printed text is rounded; the verdicts compare the full values.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A goal's verdict in the report's tables.
inline std::string verdict(bool met) {
    return met ? "met" : "**not met**";
}

// A goal set as a ratio, under most (or at most most). Missed where the least SDL program doing
// the same misses it as well (its ratio, NaN for none), it cannot be met through the
// distribution's SDL, and the verdict says so; where that program meets it, it is only missed.
struct RatioGoal {
    double most;
    bool atMost;

    bool meets(double ratio) const {
        return std::isfinite(ratio) && (atMost ? ratio <= most : ratio < most);
    }
    std::string verdict(double ratio, double floorRatio = NAN) const {
        if (meets(ratio) || !std::isfinite(ratio) || !std::isfinite(floorRatio) ||
            meets(floorRatio))
            return morvex::bench::verdict(meets(ratio));
        return "**cannot be met** through SDL: its floor is " + format(floorRatio, 2);
    }
};

// The report's text, written one section after the other.
class Report {
  public:
    // Keeps references to both maps and copies neither, so they must outlive the report. Each
    // write method appends to the text, so the order of the calls is the order of the sections.
    Report(const Figures& now, const Figures& before) : now_(now), before_(before) {}

    // The title, when and where the figures were taken, and how.
    void writeHeading(const std::string& command, const std::string& peerLabel, int runs,
                      int rounds) {
        out_ << "# Benchmarks\n\n";
        out_ << "Measured by `" << command << "` on " << date() << ".\n\n";
        out_ << "Machine: " << machine() << "; load average " << figure("run.load.1min", 2)
             << " at the end of the run.\n\n";
        out_ << "The real `morvex` window and the peer game (" << peerLabel
             << ") run under Xvfb at their "
                "default window sizes (1280x960 and 640x480), with `SDL_AUDIODRIVER=dummy`, one "
                "after the other in the same run. Figures are medians, with the least and the "
                "greatest in brackets, of "
             << runs << " start-ups or " << rounds
             << " rounds of 10 s (the options screen's CPU and its floors: of three 10 s in a "
                "row in each round, the game and its floors over the same seconds); a ratio "
                "divides two medians of this run. MB are 10^6 bytes. "
                "This is no test: the test suite never times anything.\n\n";
    }

    // The goals of this round, each a ratio of two medians of this run: start-up and memory
    // against the peer's, the options screen's CPU against the floor with the X work in it.
    void writeRatioGoals() {
        out_ << "## Goals as ratios\n\n";
        out_ << "| Figure | Morvex | Against | Ratio | Goal | |\n|---|---|---|---|---|---|\n";
        writeRatioRow("Warm start-up (ms), against the peer's", "startup.game.ms",
                      "startup.peer.ms", 1, "< 0.5", 0.5, false, "startup.sdlfloor.ms");
        writeRatioRow("Peak memory (MB), against the peer's", "memory.game.mb", "memory.peer.mb", 2,
                      "< 0.75", 0.75, false);
        writeRatioRow(
            "CPU on the options screen at 1280x960 (%), against the floor with the X "
            "work (bench/x_floor.h)",
            "cpu.game.options.pct", "cpu.xfloor.options.pct", 2, "<= 1.3", 1.3, true,
            "cpu.sdlfloor.options.pct");
        out_ << "\nThe floor under the start-up: the least program that starts the same SDL's "
                "video, makes a window of the game's size and shows one frame in its surface "
                "(bench/sdl_floor.cpp) paints "
             << spread("startup.sdlfloor.ms", 1) << " ms after its start, in the same runs; half "
             << "of the peer's start-up is " << format(get("startup.peer.ms") / 2, 1) << " ms.\n\n";
        out_ << "The floor under the options screen through SDL: the least program that shows the "
                "same presents through SDL's window surface, reading its events once at each "
                "(bench/sdl_floor.cpp --present), costs "
             << spread("cpu.sdlfloor.options.pct", 2) << "%, "
             << format(get("cpu.sdlfloor.options.pct") / get("cpu.xfloor.options.pct"), 2)
             << " times the floor with the X work; the game is "
             << format(get("cpu.game.options.pct") / get("cpu.sdlfloor.options.pct"), 2)
             << " times it.\n\n";
    }

    // The first table: the game's figures against the peer's.
    void writePeerTable() {
        out_ << "## Figures\n\n";
        // Six columns, the last without a heading: it holds the verdict. writePeerRow() has to
        // fill the same six, in this order.
        out_ << "| Figure | Goal | Morvex | Peer | Morvex / peer | |\n|---|---|---|---|---|---|\n";
        // The start-up goal has two parts that must both hold. With the game at 19 ms and the peer
        // at 36 ms the first is met, but 19 is not below 18, so the row says "not met".
        const double warm = get("startup.game.ms"), peer = get("startup.peer.ms");
        writePeerRow("Start-up, warm, to the first painted frame (ms)",
                     "< 20, under half the peer's", "startup.game.ms", "startup.peer.ms", 1,
                     warm < 20 && warm < peer / 2);
        // The peer's column repeats its warm start-up, so this ratio sets a first start against a
        // warm one. The verdict looks at the game's figure alone.
        writePeerRow("Start-up, first start in a fresh home (ms; peer warm)", "< 30",
                     "startup.first.ms", "startup.peer.ms", 1, get("startup.first.ms") < 30);
        writePeerRow("CPU, options screen / peer's menu (% of a core)", "< 1",
                     "cpu.game.options.pct", "cpu.peer.menu.pct", 2,
                     get("cpu.game.options.pct") < 1);
        writePeerRow("CPU, a piece falling untouched, hazards off / peer's play (%)", "< 0.2",
                     "cpu.game.fall.pct", "cpu.peer.play.pct", 2, get("cpu.game.fall.pct") < 0.2);
        // Here the goal is the peer's own figure, so a run without cpu.peer.play.pct cannot meet
        // it.
        writePeerRow("CPU, Regular row-clear effects back to back (%)", "below the peer's play",
                     "cpu.game.effects.pct", "cpu.peer.play.pct", 2,
                     get("cpu.game.effects.pct") < get("cpu.peer.play.pct"));
        writePeerRow("Peak memory, VmHWM (MB)", "< 15", "memory.game.mb", "memory.peer.mb", 2,
                     get("memory.game.mb") < 15);
    }

    // The second table: the game's figures against goals of their own.
    void writeGoalTable() {
        // The leading newline leaves a blank line that ends the first table. Without it Markdown
        // would read this header as one more row of that table.
        out_ << "\n| Figure | Goal | Measured | |\n|---|---|---|---|\n";
        writePeerPlayRow();
        writeLatencyRows();
        // The levels are strings because writeFallRow() pastes them into the keys, as in
        // "fall.level0.period.ms".
        for (const char* level : {"0", "9"}) writeFallRow(level);
        writeToneRow("regular", "Tone steps of the Regular clear (samples of 1/48000 s)");
        writeToneRow("fanfare", "Tone steps of the fanfare (samples)");
        // The verdict uses the unrounded speed, so 4999.7 would be shown as 5000 and still be "not
        // met".
        out_ << "| Headless speed, program seconds per wall second, files in memory | >= 5000 | "
             << spread("headless.speed.x", 0) << " (" << figure("headless.program.s", 0) << " s in "
             << figure("headless.wall.s", 3) << " s) | " << verdict(get("headless.speed.x") >= 5000)
             << " |\n";
        // With no goal to judge, the last cell stays empty, but it must be there to keep the four
        // columns.
        out_ << "| Headless speed, files on the disk (each high-score save synced) | none | "
             << spread("headless.disk.speed.x", 0) << " (" << figure("headless.disk.wall.s", 3)
             << " s) | |\n";
        // These rows continue the table opened above, so nothing may be written between them and
        // it.
        writeLargeWindowRows();
    }

    // The window at 2560x2048, both hazards on, the minimised window, a window pixel's memory.
    void writeLargeWindowRows() {
        // The pixel count comes from the run, while 2560x2048 is fixed text; that size has 5242880
        // pixels, so another count here shows that the window had a different size.
        out_ << "| CPU, options screen in full screen at " << figure("memory.large.pixels", 0)
             << " pixels (2560x2048) (%) | < 1 | " << spread("cpu.game.large.pct", 2) << " | "
             << verdict(get("cpu.game.large.pct") < 1) << " |\n";
        out_ << "| CPU, a piece falling untouched with both hazards on (Amoeba Easy, Appearing "
                "blocks Some) (%) | < 0.2 | "
             << spread("cpu.game.hazards.pct", 2) << " | "
             << verdict(get("cpu.game.hazards.pct") < 0.2) << " |\n";
        // ~0: a median of 0.1% of a core or less.
        out_ << "| CPU, options screen minimised by a window manager (openbox) (%) | ~0 | "
             << spread("cpu.game.minimised.pct", 2) << " (minimised in "
             << figure("cpu.game.minimised.proven", 0) << " of " << figure("cpu.rounds", 0)
             << " rounds) | "
             << verdict(get("cpu.game.minimised.pct") <= 0.1 &&
                        get("cpu.game.minimised.proven") == get("cpu.rounds"))
             << " |\n";
        // No limit is set for this figure: "met" only says that a finite value was measured. An
        // absent one is NaN and gives "not met".
        out_ << "| Peak memory per window pixel (bytes; options screen at 1280x960 and 2560x2048) "
                "| stated | "
             << figure("memory.bytes.per.pixel", 2) << " (" << spread("memory.game.options.mb", 2)
             << " MB and " << spread("memory.game.large.mb", 2) << " MB) | "
             << verdict(std::isfinite(get("memory.bytes.per.pixel"))) << " |\n";
    }

    // The figures of the run that no goal is set for.
    void writeMoreFigures() {
        out_ << "\nMore figures of this run: the first present of the options screen comes "
             << spread("startup.logged.present.ms", 1)
             << " ms after the process starts by the game's own log (the benchmark build's first "
                "painted frame: "
             << spread("startup.logged.paint.ms", 1) << " ms); presents come on average every "
             << figure("latency.present.gap.ms", 2)
             << " ms while the options screen animates; from the key sent to the present is "
             << figure("latency.play.sent.median.ms", 2) << " ms in play and "
             << figure("latency.options.sent.median.ms", 2)
             << " ms on the options screen (medians); the worst fall step was off by "
             << figure("fall.level0.worst.ms", 2) << " ms at level 0 and "
             << figure("fall.level9.worst.ms", 2) << " ms at level 9; the tone output lags the "
             << "program clock by " << spread("tone.offset.ms", 2) << " ms (the sound device's "
             << "start and the fixed latency), and " << figure("tone.steps.unplaced.max", 0)
             << " steps could not be placed in any run; the effects program peaked at "
             << spread("memory.effects.mb", 2) << " MB. A process that does nothing but wake "
             << "when the game's waits end costs " << spread("cpu.floor.options.pct", 2)
             << "% of a core at the options screen's 77 frames a second and "
             << spread("cpu.floor.hazards.pct", 2)
             << "% at the 36 deadlines a second of both hazards: the floor under those two "
                "figures on this machine. The least X program that shows what the game showed (the "
                "areas "
                "of the game's window that the X server reported changed, "
             << figure("cpu.xfloor.options.fps", 1)
             << " presents a second on the options screen, each converted from a 640x350 picture "
                "of 16 colours into the window's pixels as the game scales it, sent from shared "
                "memory, each copy awaited, waking only to present; bench/x_floor.h) costs "
             << spread("cpu.xfloor.options.pct", 2) << "% on the options screen, "
             << spread("cpu.xfloor.large.pct", 2) << "% at 2560x2048 and "
             << spread("cpu.xfloor.hazards.pct", 2)
             << "% with both hazards on: the floor with the X work in it.\n";
    }

    // The main figures of an earlier run beside this run's; nothing without an earlier run.
    void writeBeforeAndAfter() {
        if (before_.empty()) return;
        out_ << "\n## Before and after\n\n";
        out_ << "The first column is the last full run of this benchmark before this round of "
                "work (kept in bench/before.txt: the eighth round's, with the game's own static "
                "SDL and its patches, at a load average of 0.13), the second this run.\n\n";
        out_ << "| Figure | Before | After |\n|---|---|---|\n";
        const std::vector<std::pair<const char*, const char*>> rows = {
            {"startup.game.ms", "Start-up, warm (ms)"},
            {"startup.first.ms", "Start-up, first start (ms)"},
            {"startup.peer.ms", "The peer's start-up in the same run (ms)"},
            {"cpu.game.options.pct", "CPU, options screen (%)"},
            {"cpu.game.fall.pct", "CPU, a piece falling (%)"},
            {"cpu.game.effects.pct", "CPU, Regular effects (%)"},
            {"cpu.peer.play.pct", "CPU, the peer in play (%)"},
            {"memory.game.mb", "Peak memory (MB)"},
            {"cpu.game.hazards.pct", "CPU, a piece falling, both hazards on (%)"},
            {"cpu.game.large.pct", "CPU, options screen at 2560x2048 (%)"},
            {"cpu.game.minimised.pct", "CPU, minimised (%)"},
            {"memory.peer.mb", "The peer's peak memory (MB)"},
            {"latency.play.median.ms", "Key to screen in play, median (ms)"},
            {"latency.options.median.ms", "Key to screen, options screen, median (ms)"},
            {"fall.level0.error.pct", "Fall period at level 0, off by (%)"},
            {"fall.level9.error.pct", "Fall period at level 9, off by (%)"},
            {"tone.regular.worst.samples.max", "Regular tone step, worst (samples off)"},
            {"tone.fanfare.worst.samples.max", "Fanfare tone step, worst (samples off)"},
            {"headless.speed.x", "Headless speed (x real time)"},
        };
        for (const auto& [key, label] : rows)
            out_ << "| " << label << " | " << format(was(key), 2) << " | " << format(get(key), 2)
                 << " |\n";
    }

    // Returns a copy of what has been written so far, so it belongs after the last section.
    std::string text() const { return out_.str(); }

  private:
    double get(const std::string& key) const {
        const auto it = now_.find(key);
        return it == now_.end() ? NAN : it->second;
    }
    double was(const std::string& key) const {
        const auto it = before_.find(key);
        return it == before_.end() ? NAN : it->second;
    }
    std::string figure(const std::string& key, int decimals) const {
        return format(get(key), decimals);
    }

    // Figures saved without the time of their run (as the earliest were) have no date.
    std::string date() const {
        // This text stays unless the run's time is present and can be turned into a calendar date.
        char text[64] = "an unknown date";
        const double epochS = get("run.epoch.s");
        // This check must come before the cast: converting NaN or infinity to an integer type is
        // undefined.
        if (std::isfinite(epochS)) {
            const auto t = static_cast<std::time_t>(epochS);
            // gmtime returns null for a time it cannot represent. Its result lies in storage that
            // later calls reuse, so it is formatted at once.
            if (const std::tm* utc = std::gmtime(&t))
                std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", utc);
        }
        return text;
    }

    // A figure's median with its least and greatest: "22.1 (20.3-24.0)".
    std::string spread(const std::string& key, int decimals) const {
        // The least and greatest are figures of their own, saved under the median's key with
        // ".min" and ".max" added: startup.game.ms goes with startup.game.ms.min and
        // startup.game.ms.max. If either is absent, the median stands alone, without brackets.
        const double least = get(key + ".min"), most = get(key + ".max");
        if (std::isnan(least) || std::isnan(most)) return figure(key, decimals);
        return figure(key, decimals) + " (" + format(least, decimals) + "-" +
               format(most, decimals) + ")";
    }

    // A ratio goal's row: met when the ratio is under the goal (or at it, where it may be).
    // floorKey names the least SDL program doing the same, when there is one.
    void writeRatioRow(const char* label, const char* gameKey, const char* otherKey, int decimals,
                       const char* goal, double most, bool atMost, const char* floorKey = "") {
        const RatioGoal g{most, atMost};
        const double ratio = get(gameKey) / get(otherKey);
        const double floorRatio = *floorKey ? get(floorKey) / get(otherKey) : NAN;
        out_ << "| " << label << " | " << spread(gameKey, decimals) << " | "
             << spread(otherKey, decimals) << " | " << format(ratio, 2) << " | " << goal << " | "
             << g.verdict(ratio, floorRatio) << " |\n";
    }

    // A row of the first table, met as the caller judges.
    void writePeerRow(const char* label, const char* goal, const char* gameKey, const char* peerKey,
                      int decimals, bool met) {
        // The ratio divides the full medians, not the rounded ones in the cells: 11 ms against 22
        // ms gives 0.50. It is "n/a" when either is absent.
        out_ << "| " << label << " | " << goal << " | " << spread(gameKey, decimals) << " | "
             << spread(peerKey, decimals) << " | " << format(get(gameKey) / get(peerKey), 2)
             << " | " << verdict(met) << " |\n";
    }

    // The peer's play is only measured when its pictures showed its game under way.
    void writePeerPlayRow() {
        // Each round must have been proven: 4 of 5 is "not met". The test for at least 1 is needed
        // as well, or a run with 0 rounds and 0 proven would count as met.
        const double proven = get("cpu.peer.play.proven");
        out_ << "| Peer in real play | measured, with its picture | a game under way in "
             << figure("cpu.peer.play.proven", 0)
             << " of the rounds, told apart from its menu by the pictures taken in each round "
                "(docs/benchmarks/peer-menu.png, docs/benchmarks/peer-play.png) | "
             << verdict(proven >= 1 && proven == get("cpu.rounds")) << " |\n";
    }

    // Key to screen: in play within 2 ms of the present, on the options screen within a frame.
    void writeLatencyRows() {
        // The average gap between presents stands for the wait until the next refresh. With a gap
        // of 13 ms, the worst key in play must stay under 2 + 13 = 15 ms. If the gap is absent,
        // both rows below come out as "not met".
        const double refresh = get("latency.present.gap.ms");
        out_
            << "| Key to screen in play, median / 99th percentile / worst (ms) | median < 2, worst "
               "< 2 + refresh wait | "
            << figure("latency.play.median.ms", 2) << " / " << figure("latency.play.p99.ms", 2)
            << " / " << figure("latency.play.max.ms", 2) << " | "
            << verdict(get("latency.play.median.ms") < 2 &&
                       get("latency.play.max.ms") < 2 + refresh)
            << " |\n";
        // The limit on the 99th percentile is the 13 ms frame, the refresh wait and 2 ms more: 28
        // ms with a gap of 13 ms. The median is shown but not judged.
        out_ << "| Key to screen on the options screen, median / 99th percentile (ms) | one 13 "
                "ms frame + refresh wait | "
             << figure("latency.options.median.ms", 2) << " / "
             << figure("latency.options.p99.ms", 2) << " | "
             << verdict(get("latency.options.p99.ms") < 13 + refresh + 2) << " |\n";
    }

    void writeFallRow(const char* level) {
        // The common start of the row's keys: level "9" reads "fall.level9.nominal.ms" and so on.
        // The error is taken as saved, not worked out again from the period and the nominal value.
        // Its sign is printed but dropped for the verdict, so -0.8% passes just as 0.8% does, and
        // exactly 1% does not.
        const std::string p = std::string("fall.level") + level;
        out_ << "| Fall period at level " << level << " (ms, against "
             << figure(p + ".nominal.ms", 0) << ") | within 1%, no drift | "
             << figure(p + ".period.ms", 2) << " (" << figure(p + ".error.pct", 3) << "%, drift "
             << figure(p + ".drift.pct.per.min", 3) << "%/min over " << figure(p + ".rows", 0)
             << " rows) | "
             << verdict(std::fabs(get(p + ".error.pct")) < 1 &&
                        std::fabs(get(p + ".drift.pct.per.min")) < 0.1)
             << " |\n";
    }

    // How far the steps of one tone effect landed from their stamps plus the stream's one
    // offset, the worst of every run; and how far a step's length was off.
    void writeToneRow(const char* effect, const char* label) {
        // The worst step shown first and the upper end of the brackets are the same figure, as
        // spread() adds ".max" to the key. The count of unplaced steps carries no effect's name,
        // so a single one fails both tone rows. The error in the lengths is printed but has no
        // part in the verdict.
        const std::string t = std::string("tone.") + effect;
        out_ << "| " << label << " | every step within 1 sample of its stamp plus the fixed "
             << "latency | worst " << figure(t + ".worst.samples.max", 0) << " over "
             << figure(t + ".steps", 0) << " steps (runs: " << spread(t + ".worst.samples", 0)
             << "); lengths off by at most " << figure(t + ".length.worst.samples.max", 0) << " | "
             << verdict(get(t + ".worst.samples.max") <= 1 && get("tone.steps.unplaced.max") == 0)
             << " |\n";
    }

    // References to the caller's maps, only read here. before_ may be empty, and
    // writeBeforeAndAfter() then writes nothing.
    const Figures& now_;
    const Figures& before_;
    // Figures reach this stream as text made by format(), so its own precision settings have no
    // effect on them.
    std::ostringstream out_;
};

}  // namespace morvex::bench
