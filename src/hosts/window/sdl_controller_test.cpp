// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers through SDL's virtual joystick, which behaves as a plugged-in pad: plugged
// in while running, each button and the stick give the PC keystrokes of the keys they stand for.
#include "hosts/window/sdl_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_queue.h"

namespace morvex {
namespace {

class VirtualPad : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        controller_.open();
        drain();  // whatever was there before the pad
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(deviceIndex_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(deviceIndex_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (deviceIndex_ >= 0) SDL_JoystickDetachVirtual(deviceIndex_);
        drain();
        SDL_Quit();
    }

    // Runs the pending events through the controller and the PC keyboard: "0 72" for an extended
    // key, the code for a plain one; "pause" for the Pause key, "up" for a key let go, "all up"
    // when the pad went.
    std::string drain() {
        SDL_JoystickUpdate();
        std::string out;
        SDL_Event event;
        PcKeyboard keyboard;
        KeyQueue keys;
        while (SDL_PollEvent(&event)) {
            const ControllerKey key = controller_.handleEvent(event);
            if (key.change == ControllerKey::Change::Down)
                keyboard.keyDown(KeyPress{key.named}, keys);
            std::string said;
            while (!keys.empty()) {
                const Keystroke k = keys.pop();
                said += k.extended ? "0 " + std::to_string(k.scanCode) : std::to_string(k.code);
            }
            if (key.change == ControllerKey::Change::Down && key.pause) said = "pause";
            if (key.change == ControllerKey::Change::Up) said = "up";
            if (key.change == ControllerKey::Change::AllUp) said = "all up";
            if (!said.empty()) out += (out.empty() ? "" : ", ") + said;
        }
        return out;
    }
    std::string press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_PRESSED);
        std::string said = drain();
        SDL_JoystickSetVirtualButton(joystick_, button, SDL_RELEASED);
        return said + "; " + drain();
    }
    std::string stick(SDL_GameControllerAxis axis, int16_t value) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
        return drain();
    }

    SdlController controller_;
    int deviceIndex_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualPad, ButtonsGiveTheKeysTheyStandFor) {
    ASSERT_EQ(drain(), "") << "plugging in gives no key";
    EXPECT_TRUE(controller_.anyPlugged());
    struct Case {
        SDL_GameControllerButton button;
        std::string said;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "0 72; up"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "0 80; up"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "0 75; up"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "0 77; up"},
        {SDL_CONTROLLER_BUTTON_A, "13; up"},
        {SDL_CONTROLLER_BUTTON_Y, "13; up"},
        {SDL_CONTROLLER_BUTTON_B, "32; up"},
        {SDL_CONTROLLER_BUTTON_X, "32; up"},
        {SDL_CONTROLLER_BUTTON_START, "pause; up"},
        {SDL_CONTROLLER_BUTTON_BACK, "27; up"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "; "},
    };
    for (const Case& c : cases) EXPECT_EQ(press(c.button), c.said) << c.button;
}

TEST_F(VirtualPad, TheLeftStickGivesAnArrowPastHalfItsTravelAndLetsGoUnderAQuarter) {
    drain();
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 12000), "") << "not yet half way";
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 20000), "0 77");
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 12000), "") << "still held past a quarter";
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 4000), "up");
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, -32768), "0 75");
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 0), "up");
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTY, -20000), "0 72");
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTY, 20000), "0 80") << "flicked through the middle";
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767), "") << "the right stick is no arrow";
}

TEST_F(VirtualPad, UnpluggedItsKeysGoUpAndPluggedInAgainItWorks) {
    drain();
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
    EXPECT_EQ(drain(), "0 75");
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex_), 0);
    deviceIndex_ = -1;
    // SDL lets go of the pad's buttons as it goes.
    EXPECT_EQ(drain(), "up, all up");
    EXPECT_FALSE(controller_.anyPlugged());
    SetUp();
    EXPECT_EQ(drain(), "") << "plugged in again";
    EXPECT_TRUE(controller_.anyPlugged());
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), "13; up");
}

// A plugged-in pad is read at every look at the events, as the keyboard is; with none, SDL polls
// no devices there.
TEST_F(VirtualPad, SdlReadsThePadsAtEachLookOnlyWhileOneIsPluggedIn) {
    drain();
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_PumpEvents();  // no update of the joysticks asked for
    SDL_Event event;
    bool pressed = false;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        pressed = pressed || event.type == SDL_CONTROLLERBUTTONDOWN;
    EXPECT_TRUE(pressed) << "the pad's button waited for an update";
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex_), 0);
    deviceIndex_ = -1;
    drain();
    EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_AUTO_UPDATE_JOYSTICKS, SDL_TRUE))
        << "with no pad, SDL still polls the devices at every look";
}

}  // namespace
}  // namespace morvex
