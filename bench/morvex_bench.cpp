// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark: the real game's window under Xvfb, and a peer falling-blocks game under the same
// conditions, measured in one run; bench/run builds everything and calls this, which writes the
// figures as a Markdown report. Nothing here is a test: the figures are medians of several runs,
// and the comparisons are ratios of figures taken in the same run.
//
//   morvex_bench --game PATH --logged-game PATH --effects PATH --sim PATH --peer PATH
//                --report FILE [--notes FILE] [--save FILE] [--before FILE] [--command TEXT]
//                [--peer-label TEXT] [--from FILE] [--pictures DIR] [--runs N] [--rounds N]
//                [--only startup|cpu|latency|fall|tones|headless]
//
// --logged-game is the game built with MORVEX_BENCH_LOG (times of key events and presents on its
// standard error); --save writes the figures as "key value" lines, which --before reads back to
// set a run's figures beside those of an earlier one; --from writes the report of saved figures
// again without measuring, or with --only after measuring that part again over them; --notes is
// appended to the report; --pictures is where the pictures that prove what the peer showed are
// kept.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_picture.h"
#include "bench_process.h"
#include "bench_report.h"
#include "bench_x.h"
#include "testing/read_file.h"
#include "testing/temp_dir.h"
#include "tone_steps.h"
#include "waker.h"
#include "x_floor.h"

namespace morvex::bench {
namespace {

using testing::readFile;

constexpr double kTickMs = 0.080;
constexpr int kLatencyPresses = 200;

struct Options {
    std::string game, loggedGame, effects, sim, peer, report, notes, save, before, command, only,
        pictures;
    std::string peerLabel = "the peer";
    std::string self;  // this program, which also runs as the wakings-only process
    std::string from;  // figures saved by an earlier run: report them without measuring
    int runs = 7;
    int rounds = 3;
};

double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of the values under key, their least under key.min and their greatest under key.max:
// a figure is never a best run.
void putSpread(Figures& figures, const std::string& key, const std::vector<double>& values) {
    figures[key] = median(values);
    if (values.empty()) return;
    figures[key + ".min"] = *std::min_element(values.begin(), values.end());
    figures[key + ".max"] = *std::max_element(values.begin(), values.end());
}

// VmHWM counts kB of 1024 bytes; the figures are in MB of 10^6 bytes.
constexpr double kKbToMb = 1024.0 / 1e6;

// Nearest rank.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size(), std::max<size_t>(rank, 1)) - 1];
}

// A fresh directory under the system's temporary directory, removed at the end, in which the
// programs, run as the player, may write.
class ScratchDir {
  public:
    ScratchDir() { givePlayer(dir_.path()); }
    // Under another directory than the system's temporary one (none: under that).
    explicit ScratchDir(const std::string& parent) {
        if (parent.empty()) {
            path_ = dir_.path();
        } else {
            std::string pattern = parent + "/morvex-bench-XXXXXX";
            if (::mkdtemp(pattern.data())) path_ = pattern;
            owned_ = !path_.empty();
        }
        givePlayer(path());
    }
    ~ScratchDir() {
        std::error_code ec;
        if (owned_) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_.empty() ? dir_.path() : path_; }
    std::string file(const std::string& name) const { return path() + "/" + name; }
    std::string dir(const std::string& name) const {
        const std::string d = file(name);
        ::mkdir(d.c_str(), 0755);
        givePlayer(d);
        return d;
    }

  private:
    static void givePlayer(const std::string& path) {
        if (const std::optional<uid_t> uid = playerUid())
            if (!path.empty() && ::chown(path.c_str(), *uid, *uid) != 0) std::perror(path.c_str());
    }
    testing::TempDir dir_;
    std::string path_;
    bool owned_ = false;
};

// A desktop session has a session bus, which SDL connects to as it starts; without one, the D-Bus
// library tries to launch one at every start. The games of a run share this one, run as the
// player.
class SessionBus {
  public:
    SessionBus()
        : daemon_({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket()},
                  scratch_.path(), {}, scratch_.file("bus.out"), scratch_.file("bus.err")) {
        for (int waited = 0; waited < 5000; waited += 10) {
            struct stat st {};
            if (::stat(socket().c_str(), &st) == 0) {
                address_ = "unix:path=" + socket();
                return;
            }
            sleepMs(10);
        }
    }
    // Empty when the daemon did not start.
    const std::string& address() const { return address_; }

  private:
    std::string socket() const { return scratch_.file("bus"); }
    ScratchDir scratch_;
    Process daemon_;
    std::string address_;
};

// The lines of the game's benchmark log.
struct LogLine {
    enum Kind { Key, Present } kind;
    int64_t us;
    int a, b, c, d;  // key: scancode; present: x1 y1 x2 y2
};

std::vector<LogLine> readLog(const std::string& path) {
    std::vector<LogLine> lines;
    std::istringstream in(readFile(path));
    std::string word;
    while (in >> word) {
        LogLine line{LogLine::Key, 0, 0, 0, 0, 0};
        if (word == "key") {
            in >> line.us >> line.a;
        } else if (word == "present") {
            line.kind = LogLine::Present;
            in >> line.us >> line.a >> line.b >> line.c >> line.d;
        } else {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

std::map<std::string, std::string> gameEnvironment(const XServer& server, const std::string& home) {
    return {{"DISPLAY", server.display()}, {"HOME", home},
            {"XDG_CACHE_HOME", ""},        {"XCOMPOSECACHE", ""},
            {"SDL_AUDIODRIVER", "dummy"},  {"WAYLAND_DISPLAY", ""},
            {"SDL_VIDEODRIVER", ""}};
}

// Waits for a window of the process to be mapped; the first new one on the screen.
bool waitForWindow(XWatcher& x, const std::vector<XWatcher::Window>& before,
                   XWatcher::Window& found, int timeoutMs = 10000) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        for (const XWatcher::Window& w : x.windows()) {
            const bool old = std::any_of(before.begin(), before.end(),
                                         [&](const XWatcher::Window& b) { return b.id == w.id; });
            if (!old) {
                found = w;
                return true;
            }
        }
        sleepMs(5);
    }
    return false;
}

// Waits for the process's window as waitForWindow does and puts the pointer on its middle:
// without a window manager the keyboard goes to the window under the pointer.
bool waitForWindowUnderPointer(XWatcher& x, const std::vector<XWatcher::Window>& before,
                               XWatcher::Window& found) {
    if (!waitForWindow(x, before, found)) return false;
    x.pointTo(found.x + found.width / 2, found.y + found.height / 2);
    return true;
}

// Process start to the first change of the screen that is not black.
double firstPaintMs(XWatcher& x, const Process& process, int timeoutMs = 10000) {
    const int64_t until = monotonicUs() + timeoutMs * 1000LL;
    while (monotonicUs() < until) {
        const std::vector<Damage> seen = x.damages(100000);
        for (const Damage& d : seen)
            if (x.anyLit(d)) return (d.seenUs - process.startedUs()) / 1000.0;
    }
    return NAN;
}

// ---- Start-up

// Four programs in turn: the game with a home it has started in before (its caches built), the
// benchmark build of it, the peer, and the game's first start, in a home of its own each time.
void measureStartUp(const Options& options, Figures& figures) {
    std::printf("start-up: %d runs of each, after one to warm up\n", options.runs);
    constexpr int kPrograms = 4;
    XServer server;
    XWatcher x(server.display());
    if (!x.ready()) {
        std::fprintf(stderr, "no X server for the start-up runs\n");
        return;
    }
    ScratchDir scratch;
    const std::string gameDir = scratch.dir("game"), peerHome = scratch.dir("home");
    std::vector<double> game, logged, loggedPaint, peer, first;
    for (int run = 0; run <= options.runs; ++run) {
        // Each run starts the four in another order, so that none always follows the same one.
        for (int turn = 0; turn < kPrograms; ++turn) {
            const int which = (run + turn) % kPrograms;
            x.forgetDamages();
            const std::string home = which == 2   ? peerHome
                                     : which == 3 ? scratch.dir("first" + std::to_string(run))
                                                  : gameDir;
            const std::map<std::string, std::string> env = gameEnvironment(server, home);
            const std::vector<std::string> argv = {which == 2   ? options.peer
                                                   : which == 1 ? options.loggedGame
                                                                : options.game};
            Process p(argv, home, env, scratch.file("out"), scratch.file("err"));
            const double paint = firstPaintMs(x, p);
            sleepMs(200);
            p.stop();
            sleepMs(300);
            if (run == 0) continue;
            if (which == 0) game.push_back(paint);
            if (which == 2) peer.push_back(paint);
            if (which == 3) first.push_back(paint);
            if (which == 1) {
                loggedPaint.push_back(paint);
                for (const LogLine& line : readLog(scratch.file("err")))
                    if (line.kind == LogLine::Present) {
                        logged.push_back((line.us - p.startedUs()) / 1000.0);
                        break;
                    }
            }
        }
    }
    putSpread(figures, "startup.game.ms", game);
    putSpread(figures, "startup.first.ms", first);
    putSpread(figures, "startup.logged.present.ms", logged);
    putSpread(figures, "startup.logged.paint.ms", loggedPaint);
    putSpread(figures, "startup.peer.ms", peer);
}

// ---- CPU and memory

double cpuPercentOver(const Process& p, int seconds) {
    const double before = p.cpuSeconds();
    const int64_t t0 = monotonicUs();
    sleepMs(seconds * 1000);
    const double after = p.cpuSeconds();
    return 100.0 * (after - before) / ((monotonicUs() - t0) / 1e6);
}

void tapKeys(XWatcher& x, const std::vector<const char*>& keys, int gapMs) {
    for (const char* key : keys) {
        x.tap(key);
        sleepMs(gapMs);
    }
}

// Clicks through the peer's menus (places within its 640x480 window) into a Classic game.
void startPeerGame(XWatcher& x, const XWatcher::Window& w) {
    x.click(w.x + 160, w.y + 267);  // New Game
    sleepMs(700);
    x.click(w.x + 160, w.y + 327);  // Game: Demo, one click on to Classic
    sleepMs(300);
    x.click(w.x + 160, w.y + 225);  // Start Game
}

// Runs xdotool on the display; true when it succeeds.
bool xdotool(const XServer& server, const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + server.display() + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// How long the game's frames are recorded for the least X program that shows them.
constexpr int64_t kFloorRecordingUs = 4000000;

// What the least X program that shows the script's frames costs, on the server the game used
// (x_floor.h); the game has gone.
double xFloorPercent(const Options& options, const XServer& server, const ScratchDir& scratch,
                     const std::string& gameDir, const FloorScript& script) {
    if (script.frames.empty()) return NAN;
    const std::string path = scratch.file("floor-" + script.screen);
    writeScript(path, script);
    Process floor({options.self, "--x-floor", path}, gameDir, {{"DISPLAY", server.display()}},
                  scratch.file("out"), scratch.file("err"));
    sleepMs(1000);
    return cpuPercentOver(floor, 10);
}

// The options screen on a screen of 2560x2048, the game started in full screen (without a window
// manager it covers the screen itself): its CPU and its peak memory there, and the floor with the
// X work in it for its frames.
void measureLargeWindow(const Options& options, const std::string& gameDir,
                        const ScratchDir& scratch, std::vector<double>& cpu,
                        std::vector<double>& kb, std::vector<double>& pixels,
                        std::vector<double>& floor) {
    XServer server("2560x2048x24");
    XWatcher x(server.display());
    if (!x.ready()) return;
    const auto before = x.windows();
    Process game({options.game, "--fullscreen"}, gameDir, gameEnvironment(server, gameDir),
                 scratch.file("out"), scratch.file("err"));
    XWatcher::Window w;
    if (!waitForWindow(x, before, w)) return;
    sleepMs(1000);
    for (const XWatcher::Window& now : x.windows())
        if (now.id == w.id) w = now;
    x.pointTo(w.x + w.width / 2, w.y + w.height / 2);
    cpu.push_back(cpuPercentOver(game, 10));
    kb.push_back(static_cast<double>(game.peakResidentKb()));
    pixels.push_back(static_cast<double>(w.width) * w.height);
    const FloorScript script = recordFrames(x, w, "options", kFloorRecordingUs);
    game.stop();
    floor.push_back(xFloorPercent(options, server, scratch, gameDir, script));
}

// The options screen of a minimised window, under a window manager that minimises it (openbox):
// counted only when the window manager has taken the window off the screen.
void measureMinimised(const Options& options, const std::string& gameDir, const ScratchDir& scratch,
                      std::vector<double>& cpu, std::vector<double>& proven) {
    XServer server;
    Process manager({"openbox", "--sm-disable"}, scratch.path(),
                    {{"DISPLAY", server.display()}, {"HOME", scratch.path()}},
                    scratch.file("wm.out"), scratch.file("wm.err"));
    sleepMs(1000);
    Process game({options.game}, gameDir, gameEnvironment(server, gameDir), scratch.file("out"),
                 scratch.file("err"));
    if (!xdotool(server, "search --sync --name '^Morvex$'")) return;
    sleepMs(1000);
    const bool minimised =
        xdotool(server, "search --sync --name '^Morvex$' windowminimize --sync") &&
        !xdotool(server, "search --onlyvisible --name '^Morvex$'");
    sleepMs(1000);
    cpu.push_back(cpuPercentOver(game, 10));
    proven.push_back(minimised ? 1 : 0);
}

void measureCpu(const Options& options, Figures& figures) {
    std::printf("processor time and memory: %d rounds of 10 s per figure\n", options.rounds);
    XServer server;
    XWatcher x(server.display());
    if (!x.ready()) {
        std::fprintf(stderr, "no X server for the CPU runs\n");
        return;
    }
    ScratchDir scratch;
    const std::string gameDir = scratch.dir("game"), peerHome = scratch.dir("home"),
                      effectsDir = scratch.dir("effects");
    std::vector<double> options10, fall, effects, menu, play, gameKb, effectsKb, peerKb,
        peerPlaying, optionsKb, hazards, large, largeKb, largePixels, minimised, minimisedProven,
        floorOptions, floorHazards, xFloorOptions, xFloorHazards, xFloorLarge, optionsFps;
    // The game started in its directory and, once its window shows, the pointer on the window
    // for a second; then measured. Nothing when no window comes.
    const auto withGame =
        [&](const std::function<void(Process&, const XWatcher::Window&)>& measure) {
            const auto before = x.windows();
            Process game({options.game}, gameDir, gameEnvironment(server, gameDir),
                         scratch.file("out"), scratch.file("err"));
            XWatcher::Window w;
            if (!waitForWindowUnderPointer(x, before, w)) return;
            sleepMs(1000);
            measure(game, w);
        };
    for (int round = 0; round < options.rounds; ++round) {
        FloorScript optionsFrames, hazardsFrames;
        withGame([&](Process& game, const XWatcher::Window& w) {
            options10.push_back(cpuPercentOver(game, 10));
            optionsKb.push_back(static_cast<double>(game.peakResidentKb()));
            optionsFrames = recordFrames(x, w, "options", kFloorRecordingUs);
            x.tap("Return");
            sleepMs(1000);
            fall.push_back(cpuPercentOver(game, 10));
            gameKb.push_back(static_cast<double>(game.peakResidentKb()));
        });
        // Both hazards on: the pointer down six rows to the amoeba, Space (Easy), one row on to
        // the appearing blocks, Space (Some); a game, and its first piece left to fall.
        withGame([&](Process& game, const XWatcher::Window& w) {
            tapKeys(x,
                    {"Down", "Down", "Down", "Down", "Down", "Down", "space", "Down", "space",
                     "Return"},
                    100);
            sleepMs(1000);
            hazards.push_back(cpuPercentOver(game, 10));
            hazardsFrames = recordFrames(x, w, "hazards", kFloorRecordingUs);
        });
        // The least X program that shows what the game showed there, once the game has gone.
        xFloorOptions.push_back(xFloorPercent(options, server, scratch, gameDir, optionsFrames));
        optionsFps.push_back(static_cast<double>(optionsFrames.frames.size()) * 1e6 /
                             static_cast<double>(kFloorRecordingUs));
        xFloorHazards.push_back(xFloorPercent(options, server, scratch, gameDir, hazardsFrames));
        // The wakings alone, at the moments of the options screen's and the hazards' waits.
        for (const auto& [screen, cpu] :
             {std::pair{"options", &floorOptions}, std::pair{"hazards", &floorHazards}}) {
            Process waker({options.self, "--waker", screen}, gameDir, {}, scratch.file("out"),
                          scratch.file("err"));
            sleepMs(1000);
            cpu->push_back(cpuPercentOver(waker, 10));
        }
        measureLargeWindow(options, gameDir, scratch, large, largeKb, largePixels, xFloorLarge);
        measureMinimised(options, gameDir, scratch, minimised, minimisedProven);
        {
            const auto before = x.windows();
            Process driver({options.effects, "cpu", "13"}, effectsDir,
                           gameEnvironment(server, effectsDir), scratch.file("out"),
                           scratch.file("err"));
            XWatcher::Window w;
            if (waitForWindow(x, before, w)) {
                sleepMs(1500);
                effects.push_back(cpuPercentOver(driver, 10));
                effectsKb.push_back(static_cast<double>(driver.peakResidentKb()));
                driver.waitForExit(5000);
            }
        }
        {
            const auto before = x.windows();
            std::map<std::string, std::string> env = gameEnvironment(server, peerHome);
            Process peer({options.peer}, peerHome, env, scratch.file("out"), scratch.file("err"));
            XWatcher::Window w;
            if (waitForWindow(x, before, w)) {
                // Over the menu's frame, on no entry.
                x.pointTo(w.x + 100, w.y + 140);
                sleepMs(1000);
                menu.push_back(cpuPercentOver(peer, 10));
                const std::vector<uint32_t> menuPicture = x.pixels(w.x, w.y, w.width, w.height);
                // Without a window manager the peer takes no key from XTEST, but it takes
                // clicks: New Game; the game type from Demo to Classic; Start Game.
                startPeerGame(x, w);
                sleepMs(1000);
                const std::vector<uint32_t> playPicture = x.pixels(w.x, w.y, w.width, w.height);
                play.push_back(cpuPercentOver(peer, 10));
                peerKb.push_back(static_cast<double>(peer.peakResidentKb()));
                const std::vector<uint32_t> later = x.pixels(w.x, w.y, w.width, w.height);
                // In play the whole window is the game's, and its piece has moved since.
                const bool playing = differentShare(menuPicture, playPicture) > 0.5 &&
                                     differentShare(playPicture, later) > 0;
                peerPlaying.push_back(playing ? 1 : 0);
                if (round == 0 && !options.pictures.empty()) {
                    writeRgbPng(options.pictures + "/peer-menu.png", menuPicture, w.width,
                                w.height);
                    writeRgbPng(options.pictures + "/peer-play.png", later, w.width, w.height);
                }
            }
        }
    }
    const auto inMb = [](std::vector<double> kb) {
        for (double& v : kb) v *= kKbToMb;
        return kb;
    };
    putSpread(figures, "cpu.game.options.pct", options10);
    putSpread(figures, "cpu.game.fall.pct", fall);
    putSpread(figures, "cpu.game.effects.pct", effects);
    putSpread(figures, "cpu.peer.menu.pct", menu);
    putSpread(figures, "cpu.peer.play.pct", play);
    putSpread(figures, "memory.game.mb", inMb(gameKb));
    putSpread(figures, "memory.effects.mb", inMb(effectsKb));
    putSpread(figures, "memory.peer.mb", inMb(peerKb));
    putSpread(figures, "cpu.game.hazards.pct", hazards);
    putSpread(figures, "cpu.game.large.pct", large);
    putSpread(figures, "cpu.game.minimised.pct", minimised);
    putSpread(figures, "cpu.floor.options.pct", floorOptions);
    putSpread(figures, "cpu.floor.hazards.pct", floorHazards);
    putSpread(figures, "cpu.xfloor.options.pct", xFloorOptions);
    putSpread(figures, "cpu.xfloor.hazards.pct", xFloorHazards);
    putSpread(figures, "cpu.xfloor.large.pct", xFloorLarge);
    putSpread(figures, "cpu.xfloor.options.fps", optionsFps);
    figures["cpu.game.minimised.proven"] =
        static_cast<double>(std::count(minimisedProven.begin(), minimisedProven.end(), 1.0));
    // What a window pixel costs: the peaks of the options screen at the two sizes, apart, over
    // the pixels the large window has more.
    putSpread(figures, "memory.game.options.mb", inMb(optionsKb));
    putSpread(figures, "memory.game.large.mb", inMb(largeKb));
    constexpr double kDefaultPixels = 1280.0 * 960.0;
    const double largePixelCount = median(largePixels);
    figures["memory.large.pixels"] = largePixelCount;
    if (largePixelCount > kDefaultPixels)
        figures["memory.bytes.per.pixel"] =
            (median(largeKb) - median(optionsKb)) * 1024.0 / (largePixelCount - kDefaultPixels);
    figures["cpu.rounds"] = options.rounds;
    // The rounds in which the pictures showed the peer's game under way.
    figures["cpu.peer.play.proven"] =
        static_cast<double>(std::count(peerPlaying.begin(), peerPlaying.end(), 1.0));
}

// ---- Key-to-screen latency

struct LatencyFigures {
    std::vector<double> eventToPresentMs, sendToPresentMs;
    int unmatched = 0;
};

// For each press (in order of the log's key lines), the first present after it that covers the
// rectangle where the press shows.
LatencyFigures matchPresses(const std::vector<LogLine>& log, const std::vector<int64_t>& sent,
                            size_t firstKey, int x1, int y1, int x2, int y2) {
    LatencyFigures figures;
    std::vector<size_t> keys;
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].kind == LogLine::Key) keys.push_back(i);
    for (size_t n = 0; n < sent.size(); ++n) {
        if (firstKey + n >= keys.size()) {
            ++figures.unmatched;
            continue;
        }
        const LogLine& key = log[keys[firstKey + n]];
        bool found = false;
        for (size_t i = keys[firstKey + n] + 1; i < log.size() && !found; ++i) {
            const LogLine& p = log[i];
            if (p.kind != LogLine::Present) continue;
            if (p.a > x2 || p.c < x1 || p.b > y2 || p.d < y1) continue;
            figures.eventToPresentMs.push_back((p.us - key.us) / 1000.0);
            figures.sendToPresentMs.push_back((p.us - sent[n]) / 1000.0);
            found = true;
        }
        if (!found) ++figures.unmatched;
    }
    return figures;
}

void measureLatency(const Options& options, Figures& figures) {
    std::printf("key-to-screen latency: %d presses on the options screen, %d in play\n",
                kLatencyPresses, kLatencyPresses);
    XServer server;
    XWatcher x(server.display());
    if (!x.ready()) return;
    ScratchDir scratch;
    const auto before = x.windows();
    const std::string gameDir = scratch.dir("game");
    Process game({options.loggedGame}, gameDir, gameEnvironment(server, gameDir),
                 scratch.file("out"), scratch.file("log"));
    XWatcher::Window w;
    if (!waitForWindowUnderPointer(x, before, w)) return;
    sleepMs(1000);
    // Presses at irregular gaps, so that they fall on every phase of the frames.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> gapMs(60, 110);
    std::vector<int64_t> optionPresses, playPresses;
    for (int i = 0; i < kLatencyPresses; ++i) {
        optionPresses.push_back(x.tap("space"));
        sleepMs(gapMs(random));
    }
    // Back to "Yes" on an even count; then a game, where the piece goes left and right.
    x.tap("Return");
    sleepMs(1000);
    for (int i = 0; i < kLatencyPresses; ++i) {
        playPresses.push_back(x.tap(i % 2 ? "Right" : "Left"));
        sleepMs(gapMs(random));
    }
    sleepMs(200);
    game.stop();
    const std::vector<LogLine> log = readLog(scratch.file("log"));
    // Row 1's two value boxes; the well.
    const LatencyFigures onOptions = matchPresses(log, optionPresses, 0, 247, 89, 374, 107);
    const LatencyFigures inPlay =
        matchPresses(log, playPresses, kLatencyPresses + 1, 230, 0, 409, 349);
    figures["latency.options.median.ms"] = median(onOptions.eventToPresentMs);
    figures["latency.options.p99.ms"] = percentile(onOptions.eventToPresentMs, 99);
    figures["latency.options.sent.median.ms"] = median(onOptions.sendToPresentMs);
    figures["latency.options.presses"] = static_cast<double>(onOptions.eventToPresentMs.size());
    figures["latency.play.median.ms"] = median(inPlay.eventToPresentMs);
    figures["latency.play.p99.ms"] = percentile(inPlay.eventToPresentMs, 99);
    figures["latency.play.max.ms"] = percentile(inPlay.eventToPresentMs, 100);
    figures["latency.play.sent.median.ms"] = median(inPlay.sendToPresentMs);
    figures["latency.play.presses"] = static_cast<double>(inPlay.eventToPresentMs.size());
    figures["latency.unmatched"] = onOptions.unmatched + inPlay.unmatched;
    // The gaps between presents while the options screen animates, on average: presents on the
    // refresh grid come at the frames' starts, one or two frames apart.
    std::vector<double> gaps;
    int64_t last = 0;
    for (const LogLine& line : log) {
        if (line.kind != LogLine::Present) continue;
        if (last && line.us < optionPresses.back()) gaps.push_back((line.us - last) / 1000.0);
        last = line.us;
    }
    double sum = 0;
    for (double gap : gaps) sum += gap;
    figures["latency.present.gap.ms"] = gaps.empty() ? 0 : sum / static_cast<double>(gaps.size());
}

// ---- Fall timing

struct FallRun {
    std::unique_ptr<XServer> server;
    std::unique_ptr<XWatcher> x;
    std::unique_ptr<Process> game;
};

void analyseFalls(const std::vector<LogLine>& log, double nominalMs, const std::string& prefix,
                  Figures& figures) {
    // Presents that hold nothing but the well are the fall steps of an untouched piece; a gap
    // that spans a landing and the next piece's start is left out.
    std::vector<int64_t> falls;
    for (const LogLine& line : log)
        if (line.kind == LogLine::Present && line.a >= 230 && line.c <= 409)
            falls.push_back(line.us);
    std::vector<double> periods, times;
    for (size_t i = 1; i < falls.size(); ++i) {
        const double ms = (falls[i] - falls[i - 1]) / 1000.0;
        if (std::fabs(ms - nominalMs) < nominalMs * 0.25) {
            periods.push_back(ms);
            times.push_back((falls[i] - falls.front()) / 1e6);
        }
    }
    if (periods.empty()) return;
    double sum = 0, worst = 0;
    for (double p : periods) {
        sum += p;
        worst = std::max(worst, std::fabs(p - nominalMs));
    }
    const double mean = sum / static_cast<double>(periods.size());
    // Drift: how the typical period of the last third of the run differs from that of the first
    // third, as the change it makes over a minute; medians, so that one late step (the system
    // waking the game late) does not pass for a drift.
    const size_t third = periods.size() / 3;
    double slopeMsPerS = 0;
    if (third >= 3) {
        const std::vector<double> early(periods.begin(), periods.begin() + third);
        const std::vector<double> late(periods.end() - third, periods.end());
        const double apartS = median(std::vector<double>(times.end() - third, times.end())) -
                              median(std::vector<double>(times.begin(), times.begin() + third));
        if (apartS > 0) slopeMsPerS = (median(late) - median(early)) / apartS;
    }
    figures[prefix + ".period.ms"] = mean;
    figures[prefix + ".nominal.ms"] = nominalMs;
    figures[prefix + ".error.pct"] = 100.0 * (mean - nominalMs) / nominalMs;
    figures[prefix + ".worst.ms"] = worst;
    figures[prefix + ".drift.pct.per.min"] = 100.0 * slopeMsPerS * 60.0 / nominalMs;
    figures[prefix + ".rows"] = static_cast<double>(periods.size());
    figures[prefix + ".span.s"] = times.back();
}

void measureFallTiming(const Options& options, Figures& figures) {
    std::printf("fall timing: a minute at level 0 and at level 9 side by side\n");
    ScratchDir scratch;
    FallRun runs[2];
    for (int level : {0, 1}) {
        FallRun& run = runs[level];
        run.server = std::make_unique<XServer>();
        run.x = std::make_unique<XWatcher>(run.server->display());
        if (!run.x->ready()) return;
        const auto before = run.x->windows();
        const std::string name = level ? "nine" : "zero";
        const std::string dir = scratch.dir(name);
        run.game = std::make_unique<Process>(
            std::vector<std::string>{options.loggedGame}, dir, gameEnvironment(*run.server, dir),
            scratch.file(name + ".out"), scratch.file(name + ".log"));
        XWatcher::Window w;
        if (!waitForWindowUnderPointer(*run.x, before, w)) return;
    }
    sleepMs(1000);
    // Level 9: the pointer to "Starting level:", nine presses of Space.
    tapKeys(*runs[1].x, {"Down", "Down"}, 100);
    for (int i = 0; i < 9; ++i) tapKeys(*runs[1].x, {"space"}, 60);
    sleepMs(100);
    runs[0].x->tap("Return");
    runs[1].x->tap("Return");
    sleepMs(61000);
    for (FallRun& run : runs) run.game->stop();
    analyseFalls(readLog(scratch.file("zero.log")), 10000 * kTickMs, "fall.level0", figures);
    analyseFalls(readLog(scratch.file("nine.log")), 2350 * kTickMs, "fall.level9", figures);
}

// ---- Tone timing

// How far the steps of one effect landed from their stamps plus the stream's one offset, in
// samples, and how far each step's length differs from the stamped one.
struct StepErrors {
    std::vector<double> offSamples, lengthSamples;
};

double worstOf(const std::vector<double>& v) {
    double w = 0;
    for (double e : v) w = std::max(w, std::fabs(e));
    return w;
}

// One run of the effects program with the disk driver; its figures go into `figures`.
void measureToneTimingOnce(const Options& options, Figures& figures) {
    XServer server;
    ScratchDir scratch;
    const std::string runDir = scratch.dir("run");
    std::map<std::string, std::string> env = gameEnvironment(server, runDir);
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = scratch.file("heard.raw");
    Process driver({options.effects, "tones"}, runDir, env, scratch.file("tones"),
                   scratch.file("err"));
    if (!driver.waitForExit(30000)) return;

    std::vector<ToneChange> changes;
    {
        std::istringstream in(readFile(scratch.file("tones")));
        std::string word;
        long long us;
        int hz;
        while (in >> word >> us >> hz) changes.push_back({us, hz});
    }
    const std::string raw = readFile(scratch.file("heard.raw"));
    std::vector<int16_t> heard(raw.size() / 2);
    std::copy_n(raw.data(), heard.size() * 2, reinterpret_cast<char*>(heard.data()));
    std::vector<ToneStep> steps = stepsOf(changes);
    figures["tone.steps.unplaced"] = placeSteps(steps, heard);

    // The one offset of the whole stream: where the device started and the fixed latency.
    std::vector<double> shifts;
    for (const ToneStep& step : steps)
        if (step.audible && step.heardSample >= 0)
            shifts.push_back(static_cast<double>(step.heardSample - step.idealSample));
    const double offset = std::round(median(shifts));

    // The Regular effect's pitches lie 20 Hz apart from 520 to 700 Hz; the fanfare begins with
    // 100 Hz and runs to the next stop. A stop belongs to the effect it ends.
    StepErrors regular, fanfare;
    bool inFanfare = false;
    const ToneStep* previous = nullptr;
    bool previousInFanfare = false;
    for (const ToneStep& step : steps) {
        if (step.hz == 100) inFanfare = true;
        const bool regularPitch = step.hz >= 520 && step.hz <= 700 && step.hz % 20 == 0;
        const bool counted = step.audible && step.heardSample >= 0 &&
                             (inFanfare || regularPitch || (step.hz == 0 && previous));
        const bool fanfareStep = inFanfare || (step.hz == 0 && previousInFanfare);
        if (counted) {
            StepErrors& errors = fanfareStep ? fanfare : regular;
            const double shift = static_cast<double>(step.heardSample - step.idealSample);
            errors.offSamples.push_back(shift - offset);
            if (previous && previous->hz != 0)
                errors.lengthSamples.push_back(
                    shift - static_cast<double>(previous->heardSample - previous->idealSample));
        }
        if (counted) {
            previous = &step;
            previousInFanfare = fanfareStep;
        }
        if (step.hz == 0) {
            inFanfare = false;
            previous = nullptr;
        }
    }
    for (const auto& [name, errors] :
         {std::pair<const char*, const StepErrors&>{"regular", regular},
          std::pair<const char*, const StepErrors&>{"fanfare", fanfare}}) {
        const std::string t = std::string("tone.") + name;
        figures[t + ".steps"] = static_cast<double>(errors.offSamples.size());
        figures[t + ".worst.samples"] = worstOf(errors.offSamples);
        figures[t + ".length.worst.samples"] = worstOf(errors.lengthSamples);
    }
    // How far the output lags the program clock: the device's start and the fixed latency.
    figures["tone.offset.ms"] = offset * 1000.0 / kToneSampleRate;
}

void measureToneTiming(const Options& options, Figures& figures) {
    constexpr int kRuns = 3;
    std::printf(
        "tone timing: %d times a Regular clear and the fanfare through SDL's disk audio "
        "driver\n",
        kRuns);
    std::map<std::string, std::vector<double>> runs;
    for (int run = 0; run < kRuns; ++run) {
        Figures once;
        measureToneTimingOnce(options, once);
        for (const auto& [key, value] : once) runs[key].push_back(value);
    }
    for (const auto& [key, values] : runs) putSpread(figures, key, values);
}

// ---- Headless speed

void measureHeadless(const Options& options, Figures& figures) {
    std::printf("headless speed: morvex-sim playing a scripted game\n");
    ScratchDir scratch;
    // About fourteen minutes of program time: pieces turned, moved and dropped, rows cleared,
    // games lost, the banner and the high-score screen passed, new games begun.
    std::ostringstream script;
    script << "wait 500\nkey Enter\nwait 300\n";
    for (int i = 0; i < 700; ++i) {
        const int shift = i % 7 - 3;
        for (int r = 0; r < i % 4; ++r) script << "key Enter\nwait 30\n";
        for (int s = 0; s < std::abs(shift); ++s)
            script << "key " << (shift < 0 ? "Left" : "Right") << "\nwait 40\n";
        script << "wait 900\nkey Down\nwait 200\n";
    }
    script << "state " << scratch.file("state.json") << "\n";
    std::ofstream(scratch.file("game.sim")) << script.str();
    // The game saves its high scores as it must, each save synced to the disk; on a memory file
    // system that costs nothing, so that the figure is the program's own speed. The same runs
    // with the files on the disk show what the syncs add.
    struct stat shm {};
    const bool haveShm = ::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode);
    const ScratchDir inMemory(haveShm ? "/dev/shm" : "");
    for (const bool onDisk : {false, true}) {
        if (!onDisk && !haveShm) continue;
        std::vector<double> speed, program, wall;
        for (int run = 0; run < 5; ++run) {
            const std::string name = "dir" + std::to_string(run);
            const std::string dir = onDisk ? scratch.dir(name) : inMemory.dir(name);
            Process sim({options.sim, "--dir", dir, "--seed", "7", scratch.file("game.sim")},
                        scratch.path(), {}, scratch.file("out"), scratch.file("err"));
            if (!sim.waitForExit(120000)) return;
            const double wallS = (monotonicUs() - sim.startedUs()) / 1e6;
            const std::string state = readFile(scratch.file("state.json"));
            const size_t at = state.find("\"clockMs\":");
            if (at == std::string::npos) return;
            const double programS = std::atof(state.c_str() + at + 10) / 1000.0;
            speed.push_back(programS / wallS);
            program.push_back(programS);
            wall.push_back(wallS);
        }
        const std::string prefix = onDisk ? "headless.disk" : "headless";
        putSpread(figures, prefix + ".speed.x", speed);
        figures[prefix + ".program.s"] = median(program);
        putSpread(figures, prefix + ".wall.s", wall);
    }
}

// ---- The report

void writeReport(const Options& options, const Figures& figures, const Figures& before) {
    Report report(figures, before);
    report.writeHeading(options.command, options.peerLabel, options.runs, options.rounds);
    report.writePeerTable();
    report.writeGoalTable();
    report.writeMoreFigures();
    report.writeBeforeAndAfter();
    std::string text = report.text();
    if (!options.notes.empty()) text += "\n" + readFile(options.notes);
    std::ofstream(options.report) << text;
}

// ---- The command line and the run

// False when a program or the report is not named; flags it does not know are passed over.
bool parseOptions(int argc, char** argv, Options& options) {
    const std::map<std::string, std::string Options::*> texts = {
        {"--game", &Options::game},         {"--logged-game", &Options::loggedGame},
        {"--effects", &Options::effects},   {"--sim", &Options::sim},
        {"--peer", &Options::peer},         {"--report", &Options::report},
        {"--notes", &Options::notes},       {"--only", &Options::only},
        {"--pictures", &Options::pictures}, {"--peer-label", &Options::peerLabel},
        {"--from", &Options::from},         {"--save", &Options::save},
        {"--before", &Options::before},     {"--command", &Options::command}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (const auto text = texts.find(flag); text != texts.end())
            options.*(text->second) = value;
        else if (flag == "--runs")
            options.runs = std::atoi(value.c_str());
        else if (flag == "--rounds")
            options.rounds = std::atoi(value.c_str());
    }
    return !options.game.empty() && !options.loggedGame.empty() && !options.effects.empty() &&
           !options.sim.empty() && !options.peer.empty() && !options.report.empty();
}

// The programs run in directories of their own.
void resolvePrograms(Options& options) {
    for (std::string* path :
         {&options.game, &options.loggedGame, &options.effects, &options.sim, &options.peer}) {
        char* full = ::realpath(path->c_str(), nullptr);
        if (full) *path = full;
        std::free(full);
    }
}

// Every part of the benchmark, or the one --only names, and when and under what load they ran.
Figures measure(const Options& options) {
    const std::vector<std::pair<std::string, void (*)(const Options&, Figures&)>> parts = {
        {"startup", measureStartUp}, {"cpu", measureCpu},          {"latency", measureLatency},
        {"fall", measureFallTiming}, {"tones", measureToneTiming}, {"headless", measureHeadless}};
    Figures figures;
    const SessionBus bus;
    if (!bus.address().empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    else
        std::fprintf(stderr, "no session bus: the games run without one\n");
    for (const auto& [name, measurePart] : parts)
        if (options.only.empty() || options.only == name) measurePart(options, figures);
    figures["run.epoch.s"] = static_cast<double>(std::time(nullptr));
    figures["run.load.1min"] = std::atof(firstLineOf("cut -d' ' -f1 /proc/loadavg").c_str());
    return figures;
}

void saveFigures(const Figures& figures, const std::string& path) {
    std::ofstream save(path);
    save.precision(12);
    for (const auto& [key, value] : figures) save << key << " " << value << "\n";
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
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: see the top of bench/morvex_bench.cpp\n");
        return 2;
    }
    resolvePrograms(options);
    options.self = std::filesystem::canonical("/proc/self/exe").string();
    // --from with --only measures that part again over the saved figures.
    Figures figures = options.from.empty() ? Figures{} : readFigures(options.from);
    if (options.from.empty() || !options.only.empty())
        for (const auto& [key, value] : measure(options)) figures[key] = value;
    for (const auto& [key, value] : figures) std::printf("%-36s %.4f\n", key.c_str(), value);
    if (!options.save.empty()) saveFigures(figures, options.save);
    writeReport(options, figures, options.before.empty() ? Figures{} : readFigures(options.before));
    return 0;
}
