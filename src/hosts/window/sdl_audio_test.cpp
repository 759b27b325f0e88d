// SPDX-License-Identifier: GPL-2.0-or-later
// The sound device rests once nothing has sounded for a while. SDL's close of a device waits
// for its sound thread and then for two buffers to drain, which the game must not wait for; and
// the tone that wakes the device again opens a new one only once the old one has closed. The
// device calls here are the test's own: each close waits at a gate that the test opens.
#include "hosts/window/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace morvex {
namespace {

using namespace std::chrono_literals;

// Longer than a close that is waited for could ever be mistaken for one that is not.
constexpr auto kGateMost = 5s;
constexpr int64_t kLongQuietUs = 60 * 1000000LL;
constexpr SDL_AudioDeviceID kDevice = 7;

// The test's sound device: each open notes how many closes had ended by then; each close
// waits at the gate, and notes whether the gate was opened while it waited.
class FakeDevice {
  public:
    AudioDeviceCalls calls() {
        return {[this](const SDL_AudioSpec&) {
                    std::lock_guard lock(mutex_);
                    closesBeforeOpen_.push_back(closes_);
                    return kDevice;
                },
                [this](SDL_AudioDeviceID) {
                    std::unique_lock lock(mutex_);
                    if (!gate_.wait_for(lock, kGateMost, [this] { return open_; }))
                        gateStayedShut_ = true;
                    ++closes_;
                }};
    }
    void openGate() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        gate_.notify_all();
    }
    std::vector<int> closesBeforeOpen() {
        std::lock_guard lock(mutex_);
        return closesBeforeOpen_;
    }
    bool gateStayedShut() {
        std::lock_guard lock(mutex_);
        return gateStayedShut_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable gate_;
    bool open_ = false;
    bool gateStayedShut_ = false;
    int closes_ = 0;
    std::vector<int> closesBeforeOpen_;
};

class SdlAudioRest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The device calls are the test's, but SDL's sound subsystem is started as in the game.
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        SDL_SetMainReady();
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }

    MonotonicClock clock_;
    FakeDevice device_;
};

TEST_F(SdlAudioRest, TheGameGoesOnWhileTheRestingDeviceCloses) {
    {
        SdlAudio audio(clock_, 100, device_.calls());
        audio.open();
        ASSERT_EQ(device_.closesBeforeOpen(), std::vector<int>{0});
        // Nothing has sounded for a minute: the device rests, and its close starts.
        audio.restIfQuiet(kLongQuietUs);
        // Only now may the close end: a rest that waited for it would have found the gate shut.
        device_.openGate();
    }
    EXPECT_FALSE(device_.gateStayedShut());
}

TEST_F(SdlAudioRest, TheToneThatWakesTheDeviceOpensItOnceTheOldOneHasClosed) {
    SdlAudio audio(clock_, 100, device_.calls());
    audio.open();
    audio.restIfQuiet(kLongQuietUs);
    // The close ends a moment after the tone comes, and the new device opens after it.
    std::thread opener([this] {
        std::this_thread::sleep_for(100ms);
        device_.openGate();
    });
    audio.setTone(kLongQuietUs, 440);
    opener.join();
    EXPECT_EQ(device_.closesBeforeOpen(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(device_.gateStayedShut());
}

}  // namespace
}  // namespace morvex
