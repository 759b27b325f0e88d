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
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/sim_output.h"
#include "hosts/shared/sim_script.h"
#include "platform/key_codes.h"
#include "platform/memory_files.h"
#include "platform/palette.h"
#include "platform/screen_services.h"
#include "tests/read_file.h"
#include "tests/replay_feed_test_support.h"
#include "tests/temp_dir.h"
#include "xvfb/recording_replay.h"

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
    int emptyLooks;  // the looks at the keyboard before the keys come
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
// time and the number of the look since the wait; a key that finds the buffer full is lost, as on
// the PC, and is not recorded. A wait that is already over is a look as well.
TEST_P(SdlHostWorking, KeysThatComeWhileTheProgramWorksReachItsNextLook) {
    const WorkingCase& c = GetParam();
    for (int i = 0; i < c.emptyLooks; ++i) {
        if (i % 2)
            host_->waitUntil(kStartUs, false, keys_);
        else
            host_->pump(keys_);
    }
    ASSERT_TRUE(keys_.empty());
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
        WorkingCase{
            "One", 0, {{SDLK_DOWN, SDL_SCANCODE_DOWN}}, {"Down"}, "wait 20\nlook 1\nkey Down\n"},
        WorkingCase{"TwoAtTheFourthLook",
                    3,
                    {{SDLK_LEFT, SDL_SCANCODE_LEFT}, {SDLK_RETURN, SDL_SCANCODE_RETURN}},
                    {"Left", "Enter"},
                    "wait 20\nlook 4\nkey Left Enter\n"},
        WorkingCase{"MoreThanTheBufferHolds", 1, sixteenArrows(), fifteenArrows(),
                    "wait 20\nlook 2\nkey Up Down Left Right Up Down Left Right Up Down Left "
                    "Right Up Down Left\n"}),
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

// A game played in the window host, its keys pressed as the program's clock reaches their times,
// Down after Down until the well is full; the moment the last landing has drawn the banner's box,
// Enter, which the banner's first look at the keyboard drains. Its run ends at the first wait
// that lets time pass some 600 ms into the banner.
struct GameOver {};

class LandingHost : public SdlHost {
  public:
    static constexpr int64_t kFirstKeyUs = 400000;
    static constexpr int64_t kDropEveryUs = 250000;
    static constexpr int64_t kBannerShownUs = 600000;
    // Long enough for any well to fill.
    static constexpr int64_t kGiveUpUs = 60000000;

    void watch(const ScreenServices& screen) { screen_ = &screen; }
    bool drained() const { return drainKeyPressed_; }

    void pump(KeyQueue& keys) override {
        press();
        SdlHost::pump(keys);
    }
    void waitUntil(int64_t deadlineUs, bool wakeOnKey, KeyQueue& keys) override {
        const bool letsTimePass = deadlineUs > nowUs() && !(wakeOnKey && !keys.empty());
        if (letsTimePass && (nowUs() >= stopUs_ || nowUs() >= kGiveUpUs)) throw GameOver{};
        press();
        SdlHost::waitUntil(deadlineUs, wakeOnKey, keys);
    }

  private:
    // The box of the game-over banner, on the page the program draws on.
    bool bannerDrawn() const {
        const uint8_t* page = screen_->page(screen_->activePage());
        const auto at = [&](int x, int y) { return page[y * ScreenServices::kWidth + x]; };
        return at(215, 155) == kBlack && at(216, 156) == kWhite && at(429, 189) == kWhite &&
               at(430, 190) == kBlack;
    }
    void press() {
        if (drainKeyPressed_) return;
        if (screen_ && bannerDrawn()) {
            pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
            drainKeyPressed_ = true;
            stopUs_ = nowUs() + kBannerShownUs;
            return;
        }
        if (nowUs() < nextKeyUs_) return;
        if (nextKeyUs_ == kFirstKeyUs)
            pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        else
            pushKey(SDLK_DOWN, SDL_SCANCODE_DOWN);
        nextKeyUs_ += kDropEveryUs;
    }

    const ScreenServices* screen_ = nullptr;
    int64_t nextKeyUs_ = kFirstKeyUs;
    bool drainKeyPressed_ = false;
    int64_t stopUs_ = std::numeric_limits<int64_t>::max();
};

std::vector<uint8_t> visualPage(const ScreenServices& screen) {
    const uint8_t* page = screen.page(screen.visualPage());
    return {page, page + ScreenServices::kWidth * ScreenServices::kHeight};
}

// The key pressed while the last landing draws is taken at the banner's drain, a look at the
// keyboard with no wait before it: the banner stays, and the recording says at which look the
// key came, so that the headless runner and the window's replay feed, given the recording, drain
// it there too and show the same picture and state at the same program time.
TEST(SdlHostGame, AKeyPressedWhileTheLastLandingDrawsReachesTheBannersDrainAndReplaysSo) {
    testing::TempDir dir;
    const std::string path = dir.file("game.sim");
    LandingHost host;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    auto owned = std::make_unique<KeyRecorder>();
    KeyRecorder& recorder = *owned;
    std::string reason;
    ASSERT_TRUE(recorder.open(path, kSeed, reason)) << reason;
    host.record(kSeed, std::move(owned));
    MemoryFiles files("/window-game-in-memory");
    Program program(host, "/window-game-in-memory", &files);
    host.watch(program.screen);
    EXPECT_THROW(runProgram(program), GameOver);
    ASSERT_TRUE(host.drained()) << "the game did not end";
    const int64_t endUs = host.nowUs();
    recorder.finish(endUs);

    // In the window: drained, the banner still up.
    EXPECT_EQ(program.lastKey, kKeyEnter);
    const std::vector<uint8_t> shown = visualPage(program.screen);
    EXPECT_EQ(shown[160 * ScreenServices::kWidth + 220], kWhite) << "the banner has gone";
    const std::string recording = testing::readFile(path);
    const size_t lastKey = recording.rfind("\nkey Enter\n");
    ASSERT_NE(lastKey, std::string::npos) << recording;
    const size_t lookLine = recording.rfind("\nlook ", lastKey);
    EXPECT_TRUE(lookLine != std::string::npos && recording.find('\n', lookLine + 1) == lastKey)
        << "the drained key has no look line:\n"
        << recording.substr(recording.size() > 300 ? recording.size() - 300 : 0);

    // The headless runner.
    testing::RecordingReplay runner(recording);
    EXPECT_EQ(runner.sim().clockUs(), endUs);
    EXPECT_TRUE(runner.visual() == shown) << "the runner's picture differs";
    EXPECT_EQ(stateJson(runner.program(), runner.sim().clockUs()), stateJson(program, endUs));

    // The window's replay feed.
    std::vector<SimCommand> commands;
    std::istringstream lines(recording);
    std::string line;
    std::getline(lines, line);
    for (std::string error; std::getline(lines, line);) {
        SimCommand command;
        ASSERT_TRUE(parseScriptLine(line, command, error)) << line << ": " << error;
        commands.push_back(command);
    }
    testing::FeedHost feedHost(commands, kSeed);
    MemoryFiles feedFiles("/feed-game-in-memory");
    Program fed(feedHost, "/feed-game-in-memory", &feedFiles);
    EXPECT_THROW(runProgram(fed), testing::RecordingOver);
    EXPECT_EQ(feedHost.nowUs(), endUs);
    EXPECT_TRUE(visualPage(fed.screen) == shown) << "the feed's picture differs";
    EXPECT_EQ(stateJson(fed, feedHost.nowUs()), stateJson(program, endUs));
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
