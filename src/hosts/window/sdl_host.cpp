// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "hosts/shared/bench_log.h"
#include "hosts/window/hidden_window.h"
#include "hosts/window/sdl_audio.h"
#include "hosts/window/sdl_keys.h"
#include "hosts/window/sdl_video.h"
#include "hosts/window/window_titles.h"
#include "platform/program_exit.h"

namespace morvex {

namespace {

// A wait that no key ends, or one without a window, sleeps in slices of at most this, and looks
// at the window's events between them.
constexpr int64_t kSleepSliceUs = 100000;
// SDL's wait for events counts whole milliseconds and may wake a millisecond or more late: the
// game is woken this long before a deadline, and the rest is slept to the microsecond in one
// sleep. A key that comes in it is taken at the deadline, at most this late.
constexpr int64_t kEventWaitMarginUs = 2000;
// The longest single wait in SDL's event queue: it looks at its own time-driven work (the
// keyboard's focus handed on, controllers plugged in) at least this often.
constexpr int kLongestEventWaitMs = 1000;
// Between two waits SDL reads the window's events at most this often: reading them costs a
// system call or more, and a key comes no faster than the player's fingers.
constexpr int64_t kPumpLookIntervalUs = 2000;

}  // namespace

SdlHost::SdlHost(const DesktopSettings& settings) : policy_(settings.keyRepeat) {
    SDL_SetMainReady();
    SDL_Init(0);
    audio_ = std::make_unique<SdlAudio>(clock_, settings.volumePercent);
    video_ = std::make_unique<SdlVideo>(clock_, settings);
    controller_ = std::make_unique<SdlController>();
}

SdlHost::~SdlHost() {
    controller_.reset();
    video_.reset();
    audio_.reset();
    SDL_Quit();
}

void SdlHost::attachScreen(ScreenServices& screen) {
    video_->attach(screen);
}

bool SdlHost::openDisplay(std::string& reason) {
    if (video_->open(reason)) return true;
    if (!replay_) return false;
    std::fprintf(stderr, "morvex: no window for the replay: %s\n", reason.c_str());
    replayNoWindow_ = true;
    throw ProgramExit{1};
}

void SdlHost::closeDisplay() {
    video_->close();
}

void SdlHost::setTone(int64_t atUs, int hz) {
    if (replay_)
        replay_->setTone(atUs, hz);
    else
        audio_->setTone(timeline_.wallAtProgramUs(atUs), hz);
}

void SdlHost::replay(uint32_t seed, std::vector<SimCommand> commands) {
    seed_ = seed;
    replayStartUs_ = clock_.nowUs();
    replay_ = std::make_unique<ReplayFeed>(std::move(commands), [this](int64_t scriptUs, int hz) {
        audio_->setTone(replayStartUs_ + scriptUs, hz);
    });
}

void SdlHost::record(uint32_t seed, std::unique_ptr<KeyRecorder> recorder) {
    seed_ = seed;
    recorder_ = std::move(recorder);
}

void SdlHost::takeArrived(int64_t atUs, KeyQueue& keys, int look) {
    std::vector<Keystroke> taken;
    while (!arrived_.empty()) {
        const Keystroke k = arrived_.pop();
        // One that finds the buffer full is lost, as on the PC, and so is not recorded.
        if (keys.push(k)) taken.push_back(k);
    }
    if (recorder_) recorder_->record(atUs, taken, look);
}

void SdlHost::writeOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlHost::deliver(KeyQueue& given, KeyQueue& keys) {
    while (!given.empty()) {
        const Keystroke k = given.pop();
        policy_.gave(k);
        keys.push(k);
    }
}

void SdlHost::keyDown(const SDL_KeyboardEvent& key, KeyQueue& keys) {
    const HostKeyDown down = hostKeyDownOf(key);
    const int64_t now = clock_.nowUs();
    const KeyVerdict verdict = policy_.keyDown(down, now);
    if (policy_.paused()) {
        holdUntilNextKey(now);
        return;
    }
    if (down.kind == HostKeyKind::Pause) return;
    benchlog::keyEvent(key.keysym.scancode);
    ignoreText_ = verdict == KeyVerdict::Swallow;
    if (ignoreText_) return;
    KeyQueue given;
    if (keyboard_.keyDown(keyPressOf(key.keysym), given) == WindowRequest::ToggleFullScreen &&
        !key.repeat)
        video_->toggleFullScreen();
    deliver(given, keys);
}

void SdlHost::controllerKey(const ControllerKey& key, KeyQueue& keys) {
    switch (key.change) {
        case ControllerKey::Change::Down: {
            const int64_t now = clock_.nowUs();
            policy_.keyDown(
                {key.key, key.pause ? HostKeyKind::Pause : HostKeyKind::Ordinary, false}, now);
            if (policy_.paused()) {
                holdUntilNextKey(now);
                break;
            }
            KeyQueue given;
            keyboard_.keyDown(KeyPress{key.named}, given);
            deliver(given, keys);
            break;
        }
        case ControllerKey::Change::Up:
            policy_.keyUp(key.key);
            break;
        case ControllerKey::Change::AllUp:
            policy_.releaseKeys();
            break;
        case ControllerKey::Change::None:
            break;
    }
}

void SdlHost::handleEvent(const SDL_Event& event, KeyQueue& keys) {
    if (replay_) {
        replayEvent(event);
        return;
    }
    switch (event.type) {
        case SDL_QUIT:
            throw ProgramExit{1};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{1};
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) policy_.releaseKeys();
            video_->handleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            keyDown(event.key, keys);
            break;
        case SDL_KEYUP:
            policy_.keyUp(event.key.keysym.scancode);
            break;
        case SDL_TEXTINPUT: {
            if (ignoreText_) {
                ignoreText_ = false;
                break;
            }
            KeyQueue given;
            keyboard_.textInput(event.text.text, given);
            deliver(given, keys);
            break;
        }
        default:
            controllerKey(controller_->handleEvent(event), keys);
            break;
    }
}

// The program stands where it is, its clock still and its speaker silent, and the window keeps
// its picture, until the rules let a key end the pause: that key goes nowhere else. The hold
// ends at the clock's reading when it began, the clock having stood still since.
void SdlHost::holdUntilNextKey(int64_t heldAtUs) {
    clock_.freeze();
    audio_->setPaused(true);
    audio_->restIfSilent();
    video_->setTitle(kPausedTitle);
    struct Release {
        SdlHost& host;
        ~Release() {
            host.video_->setTitle(kWindowTitle);
            host.audio_->setPaused(false);
            host.clock_.thaw();
        }
    } release{*this};
    SDL_Event event;
    for (;;) {
        if (!SDL_WaitEventTimeout(&event, 100)) continue;
        switch (event.type) {
            case SDL_QUIT:
                throw ProgramExit{1};
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{1};
                video_->handleWindowEvent(event.window);
                break;
            case SDL_KEYDOWN:
                (void)policy_.keyDown(hostKeyDownOf(event.key), heldAtUs);
                if (policy_.paused()) break;
                ignoreText_ = true;
                return;
            default: {
                // A controller plugged in or out meanwhile is opened or closed; its buttons end
                // the pause as keys do.
                const ControllerKey key = controller_->handleEvent(event);
                if (key.change != ControllerKey::Change::Down) break;
                (void)policy_.keyDown({key.key, HostKeyKind::Ordinary, false}, heldAtUs);
                if (!policy_.paused()) return;
                break;
            }
        }
    }
}

void SdlHost::pollEvents(KeyQueue& keys) {
    lastLookUs_ = clock_.nowUs();
    controller_->lookForDevices(lastLookUs_);
    SDL_PumpEvents();
    takeQueued(keys);
}

bool SdlHost::takeQueued(KeyQueue& keys) {
    bool any = false;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        any = true;
        handleEvent(event, keys);
    }
    policy_.deliverRepeats(clock_.nowUs(), keys);
    return any;
}

// Nobody sees the game: its clock and its sound stand still until the window shows again, and
// the program waits asleep in the event queue. A key held meanwhile went up unseen.
void SdlHost::standStillWhileHidden(KeyQueue& keys) {
    if (!video_->hidden()) return;
    const int64_t hiddenAtUs = clock_.nowUs();
    policy_.setHidden(true, hiddenAtUs);
    morvex::standStillWhileHidden(clock_, *audio_, *video_, [&](const SDL_Event& event) {
        handleEvent(event, keys);
        return true;
    });
    policy_.setHidden(false, hiddenAtUs);
}

// Takes the window's events, SDL reading them when look says they are wanted, presents what is
// due unless that would end the wait at deadlineUs late, and once a picture has been shown opens
// the sound device: reaching the sound server takes milliseconds that the first picture need not
// wait for, and no tone can come before the player has seen the options screen and pressed a key.
void SdlHost::serviceWindow(KeyQueue& keys, int64_t deadlineUs, bool look) {
    if (look)
        pollEvents(keys);
    else
        takeQueued(keys);
    standStillWhileHidden(keys);
    const int64_t now = clock_.nowUs();
    video_->presentIfDue(now, deadlineUs);
    if (video_->hasPresented()) {
        audio_->open();
        controller_->open();
    }
    audio_->restIfQuiet(now);
}

// The program's work takes no time on its clock: the keys that have come meanwhile enter its
// buffer at the program time it stands at, and the recording says at which of its looks since
// its last wait. SDL is asked to read the window's events only every so often, so that a program
// polling the keyboard in a tight loop costs little.
void SdlHost::pump(KeyQueue& keys) {
    if (video_->isOpen()) {
        const int64_t now = clock_.nowUs();
        const bool look = now - lastLookUs_ >= kPumpLookIntervalUs;
        serviceWindow(arrived_, std::numeric_limits<int64_t>::max(), look);
    }
    if (replay_) {
        replay_->look(keys);
        return;
    }
    const int look = looks_.look();
    if (!arrived_.empty()) takeArrived(timeline_.nowUs(), keys, look);
}

void SdlHost::sleepUntilInput(int64_t nowUs, int64_t wakeUs) {
    const int64_t eventWaitUs = wakeUs - nowUs - kEventWaitMarginUs;
    if (eventWaitUs >= 1000) {
        // Asleep in the event queue, woken by any input; SDL has read the events on waking.
        SDL_WaitEventTimeout(
            nullptr, static_cast<int>(std::min<int64_t>(eventWaitUs / 1000, kLongestEventWaitMs)));
    } else {
        clock_.sleepUntilUs(wakeUs);
    }
}

void SdlHost::waitUntil(int64_t programDeadlineUs, bool wakeOnKey, KeyQueue& keys) {
    if (replay_) {
        replayWait(programDeadlineUs, wakeOnKey, keys);
        return;
    }
    switch (KeyboardLooks::kindOf(wakeOnKey, !keys.empty(),
                                  timeline_.letsTimePass(programDeadlineUs))) {
        case KeyboardLooks::Wait::EndedByAWaitingKey:
            return;
        case KeyboardLooks::Wait::Look:
            pump(keys);
            return;
        case KeyboardLooks::Wait::LetsTimePass:
            break;
    }
    passTime(programDeadlineUs, wakeOnKey, keys);
    looks_.waitEnded();
}

void SdlHost::passTime(int64_t programDeadlineUs, bool wakeOnKey, KeyQueue& keys) {
    const int64_t lengthUs = programDeadlineUs - timeline_.nowUs();
    timeline_.beginWait(programDeadlineUs, clock_.nowUs());
    constexpr int64_t kForever = std::numeric_limits<int64_t>::max();
    const int64_t deadlineUs =
        programDeadlineUs >= kForever / 2 ? kForever : timeline_.wallAtProgramUs(programDeadlineUs);
    // A wait looks at the events as it begins, taking the keys that came while the program
    // worked at the time they came, unless SDL read them a moment ago (the last wait's end, or
    // a pump); then one that a key can end before each sleep, one that no key ends only as it
    // ends, or between its slices: the keys that came meanwhile enter the buffer then.
    bool look = clock_.nowUs() - lastLookUs_ >= kPumpLookIntervalUs;
    for (;;) {
        if (video_->isOpen()) serviceWindow(arrived_, deadlineUs, look);
        const int64_t now = clock_.nowUs();
        if (!arrived_.empty()) {
            takeArrived(timeline_.stampKeys(now, programDeadlineUs), keys);
            if (wakeOnKey && !keys.empty()) return;
        }
        if (now >= deadlineUs) {
            if (!look && video_->isOpen()) {
                look = true;
                continue;
            }
            timeline_.reach(programDeadlineUs);
            return;
        }
        const int64_t dueUs = std::min(deadlineUs, policy_.wakeWallUs(HostPolicy::kNever));
        // The change waiting would be shown only with the next frame (supposing the next wait as
        // long as this one): the program draws that frame ahead and wakes once for the two. No
        // key ends this wait and none has come; one that comes meanwhile is taken as the next
        // wait ends, and shown at the same present as it would have been.
        if (!wakeOnKey && dueUs == deadlineUs && arrived_.empty() &&
            video_->mayDrawAhead(now, deadlineUs, deadlineUs + lengthUs)) {
            timeline_.reach(programDeadlineUs);
            return;
        }
        int64_t wakeUs = dueUs;
        if (video_->isOpen() && video_->presentFitsBefore(now, deadlineUs))
            wakeUs = std::min(wakeUs, video_->nextPresentUs());
        if (!wakeOnKey || !video_->isOpen()) {
            // Nothing to be woken by: one precise sleep, and the input that came meanwhile is
            // taken on waking, unless the waking is only to present.
            const int64_t sliceEndUs = now + kSleepSliceUs;
            clock_.sleepUntilUs(std::min(wakeUs, sliceEndUs));
            look = wakeUs >= dueUs || wakeUs >= sliceEndUs;
            continue;
        }
        sleepUntilInput(now, wakeUs);
    }
}

// Only the viewer's Esc, Ctrl-Q or closing the window end a replay, with its own status 0; the
// window's other events are taken as in play, and every other key does nothing.
void SdlHost::replayEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw ProgramExit{0};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{0};
            video_->handleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)))
                throw ProgramExit{0};
            break;
        default:
            (void)controller_->handleEvent(event);
            break;
    }
}

// The headless runner's wait, step for step, each step of the recording's clock reached as the
// wall clock reaches it.
void SdlHost::replayWait(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    replay_->wait(
        deadlineUs, wakeOnKey, keys,
        {[this](int64_t scriptUs) { replayRunTo(scriptUs); }, [this] { holdUntilReplayEnds(); }});
}

// A program behind the wall clock runs on at once, looking at the window every so often; one
// ahead of it sleeps, presenting meanwhile, and woken by the window's events.
void SdlHost::replayRunTo(int64_t scriptUs) {
    const int64_t wakeUs = replayStartUs_ + scriptUs;
    for (bool look = clock_.nowUs() - lastLookUs_ >= kPumpLookIntervalUs;; look = true) {
        if (video_->isOpen()) serviceWindow(arrived_, wakeUs, look);
        const int64_t now = clock_.nowUs();
        if (now >= replayStartUs_ + scriptUs) return;
        int64_t sleepUntilUs = wakeUs;
        if (video_->isOpen() && video_->presentFitsBefore(now, wakeUs))
            sleepUntilUs = std::min(sleepUntilUs, video_->nextPresentUs());
        if (video_->isOpen())
            sleepUntilInput(now, sleepUntilUs);
        else
            clock_.sleepUntilUs(sleepUntilUs);
    }
}

// The recording is over: its last picture stays, in silence, until the viewer ends the replay.
void SdlHost::holdUntilReplayEnds() {
    audio_->setTone(clock_.nowUs(), 0);
    video_->setTitle(kReplayEndedTitle);
    for (;;) {
        if (video_->isOpen()) serviceWindow(arrived_, std::numeric_limits<int64_t>::max(), true);
        const int64_t now = clock_.nowUs();
        // Woken by the next event, or to present what is still to be shown.
        if (video_->isOpen() && video_->hasPending())
            sleepUntilInput(now, std::max(now, video_->nextPresentUs()));
        else
            SDL_WaitEventTimeout(nullptr, kLongestEventWaitMs);
    }
}

}  // namespace morvex
