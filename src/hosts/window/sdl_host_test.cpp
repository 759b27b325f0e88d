// SPDX-License-Identifier: GPL-2.0-or-later
// Where keys reach the program on the real machine: in its next look at the keyboard, stamped
// with the program time at which it could first see them, which is also the time the recording
// gives them. SDL's dummy
// video driver stands in for a display; the keys are pushed into SDL's queue as the window's
// would be.
#include "hosts/window/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hosts/shared/sim_script.h"
#include "platform/screen_services.h"
#include "testing/read_file.h"
#include "testing/temp_dir.h"

namespace morvex {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kSeed = 4242;
// Program time of the first wait, which every test passes before its keys come.
constexpr int64_t kStartUs = 20000;

// A key pressed and let go again, as the window reports it.
void pushKey(SDL_Keycode sym, SDL_Scancode scancode) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
}

int keyEventsInSdlQueue() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
}

std::vector<std::string> namesOf(KeyQueue& keys) {
    std::vector<std::string> names;
    while (!keys.empty()) names.push_back(keyName(keys.pop()));
    return names;
}

class SdlHostKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        hostMade_ = std::chrono::steady_clock::now();
        host_ = std::make_unique<SdlHost>();
        // Over any driver the environment names; SDL forgets its hints at SDL_Quit, so each
        // test's host is told anew.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        auto recorder = std::make_unique<KeyRecorder>();
        std::string reason;
        ASSERT_TRUE(recorder->open(recording_, kSeed, reason)) << reason;
        host_->record(kSeed, std::move(recorder));
        screen_ = std::make_unique<ScreenServices>(*host_);
        host_->attachScreen(*screen_);
        ASSERT_TRUE(host_->openDisplay(reason)) << reason;
        host_->waitUntil(kStartUs, false, keys_);
        ASSERT_EQ(host_->nowUs(), kStartUs);
        ASSERT_TRUE(keys_.empty());
    }
    void TearDown() override {
        screen_.reset();
        host_.reset();
    }

    std::string recording() const { return testing::readFile(recording_); }

    // Before the host's clock began.
    std::chrono::steady_clock::time_point hostMade_;
    testing::TempDir dir_;
    const std::string recording_ = dir_.file("keys.sim");
    std::unique_ptr<SdlHost> host_;
    std::unique_ptr<ScreenServices> screen_;
    KeyQueue keys_;
};

// Keys pressed while the program works, with no wait between them and the program's next look
// at the keyboard.
struct WorkingCase {
    const char* name;
    std::vector<std::pair<SDL_Keycode, SDL_Scancode>> pressed;
    std::vector<std::string> taken;  // what the buffer holds after the look
    std::string recorded;            // the recording's lines after its header
};
void PrintTo(const WorkingCase& c, std::ostream* os) {
    *os << c.name;
}

class SdlHostWorking : public SdlHostKeys, public ::testing::WithParamInterface<WorkingCase> {};

// The program looks at the keyboard between two steps of its work: the keys that came meanwhile
// are in its buffer at once, at the program time it stands at, and the recording gives them that
// time; a key that finds the buffer full is lost, as on the PC, and is not recorded.
TEST_P(SdlHostWorking, KeysThatComeWhileTheProgramWorksReachItsNextLook) {
    const WorkingCase& c = GetParam();
    for (const auto& [sym, scancode] : c.pressed) pushKey(sym, scancode);
    host_->pump(keys_);
    EXPECT_EQ(keyEventsInSdlQueue(), 0);
    EXPECT_EQ(namesOf(keys_), c.taken);
    EXPECT_EQ(host_->nowUs(), kStartUs);
    EXPECT_EQ(recording(), recordingHeader(kSeed) + "\n" + c.recorded);
    // The next wait finds nothing more to take.
    host_->waitUntil(kStartUs + 1, false, keys_);
    EXPECT_TRUE(keys_.empty());
    EXPECT_EQ(recording(), recordingHeader(kSeed) + "\n" + c.recorded);
}

// The four arrows four times over: one key more than the buffer holds.
std::vector<std::pair<SDL_Keycode, SDL_Scancode>> sixteenArrows() {
    std::vector<std::pair<SDL_Keycode, SDL_Scancode>> keys;
    for (int round = 0; round < 4; ++round) {
        keys.emplace_back(SDLK_UP, SDL_SCANCODE_UP);
        keys.emplace_back(SDLK_DOWN, SDL_SCANCODE_DOWN);
        keys.emplace_back(SDLK_LEFT, SDL_SCANCODE_LEFT);
        keys.emplace_back(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    }
    return keys;
}
std::vector<std::string> fifteenArrows() {
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i)
        names.push_back(std::vector<std::string>{"Up", "Down", "Left", "Right"}[i % 4]);
    return names;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlHostWorking,
    ::testing::Values(
        WorkingCase{"One", {{SDLK_DOWN, SDL_SCANCODE_DOWN}}, {"Down"}, "wait 20\nkey Down\n"},
        WorkingCase{"Two",
                    {{SDLK_LEFT, SDL_SCANCODE_LEFT}, {SDLK_RETURN, SDL_SCANCODE_RETURN}},
                    {"Left", "Enter"},
                    "wait 20\nkey Left Enter\n"},
        WorkingCase{"MoreThanTheBufferHolds", sixteenArrows(), fifteenArrows(),
                    "wait 20\nkey Up Down Left Right Up Down Left Right Up Down Left Right Up "
                    "Down Left\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SdlHostKeys, AKeyThatComesInAWaitForKeysIsTakenAtTheProgramTimeItCame) {
    constexpr auto kPressAfter = 60ms;
    constexpr int64_t kDeadlineUs = kStartUs + 2000000;
    std::thread player([&] {
        std::this_thread::sleep_for(kPressAfter);
        pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
    });
    host_->waitUntil(kDeadlineUs, true, keys_);
    const auto waitEnds = std::chrono::steady_clock::now();
    player.join();
    EXPECT_EQ(namesOf(keys_), (std::vector<std::string>{"Down"}));
    // The wait ends with the key, its program time then the key's: no earlier than the press,
    // and the program's clock never ahead of the wall clock's time since the host began.
    const int64_t stampUs = host_->nowUs();
    const int64_t wallUs =
        std::chrono::duration_cast<std::chrono::microseconds>(waitEnds - hostMade_).count();
    EXPECT_GE(stampUs - kStartUs, std::chrono::microseconds(kPressAfter).count());
    EXPECT_LE(stampUs, wallUs);
    EXPECT_EQ(recording(), recordingHeader(kSeed) + "\nwait " + formatMs(stampUs) + "\nkey Down\n");
}

// The screen saver is held off while the game is shown, from its first picture on, unless the
// player's own SDL setting allows it.
struct ScreenSaverCase {
    const char* allowSetting;  // SDL_VIDEO_ALLOW_SCREENSAVER, or none
    bool heldOff;
};

class SdlHostScreenSaver : public ::testing::TestWithParam<ScreenSaverCase> {
  protected:
    void TearDown() override { ::unsetenv("SDL_VIDEO_ALLOW_SCREENSAVER"); }
};

TEST_P(SdlHostScreenSaver, IsHeldOffOnceThePictureIsShownUnlessThePlayerAllowsIt) {
    const ScreenSaverCase c = GetParam();
    if (c.allowSetting)
        ::setenv("SDL_VIDEO_ALLOW_SCREENSAVER", c.allowSetting, 1);
    else
        ::unsetenv("SDL_VIDEO_ALLOW_SCREENSAVER");
    SdlHost host;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ScreenServices screen(host);
    host.attachScreen(screen);
    std::string reason;
    ASSERT_TRUE(host.openDisplay(reason)) << reason;
    KeyQueue keys;
    // The first wait shows the first picture.
    host.waitUntil(kStartUs, false, keys);
    EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_FALSE, c.heldOff);
}

INSTANTIATE_TEST_SUITE_P(Settings, SdlHostScreenSaver,
                         ::testing::Values(ScreenSaverCase{nullptr, true},
                                           ScreenSaverCase{"0", true},
                                           ScreenSaverCase{"1", false}));

}  // namespace
}  // namespace morvex
