#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/program_exit.h"
#include "platform/sdl/bench_log.h"
#include "platform/sdl/compose_cache.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_video.h"

namespace morvex {

namespace {

// A wait that no key ends, or one without a window, sleeps in slices of at most this, and looks
// at the window's events between them.
constexpr int64_t kSleepSliceUs = 100000;
// SDL's wait for events counts whole milliseconds and may wake a millisecond or more late; it is
// told to wake this long before a deadline, and the rest is slept to the microsecond.
constexpr int64_t kEventWaitMarginUs = 2000;
// In that rest a wait that a key ends looks for keys this often.
constexpr int64_t kKeyLookUs = 500;

}  // namespace

SdlHost::SdlHost() {
    useComposeCache();
    SDL_SetMainReady();
    SDL_Init(0);
    audio_ = std::make_unique<SdlAudio>(clock_);
    video_ = std::make_unique<SdlVideo>(clock_);
}

SdlHost::~SdlHost() {
    video_.reset();
    audio_.reset();
    SDL_Quit();
}

void SdlHost::attachScreen(ScreenServices& screen) {
    video_->attach(screen);
}

bool SdlHost::openDisplay(std::string& reason) {
    return video_->open(reason);
}

void SdlHost::closeDisplay() {
    video_->close();
}

void SdlHost::setTone(int64_t atUs, int hz) {
    audio_->setTone(atUs, hz);
}

void SdlHost::writeOutput(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void SdlHost::handleEvent(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
        case SDL_QUIT:
            throw ProgramExit{1};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{1};
            video_->handleWindowEvent(event.window);
            break;
        case SDL_KEYDOWN:
            benchlog::keyEvent(event.key.keysym.scancode);
            if (keyboard_.keyDown(keyPressOf(event.key.keysym), keys) ==
                    WindowRequest::ToggleFullScreen &&
                !event.key.repeat)
                video_->toggleFullScreen();
            break;
        case SDL_TEXTINPUT:
            keyboard_.textInput(event.text.text, keys);
            break;
        default:
            break;
    }
}

void SdlHost::pollEvents(KeyQueue& keys) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, keys);
}

// Takes the window's events, presents what is due unless that would end the wait at deadlineUs
// late, and once a picture has been shown opens the sound device: reaching the sound server takes
// milliseconds that the first picture need not wait for, and no tone can come before the player
// has seen the options screen and pressed a key.
void SdlHost::serviceWindow(KeyQueue& keys, int64_t deadlineUs) {
    pollEvents(keys);
    video_->presentIfDue(clock_.nowUs(), deadlineUs);
    if (video_->hasPresented()) audio_->open();
}

void SdlHost::pump(KeyQueue& keys) {
    if (video_->isOpen()) serviceWindow(keys, std::numeric_limits<int64_t>::max());
}

void SdlHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    for (;;) {
        if (video_->isOpen()) serviceWindow(keys, deadlineUs);
        if (wakeOnKey && !keys.empty()) return;
        const int64_t now = clock_.nowUs();
        if (now >= deadlineUs) return;
        int64_t wakeUs = deadlineUs;
        if (video_->isOpen() && video_->presentFitsBefore(deadlineUs))
            wakeUs = std::min(wakeUs, video_->nextPresentUs());
        if (!wakeOnKey || !video_->isOpen()) {
            // Nothing to be woken by: one precise sleep, and the input that came meanwhile is
            // taken on waking.
            clock_.sleepUntilUs(std::min(wakeUs, now + kSleepSliceUs));
            continue;
        }
        const int64_t eventWaitUs = wakeUs - now - kEventWaitMarginUs;
        if (eventWaitUs >= 1000) {
            // Asleep in the event queue, woken by any input.
            SDL_WaitEventTimeout(nullptr,
                                 static_cast<int>(std::min<int64_t>(eventWaitUs / 1000, 1000)));
        } else {
            clock_.sleepUntilUs(std::min(wakeUs, now + kKeyLookUs));
        }
    }
}

}  // namespace morvex
