// SPDX-License-Identifier: GPL-2.0-or-later
// Each burst begins on the options screen with a key that opens one of the other screens in turn
// (the table, the key bindings, a game, a game played to its end), so that every screen gets its
// share of random keys; then the way back: Esc in a game, Enter for a name, any key elsewhere,
// and keys bound to nothing for the key bindings.
#include "key_storm.h"

#include <filesystem>
#include <optional>
#include <random>
#include <sstream>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "play_rules.h"
#include "screen_kind.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"
#include "tests/read_file.h"

namespace morvex::bot {

namespace {

constexpr int kReturnTries = 400;

class Storm {
  public:
    Storm(const std::string& directory, uint32_t seed)
        : sim_({directory, seed, false}), rng_(seed), directory_(directory) {}

    StormFigures run(long keys);

  private:
    Program& program() { return sim_.program(); }
    ScreenKind screen() { return screenShown(program().screen); }
    void send(Keystroke k) { sim_.host().scheduleKeyNow(k); }
    void stepMs(int64_t ms) {
        if (!sim_.exited()) sim_.host().runUntil(sim_.host().nowUs() + ms * 1000);
    }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    Keystroke randomKey();
    void sendCounted(Keystroke k, int64_t ms);
    void openScreen(long burst);
    void sendBurst(long keys);
    bool backToOptions(std::string& where);
    std::optional<Keystroke> keyBackFrom(ScreenKind kind);
    std::optional<Keystroke> unboundLetter();
    void checkFiles();
    void checkNothingPrinted();
    void quitAtEnd();
    void fail(const std::string& what) {
        if (figures_.failures.size() < 20) figures_.failures.push_back(what);
    }

    SimRunner sim_;
    std::mt19937 rng_;
    std::string directory_;
    StormFigures figures_;
};

// Ctrl-Q (17) is kept out, as a plain key and as a scan code: on the options screen it ends the
// run, which the storm does only at its end.
Keystroke Storm::randomKey() {
    const int kind = uniform(0, 99);
    if (kind < 25) {
        static const Keystroke screenKeys[] = {
            Keystroke::plain(kKeySpace),       Keystroke::plain(kKeyEnter),
            Keystroke::plain(kKeyEsc),         Keystroke::plain(kKeyBackspace),
            Keystroke::plain(kKeyCtrlS),       Keystroke::plain(kKeyTab),
            Keystroke::extendedKey(kScanUp),   Keystroke::extendedKey(kScanDown),
            Keystroke::extendedKey(kScanLeft), Keystroke::extendedKey(kScanRight),
            Keystroke::extendedKey(kScanF1),   Keystroke::extendedKey(kScanF10),
        };
        return screenKeys[uniform(0, std::size(screenKeys) - 1)];
    }
    if (kind < 45) {
        const KeyBindings& b = program().keyBindings;
        const uint8_t codes[] = {b.moveLeft, b.moveRight, b.rotate, b.drop, b.speedDown};
        const uint8_t code = codes[uniform(0, 4)];
        if (code == kKeyCtrlQ) return Keystroke::plain(kKeySpace);
        return uniform(0, 1) ? Keystroke::extendedKey(code) : Keystroke::plain(code);
    }
    if (kind < 75) return Keystroke::plain(static_cast<uint8_t>(uniform(32, 126)));
    int code = uniform(1, 254);
    if (code >= kKeyCtrlQ) ++code;
    return kind < 90 ? Keystroke::plain(static_cast<uint8_t>(code))
                     : Keystroke::extendedKey(static_cast<uint8_t>(code));
}

void Storm::sendCounted(Keystroke k, int64_t ms) {
    send(k);
    ++figures_.keys;
    stepMs(ms);
    ++figures_.screensSeen[static_cast<size_t>(screen())];
}

bool Storm::backToOptions(std::string& where) {
    for (int tries = 0; tries < kReturnTries; ++tries) {
        if (sim_.exited()) {
            where = "the program ended";
            return false;
        }
        const ScreenKind kind = screen();
        where = nameOf(kind);
        if (kind == ScreenKind::Options) return true;
        if (const std::optional<Keystroke> key = keyBackFrom(kind)) send(*key);
        stepMs(30);
    }
    return false;
}

// The key that leads from a screen towards the options screen; none where waiting does.
std::optional<Keystroke> Storm::keyBackFrom(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::Game:
            return Keystroke::plain(kKeyEsc);
        case ScreenKind::HighScores:
            return Keystroke::plain(kKeyEnter);
        case ScreenKind::GameOver:
        case ScreenKind::HighScorePrompt:
            return Keystroke::plain('x');
        case ScreenKind::KeyBindings:
            return unboundLetter();
        case ScreenKind::Options:
        case ScreenKind::Other:
            break;
    }
    return std::nullopt;
}

// A code bound to no action is taken at any prompt.
std::optional<Keystroke> Storm::unboundLetter() {
    const KeyBindings& b = program().keyBindings;
    for (uint8_t c = 'a'; c <= 'z'; ++c)
        if (c != b.moveLeft && c != b.moveRight && c != b.rotate && c != b.drop && c != b.speedDown)
            return Keystroke::plain(c);
    return std::nullopt;
}

// Back on the options screen every save has finished: the files hold what is in memory.
void Storm::checkFiles() {
    const auto read = [&](const char* name) { return testing::readFile(directory_ + "/" + name); };
    if (read(kHighScoreFileName) != highScoreFileOf(program().highScoreTable))
        fail("after " + std::to_string(figures_.keys) +
             " keys hiscores.mvx does not hold the table");
    if (std::filesystem::exists(directory_ + "/" + kKeyFileName)) {
        if (read(kKeyFileName) != keyFileOf(program().keyBindings))
            fail("after " + std::to_string(figures_.keys) +
                 " keys defkeys.mvx does not hold the bindings");
    }
    for (const std::string& n : strayFilesIn(directory_)) fail("a file " + n + " was left behind");
}

// Opens one screen on purpose, each in turn; the random keys then go wherever they lead.
void Storm::openScreen(long burst) {
    switch (burst % 4) {
        case 0:
            sendCounted(Keystroke::extendedKey(kScanF1), 40);
            break;
        case 1:
            sendCounted(Keystroke::extendedKey(kScanF10), 40);
            break;
        case 2:
            sendCounted(Keystroke::plain(kKeyEnter), 40);
            break;
        case 3:
            // A game played to its end with the drop key, for the banner and the high scores.
            sendCounted(Keystroke::plain(kKeyEnter), 40);
            for (int i = 0; i < 2000 && screen() == ScreenKind::Game; ++i) {
                const uint8_t drop = program().keyBindings.drop;
                sendCounted(drop == kKeyCtrlQ ? Keystroke::plain(kKeyEsc) : Keystroke::plain(drop),
                            15);
            }
            break;
    }
}

// A burst of 100 to 600 random keys, most of them close together, a few after long pauses.
void Storm::sendBurst(long keys) {
    const int burst = uniform(100, 600);
    for (int i = 0; i < burst && figures_.keys < keys && !sim_.exited(); ++i) {
        const int pause = uniform(0, 99);
        const int64_t ms = pause < 70   ? uniform(0, 20)
                           : pause < 95 ? uniform(20, 200)
                                        : uniform(200, 3000);
        sendCounted(randomKey(), ms);
    }
}

void Storm::checkNothingPrinted() {
    if (!sim_.host().output().empty()) fail("the program printed: " + sim_.host().output());
}

// Ctrl-Q on the options screen ends the program with status 1 and the graphics mode off.
void Storm::quitAtEnd() {
    send(Keystroke::plain(kKeyCtrlQ));
    for (int i = 0; i < 100 && !sim_.exited(); ++i) stepMs(10);
    if (!sim_.exited()) {
        fail("Ctrl-Q on the options screen did not end the program");
        return;
    }
    if (sim_.exitStatus() != 1)
        fail("Ctrl-Q ended with status " + std::to_string(sim_.exitStatus()));
    if (sim_.host().displayOpen()) fail("Ctrl-Q left the graphics mode on");
    checkNothingPrinted();
}

StormFigures Storm::run(long keys) {
    std::string where;
    if (!backToOptions(where)) {
        fail("the options screen never came; the screen shows " + where);
        return figures_;
    }
    while (figures_.keys < keys && figures_.failures.empty()) {
        openScreen(figures_.bursts++);
        sendBurst(keys);
        if (!backToOptions(where)) {
            fail("after " + std::to_string(figures_.keys) +
                 " keys the options screen did not come back; the screen shows " + where);
            break;
        }
        checkNothingPrinted();
        checkFiles();
    }
    if (figures_.failures.empty()) quitAtEnd();
    figures_.virtualUs = sim_.host().nowUs();
    return figures_;
}

}  // namespace

StormFigures runKeyStorm(const std::string& directory, long keys, uint32_t seed) {
    Storm storm(directory, seed);
    return storm.run(keys);
}

std::string summary(const StormFigures& f) {
    std::ostringstream out;
    out << f.keys << " keys in " << f.bursts << " bursts, " << f.virtualUs / 1000000
        << " s of program time; keys sent on each screen:";
    for (size_t i = 0; i < f.screensSeen.size(); ++i)
        out << " " << nameOf(static_cast<ScreenKind>(i)) << " " << f.screensSeen[i];
    out << "; " << f.failures.size() << " failures";
    return out.str();
}

}  // namespace morvex::bot
