// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/window_replay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/program.h"
#include "hosts/headless/sim_runner.h"
#include "hosts/shared/monotonic_clock.h"
#include "hosts/shared/whole_file.h"
#include "hosts/window/hidden_window.h"
#include "hosts/window/sdl_audio.h"
#include "hosts/window/sdl_video.h"
#include "platform/memory_files.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {

namespace {

// Where the replayed program keeps its files: in memory, under a path that no disk holds, so
// that a call that missed the memory would fail instead of touching a real file.
constexpr const char* kMemoryDirectory = "/morvex-replay-in-memory";
// The program runs at most this far behind the wall clock between looks at the window; a tone
// it makes meanwhile still sounds at its stamp, well within the sound's fixed latency.
constexpr int64_t kStepUs = 4000;
// Once the recording is over the window only waits for its end, looking this often.
constexpr int kHoldLookMs = 100;
constexpr int kStatusEnded = 0;
constexpr int kStatusNoWindow = 1;

// The file's bytes into files under the same name, when there is such a file.
void copyIntoMemory(const std::string& directory, const char* name, MemoryFiles& files) {
    std::string bytes;
    // A file that cannot be read whole is one the program would not have read either.
    if (readWholeFile(directory + "/" + name, bytes))
        files.put(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool endsReplay(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN:
            return event.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                   (event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL));
        default:
            return false;
    }
}

class WindowReplay {
  public:
    explicit WindowReplay(const DesktopSettings& settings)
        : audio_(clock_, settings.volumePercent), video_(clock_, settings) {}
    int run(const ScriptFile& script, uint32_t seed, const std::string& directory);

  private:
    // Takes one of the window's events; false when it ends the replay.
    bool handle(const SDL_Event& event);
    // Takes the window's events and presents what is due; false once the replay is to end.
    bool serviceWindow();
    // Runs the program on to script time targetUs as the wall clock reaches it; false once the
    // replay is to end.
    bool runTo(int64_t targetUs);
    void holdUntilEnded();

    MonotonicClock clock_;
    SdlAudio audio_;
    SdlVideo video_;
    MemoryFiles files_{kMemoryDirectory};
    std::unique_ptr<SimRunner> runner_;
    // The wall time at which the script's clock stood at 0.
    int64_t startUs_ = 0;
};

int WindowReplay::run(const ScriptFile& script, uint32_t seed, const std::string& directory) {
    std::string reason;
    if (!video_.open(reason)) {
        std::fprintf(stderr, "morvex: no window for the replay: %s\n", reason.c_str());
        return kStatusNoWindow;
    }
    copyIntoMemory(directory, kKeyFileName, files_);
    copyIntoMemory(directory, kHighScoreFileName, files_);
    SimOptions options;
    options.directory = kMemoryDirectory;
    options.seed = seed;
    options.calls = &files_;
    options.toneOutput = [this](const ToneChange& change) {
        audio_.setTone(startUs_ + change.atUs, change.hz);
    };
    startUs_ = clock_.nowUs();
    runner_ = std::make_unique<SimRunner>(options);
    video_.attach(runner_->program().screen);

    for (const SimCommand& command : script.commands) {
        switch (command.kind) {
            case SimCommand::Kind::Key:
                runner_->typeKeys(command.keys);
                break;
            case SimCommand::Kind::Wait:
                if (!runTo(runner_->clockUs() + command.waitUs)) return kStatusEnded;
                break;
            default:
                // The rest of a script writes pictures and logs, which a replay does not.
                break;
        }
        // The recorded program ended: so does its window.
        if (runner_->exited()) return kStatusEnded;
    }
    holdUntilEnded();
    return kStatusEnded;
}

bool WindowReplay::handle(const SDL_Event& event) {
    if (endsReplay(event)) return false;
    if (event.type == SDL_WINDOWEVENT) video_.handleWindowEvent(event.window);
    return true;
}

bool WindowReplay::serviceWindow() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        if (!handle(event)) return false;
    // Nobody sees the replay: it stands still, silent, until the window shows again.
    if (!standStillWhileHidden(clock_, audio_, video_,
                               [this](const SDL_Event& e) { return handle(e); }))
        return false;
    const int64_t now = clock_.nowUs();
    video_.presentIfDue(now);
    if (video_.hasPresented()) audio_.open();
    audio_.restIfQuiet(now);
    return true;
}

bool WindowReplay::runTo(int64_t targetUs) {
    while (!runner_->exited() && runner_->clockUs() < targetUs) {
        if (!serviceWindow()) return false;
        const int64_t scriptUs = runner_->clockUs();
        const int64_t wallUs = clock_.nowUs() - startUs_;
        // A step at a time, or the rest of the wait: one wake-up for each.
        const int64_t dueUs = std::min(targetUs, scriptUs + kStepUs);
        if (wallUs >= dueUs) {
            runner_->runFor(std::min(targetUs, wallUs) - scriptUs);
            continue;
        }
        int64_t wakeUs = startUs_ + dueUs;
        if (video_.hasPending()) wakeUs = std::min(wakeUs, video_.nextPresentUs());
        clock_.sleepUntilUs(wakeUs);
    }
    return true;
}

// The last picture stays, in silence, until the viewer ends the replay.
void WindowReplay::holdUntilEnded() {
    audio_.setTone(clock_.nowUs(), 0);
    video_.setTitle(kReplayEndedTitle);
    // Woken by the next event, which the look after takes.
    while (serviceWindow()) SDL_WaitEventTimeout(nullptr, kHoldLookMs);
}

}  // namespace

int replayInWindow(const ScriptFile& script, uint32_t seed, const std::string& directory,
                   const DesktopSettings& settings) {
    SDL_SetMainReady();
    SDL_Init(0);
    int status = kStatusEnded;
    {
        WindowReplay replay(settings);
        status = replay.run(script, seed, directory);
    }
    SDL_Quit();
    return status;
}

}  // namespace morvex
