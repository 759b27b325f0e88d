#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/program_exit.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_video.h"

namespace morvex {

namespace {

// Without a window there is nothing to wake a wait early; it sleeps in slices of this.
constexpr int64_t kSleepSliceUs = 100000;

}  // namespace

SdlHost::SdlHost() {
    SDL_SetMainReady();
    SDL_Init(0);
    audio_ = std::make_unique<SdlAudio>(clock_);
    video_ = std::make_unique<SdlVideo>();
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

void SdlHost::pump(KeyQueue& keys) {
    if (!video_->isOpen()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event, keys);
    video_->presentIfDue(clock_.nowUs());
}

void SdlHost::waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) {
    for (;;) {
        pump(keys);
        if (wakeOnKey && !keys.empty()) return;
        const int64_t now = clock_.nowUs();
        if (now >= deadlineUs) return;
        if (!video_->isOpen()) {
            clock_.sleepUntilUs(std::min(deadlineUs, now + kSleepSliceUs));
            continue;
        }
        int64_t wakeUs = deadlineUs;
        if (video_->hasPending()) wakeUs = std::min(wakeUs, video_->nextPresentUs());
        const int64_t waitUs = wakeUs - now;
        if (waitUs >= 1000) {
            // Whole milliseconds asleep in the event queue, woken by any input; the rest of a
            // deadline is slept precisely on the next pass.
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>(waitUs / 1000, 1000)));
        } else if (waitUs > 0) {
            clock_.sleepUntilUs(wakeUs);
        }
    }
}

}  // namespace morvex
