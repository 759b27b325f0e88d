// SPDX-License-Identifier: GPL-2.0-or-later
// The peer under the same conditions as the game: its menu, then a game of its own under way,
// with the pictures that show it was.
#include "bench_picture.h"
#include "cpu_run.h"

namespace morvex::bench {

namespace {

// Clicks through the peer's menus (places within its 640x480 window) into a Classic game: on a
// bare X server, with no window manager, it takes no key typed through XTEST, but it takes clicks.
void startPeerGame(XClient& x, const ScreenWindow& w) {
    x.click(w.x + 160, w.y + 267);  // New Game
    sleepMs(700);
    x.click(w.x + 160, w.y + 327);  // Game: Demo, one click on to Classic
    sleepMs(300);
    x.click(w.x + 160, w.y + 225);  // Start Game
}

std::vector<uint32_t> pictureOf(XClient& x, const ScreenWindow& w) {
    return x.pixels(w.x, w.y, w.width, w.height);
}

}  // namespace

void measurePeer(CpuRun& run, bool keepPictures) {
    const auto before = run.x.windows();
    Process peer({run.options.peer}, run.peerHome, gameEnvironment(run.server, run.peerHome),
                 run.scratch.file("out"), run.scratch.file("err"));
    ScreenWindow w;
    if (!waitForWindow(run.x, before, w)) return;
    // Over the menu's frame, on no entry.
    run.x.pointTo(w.x + 100, w.y + 140);
    sleepMs(1000);
    run.add("cpu.peer.menu.pct", cpuPercentOver(peer, 10));
    const std::vector<uint32_t> menu = pictureOf(run.x, w);
    startPeerGame(run.x, w);
    sleepMs(1000);
    const std::vector<uint32_t> play = pictureOf(run.x, w);
    run.add("cpu.peer.play.pct", cpuPercentOver(peer, 10));
    run.add("memory.peer.mb", peer.peakResidentKb() * kKbToMb);
    const std::vector<uint32_t> later = pictureOf(run.x, w);
    // In play the whole window is the game's, and its piece has moved since.
    const bool playing = differentShare(menu, play) > 0.5 && differentShare(play, later) > 0;
    run.add("cpu.peer.play.proven", playing ? 1 : 0);
    if (keepPictures && !run.options.pictures.empty()) {
        writeRgbPng(run.options.pictures + "/peer-menu.png", menu, w.width, w.height);
        writeRgbPng(run.options.pictures + "/peer-play.png", later, w.width, w.height);
    }
}

}  // namespace morvex::bench
