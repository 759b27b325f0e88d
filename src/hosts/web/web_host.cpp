// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "hosts/shared/sim_script.h"
#include "hosts/web/dom_keys.h"
#include "platform/program_exit.h"
#include "platform/screen_services.h"
#include "playfield/game_records.h"
#include "screens/key_file.h"

// The page's side of each service lives in morvex_page.js, as the object MorvexPage.

EM_JS(int, pageOpenCanvas, (), { return MorvexPage.openCanvas() ? 1 : 0; });
EM_JS(void, pageCloseCanvas, (), { MorvexPage.closeCanvas(); });
EM_JS(double, pageWallUs, (), { return MorvexPage.clock.wallUs(); });
EM_JS(double, pageSeed, (), { return MorvexPage.seed(); });
EM_JS(void, pageShowChanges, (const uint8_t* page, int x1, int y1, int x2, int y2),
      { MorvexPage.picture.changed(page, x1, y1, x2, y2); });
EM_JS(void, pageToggleFullScreen, (), { MorvexPage.toggleFullScreen(); });
EM_JS(void, pageSetTone, (double atUs, int hz), { MorvexPage.sound.setTone(atUs, hz); });
// The program clock at programUs now, standing there while held; paused when the Pause key holds.
EM_JS(void, pageFollowClock, (double programUs, int held, int paused),
      { MorvexPage.followClock(programUs, held != 0, paused != 0); });
EM_JS(void, pageWrite, (const char* text, int size),
      { MorvexPage.output(UTF8ToString(text, size)); });
EM_JS(void, pageShowEnd, (int status), { MorvexPage.showEnd(status); });
// The page's next event into the buffers: returns 0 when none is waiting, else its kind with its
// flags, and its time on the page's clock in *atUs.
EM_JS(int, pageNextEvent, (char* key, int keySize, char* code, int codeSize, double* atUs), {
    const event = MorvexPage.events.next();
    if (!event) return 0;
    stringToUTF8(event.key || "", key, keySize);
    stringToUTF8(event.code || "", code, codeSize);
    HEAPF64[atUs >> 3] = event.atUs;
    return event.kind | (event.ctrl ? 16 : 0) | (event.leftAlt ? 32 : 0) | (event.repeat ? 64 : 0) |
           (event.altGraph ? 128 : 0);
});
// Lets the page run for up to ms milliseconds, or until its next event.
EM_ASYNC_JS(void, pageWait, (double ms), { await MorvexPage.wait(ms); });
// Writes the file at path into the browser's storage: 0 once it is there (or when the browser
// keeps no storage for the page), 1 when the storage is full, 2 when it failed otherwise.
EM_ASYNC_JS(int, pageStoreFile, (const char* path),
            { return await MorvexPage.storage.store(UTF8ToString(path)); });

// The recording the page was given (from a file or its address) and has not handed over yet:
// its size in bytes, or -1 when there is none; then its bytes into a buffer of that size.
EM_JS(int, pageOfferedSize, (), { return MorvexPage.replay.offeredSize(); });
EM_JS(void, pageTakeOffered, (char* into), { MorvexPage.replay.takeOffered(into); });
EM_JS(void, pageRefuseRecording, (int line, const char* reason),
      { MorvexPage.replay.refused(line, UTF8ToString(reason)); });
EM_JS(void, pageReplayStarted, (), { MorvexPage.replay.started(); });
EM_JS(void, pageReplayOver, (), { MorvexPage.replay.over(); });

namespace morvex {

namespace {

// Where a recording given to the page is read from, in memory, by the runner's own reading.
constexpr const char* kOfferedPath = "/morvex-offered-recording.txt";
// The seed of a script without a recording's header, as morvex-sim's.
constexpr uint32_t kScriptSeed = 1;

// A wait sleeps in slices of at most this, so that a wait for ever still looks at the clock now
// and then; the page's events end a slice early.
constexpr int64_t kSleepSliceUs = 1000000;

constexpr int kStoreFull = 1;

// The kinds of the page's events, as morvex_page.js numbers them, and their flags.
enum PageEvent : int {
    kKeyDown = 1,
    kKeyUp = 2,
    kHidden = 3,
    kShown = 4,
    kBlurred = 5,
    kFocused = 6,
    // Text from the device's own keyboard, which reports no keys.
    kText = 7,
    // A touch control of a play key (its number in the key file in the code), down or up.
    kPlayKeyDown = 8,
    kPlayKeyUp = 9,
    // A controller's button (its number in the key), down or up.
    kPadDown = 10,
    kPadUp = 11,
    // A recording given to the page, which it holds until the host takes it.
    kRecordingOffer = 12,
    kKindMask = 15,
    kCtrl = 16,
    kLeftAlt = 32,
    kRepeat = 64,
    kAltGraph = 128,
};

// The key file's bindings as the game would load them, where the file says any.
KeyBindings currentBindings() {
    KeyBindings bindings;
    const std::string path = std::string(WebHost::kDirectory) + "/" + kKeyFileName;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        std::array<uint8_t, 5> bytes{};
        if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size())
            bindings = {bytes[0], bytes[1], bytes[4], bytes[2], bytes[3]};
        std::fclose(file);
    }
    return bindings;
}

// The play key of a touch control, by its place in the key file.
uint8_t playKeyCode(const KeyBindings& bindings, int place) {
    switch (place) {
        case 0:
            return bindings.moveLeft;
        case 1:
            return bindings.moveRight;
        case 2:
            return bindings.drop;
        case 3:
            return bindings.speedDown;
        default:
            return bindings.rotate;
    }
}

}  // namespace

bool WebHost::openDisplay(std::string& reason) {
    displayOpen_ = pageOpenCanvas() != 0;
    if (!displayOpen_) reason = "the page has no canvas to draw on";
    return displayOpen_;
}

void WebHost::closeDisplay() {
    displayOpen_ = false;
    pageCloseCanvas();
}

int64_t WebHost::wallUs() {
    return policy_.programUs(static_cast<int64_t>(pageWallUs()));
}

bool WebHost::takeOfferedRecording(ScriptFile& script) {
    const int size = pageOfferedSize();
    if (size < 0) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    pageTakeOffered(bytes.data());
    size_t badLine = 0;
    std::string error;
    bool read = false;
    if (std::FILE* file = std::fopen(kOfferedPath, "wb")) {
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) == 0 && written)
            read = readScriptFile(kOfferedPath, script, badLine, error);
        else
            error = "the recording cannot be held in memory";
        std::remove(kOfferedPath);
    } else {
        error = "the recording cannot be held in memory";
    }
    if (!read) pageRefuseRecording(static_cast<int>(badLine), error.c_str());
    return read;
}

void WebHost::replay(const ScriptFile& script) {
    seed_ = script.seed.value_or(kScriptSeed);
    replayStartUs_ = static_cast<int64_t>(pageWallUs());
    replay_ = std::make_unique<ReplayFeed>(script.commands, [this](int64_t scriptUs, int hz) {
        pageSetTone(static_cast<double>(replayStartUs_ + scriptUs), hz);
    });
    pageReplayStarted();
}

uint32_t WebHost::clockSeed() {
    if (!seed_) seed_ = static_cast<uint32_t>(static_cast<int64_t>(pageSeed()));
    return *seed_;
}

void WebHost::startRecording() {
    std::vector<StartFile> files;
    std::string reason;
    auto recorder = std::make_unique<KeyRecorder>([](const std::string&) {});
    if (startFilesIn(kDirectory, files, reason) &&
        recorder->open(kRecordingPath, clockSeed(), files, reason))
        recorder_ = std::move(recorder);
}

void WebHost::setTone(int64_t atUs, int hz) {
    if (replay_) {
        replay_->setTone(atUs, hz);
        return;
    }
    followHolds();
    // The speaker keeps the page's clock, on which the program's time falls where its wait put it.
    pageSetTone(static_cast<double>(timeline_.wallAtProgramUs(atUs)), hz);
}

void WebHost::takeArrived(int64_t atUs, KeyQueue& keys, int look) {
    std::vector<Keystroke> taken;
    while (!arrived_.empty()) {
        const Keystroke k = arrived_.pop();
        // One that finds the buffer full is lost, as on the PC, and so is not recorded.
        if (keys.push(k)) taken.push_back(k);
    }
    if (recorder_) recorder_->record(atUs, taken, look);
}

void WebHost::writeOutput(std::string_view text) {
    pageWrite(text.data(), static_cast<int>(text.size()));
}

int WebHost::storeFile(const std::string& path) {
    // A replay keeps its files in memory, and saves nothing in the page's storage.
    if (replay_) return 0;
    const int result = pageStoreFile(path.c_str());
    if (result == 0) return 0;
    return result == kStoreFull ? ENOSPC : EIO;
}

void WebHost::showEnd(int status) {
    if (recorder_) recorder_->finish(timeline_.nowUs());
    recorder_.reset();
    pageShowEnd(status);
}

void WebHost::deliver(KeyQueue& given, KeyQueue& keys) {
    while (!given.empty()) {
        const Keystroke k = given.pop();
        policy_.gave(k);
        keys.push(k);
    }
}

void WebHost::keyDown(std::string_view key, std::string_view code, int flags, int64_t atUs,
                      KeyQueue& keys) {
    const DomKeyDown down{key, code, (flags & kCtrl) != 0, (flags & kLeftAlt) != 0,
                          (flags & kAltGraph) != 0};
    const bool repeat = (flags & kRepeat) != 0;
    if (policy_.keyDown({domKeyId(key, code), hostKeyKindOf(down), repeat}, atUs) !=
        KeyVerdict::Deliver)
        return;
    KeyQueue given;
    if (deliverKeyDown(keyboard_, down, given) == WindowRequest::ToggleFullScreen && !repeat)
        pageToggleFullScreen();
    deliver(given, keys);
}

void WebHost::takeEvents(KeyQueue& keys) {
    std::array<char, 64> key{};
    std::array<char, 64> code{};
    double atUs = 0;
    for (;;) {
        const int flags = pageNextEvent(key.data(), key.size(), code.data(), code.size(), &atUs);
        const int64_t at = static_cast<int64_t>(atUs);
        switch (flags & kKindMask) {
            case 0:
                policy_.deliverRepeats(static_cast<int64_t>(pageWallUs()), keys);
                followHolds();
                return;
            case kKeyDown:
                keyDown(key.data(), code.data(), flags, at, keys);
                break;
            case kKeyUp:
                policy_.keyUp(domKeyId(key.data(), code.data()));
                break;
            case kHidden:
            case kShown:
                policy_.setHidden((flags & kKindMask) == kHidden, at);
                break;
            case kBlurred:
            case kFocused:
                policy_.setFocused((flags & kKindMask) == kFocused, at);
                break;
            case kText: {
                // A device's keyboard reports what it typed, no key held: the character is a
                // press and its release at once, and never repeats.
                const uint32_t id = domKeyId(key.data(), "");
                if (policy_.keyDown({id, HostKeyKind::Ordinary, false}, at) ==
                    KeyVerdict::Deliver) {
                    KeyQueue given;
                    keyboard_.textInput(key.data(), given);
                    deliver(given, keys);
                }
                policy_.keyUp(id);
                break;
            }
            case kPlayKeyDown:
            case kPlayKeyUp: {
                const uint32_t id = domKeyId(code.data(), "play");
                if ((flags & kKindMask) == kPlayKeyUp) {
                    policy_.keyUp(id);
                } else if (policy_.keyDown({id, HostKeyKind::Ordinary, false}, at) ==
                           KeyVerdict::Deliver) {
                    KeyQueue given;
                    given.push(Keystroke::plain(playKeyCode(currentBindings(), code[0] - '0')));
                    deliver(given, keys);
                }
                break;
            }
            case kRecordingOffer: {
                ScriptFile script;
                if (takeOfferedRecording(script)) throw RecordingOffered{std::move(script)};
                break;
            }
            case kPadDown:
            case kPadUp: {
                const uint32_t id = domKeyId(code.data(), "pad");
                const int button = std::atoi(key.data());
                const NamedKey named = gamepadKeyOf(button);
                const HostKeyKind kind =
                    gamepadPauses(button) ? HostKeyKind::Pause : HostKeyKind::Ordinary;
                if ((flags & kKindMask) == kPadUp) {
                    policy_.keyUp(id);
                } else if (policy_.keyDown({id, kind, false}, at) == KeyVerdict::Deliver &&
                           named != NamedKey::None) {
                    KeyQueue given;
                    keyboard_.keyDown(KeyPress{named}, given);
                    deliver(given, keys);
                }
                break;
            }
            default:
                break;
        }
    }
}

void WebHost::followHolds() {
    if (policy_.held() == pageHeld_ && policy_.paused() == pagePaused_) return;
    pageHeld_ = policy_.held();
    pagePaused_ = policy_.paused();
    pageFollowClock(static_cast<double>(wallUs()), pageHeld_ ? 1 : 0, pagePaused_ ? 1 : 0);
}

// The page draws what changed at its next animation frame, from the visual page as it is then.
void WebHost::present() {
    if (!displayOpen_ || !screen_) return;
    // The page's canvas takes one rectangle: the one holding every change.
    const Rect changed = screen_->takeVisualChanges().bounds();
    if (changed.empty()) return;
    pageShowChanges(screen_->page(screen_->visualPage()), changed.x1, changed.y1, changed.x2,
                    changed.y2);
}

// The program's work takes no time on its clock: what has arrived meanwhile enters the buffer at
// the time the program stands at.
void WebHost::pump(KeyQueue& keys) {
    if (replay_) {
        replayEvents();
        present();
        replay_->look(keys);
        return;
    }
    takeEvents(arrived_);
    present();
    // Keys taken while the program works have the time of its last wait: the number of the look
    // since then tells them apart in the recording, as the window's do.
    const int look = looks_.look();
    if (!arrived_.empty()) takeArrived(timeline_.nowUs(), keys, look);
}

void WebHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    if (replay_) {
        replayWait(deadlineUs, wakeOnKey, keys);
        return;
    }
    switch (KeyboardLooks::kindOf(wakeOnKey, !keys.empty(), timeline_.letsTimePass(deadlineUs))) {
        case KeyboardLooks::Wait::EndedByAWaitingKey:
            return;
        case KeyboardLooks::Wait::Look:
            pump(keys);
            return;
        case KeyboardLooks::Wait::LetsTimePass:
            break;
    }
    passTime(deadlineUs, wakeOnKey, keys);
    looks_.waitEnded();
}

void WebHost::passTime(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    timeline_.beginWait(deadlineUs, wallUs());
    constexpr int64_t kForever = HostPolicy::kNever;
    const int64_t deadlineWallUs =
        deadlineUs >= kForever / 2 ? kForever : timeline_.wallAtProgramUs(deadlineUs);
    for (;;) {
        takeEvents(arrived_);
        present();
        const int64_t nowWallUs = wallUs();
        if (!arrived_.empty()) {
            takeArrived(timeline_.stampKeys(nowWallUs, deadlineUs), keys);
            if (wakeOnKey && !keys.empty()) return;
        }
        if (!policy_.held() && nowWallUs >= deadlineWallUs) {
            timeline_.reach(deadlineUs);
            return;
        }
        // The page's clock runs on while the program is held, the program's wall clock not.
        const int64_t pageNowUs = static_cast<int64_t>(pageWallUs());
        int64_t wakeUs = policy_.wakeWallUs(HostPolicy::kNever);
        if (!policy_.held() && deadlineWallUs != kForever)
            wakeUs = std::min(wakeUs, policy_.wallAtProgramUs(deadlineWallUs));
        const int64_t leftUs = wakeUs == HostPolicy::kNever
                                   ? kSleepSliceUs
                                   : std::min(wakeUs - pageNowUs, kSleepSliceUs);
        // A timer wakes late, never early: set for the whole milliseconds that reach the wake,
        // it sleeps through the rest as well rather than turning the event loop over until then.
        pageWait(static_cast<double>((std::max<int64_t>(leftUs, 1) + 999) / 1000));
    }
}

// In a replay only Esc and Ctrl-Q end it, with status 0, and another recording given replaces
// it; every other event does nothing.
void WebHost::replayEvents() {
    std::array<char, 64> key{};
    std::array<char, 64> code{};
    double atUs = 0;
    for (int flags;
         (flags = pageNextEvent(key.data(), key.size(), code.data(), code.size(), &atUs)) != 0;) {
        const std::string_view name(key.data());
        switch (flags & kKindMask) {
            case kKeyDown:
                if (name == "Escape" || ((flags & kCtrl) != 0 && (name == "q" || name == "Q")))
                    throw ProgramExit{0};
                break;
            case kRecordingOffer: {
                ScriptFile script;
                if (takeOfferedRecording(script)) throw RecordingOffered{std::move(script)};
                break;
            }
            default:
                break;
        }
    }
}

// The headless runner's wait, step for step, each step of the recording's clock reached as the
// page's clock reaches it: the program's clock follows the recorded stamps however late the
// browser's timers wake.
void WebHost::replayWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    replay_->wait(
        deadlineUs, wakeOnKey, keys,
        {[this](int64_t scriptUs) { replayRunTo(scriptUs); }, [this] { holdUntilReplayEnds(); }});
}

// A program behind the page's clock runs on at once; one ahead of it lets the page run, its
// picture drawn and its events taken meanwhile.
void WebHost::replayRunTo(int64_t scriptUs) {
    const int64_t wakeUs = replayStartUs_ + scriptUs;
    for (;;) {
        replayEvents();
        present();
        const int64_t leftUs = wakeUs - static_cast<int64_t>(pageWallUs());
        if (leftUs <= 0) return;
        pageWait(static_cast<double>((std::min(leftUs, kSleepSliceUs) + 999) / 1000));
    }
}

// The recording is over: its last picture stays, in silence, until the viewer ends the replay.
void WebHost::holdUntilReplayEnds() {
    pageSetTone(pageWallUs(), 0);
    pageReplayOver();
    for (;;) {
        replayEvents();
        present();
        pageWait(static_cast<double>(kSleepSliceUs / 1000));
    }
}

}  // namespace morvex
