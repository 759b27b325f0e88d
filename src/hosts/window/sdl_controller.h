// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers, plugged in and out while the game runs: the pad and the left stick stand
// for the arrow keys, the face buttons for Enter and Space, Back for Esc, and Start for the
// Pause key, as a player of a pad expects.
// Each controller event becomes a key going down or up, which the host treats like the
// keyboard's, so every screen answers a controller as it answers the keys.
// While none is plugged in, SDL is told not to read the devices at each look at the window's
// events (two device polls each, at every frame); the host asks for a look for new ones every
// kDeviceLookIntervalUs instead.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <map>

#include "platform/pc_keyboard.h"

namespace morvex {

// Keys of the controllers are numbered apart from the keyboard's scan codes.
inline constexpr uint32_t kControllerKeyBase = 0x10000;

struct ControllerKey {
    enum class Change : uint8_t { None, Down, Up, AllUp };
    Change change = Change::None;
    uint32_t key = 0;  // which key, for its repeat
    NamedKey named = NamedKey::None;
    // The button stands for the Pause key.
    bool pause = false;
};

class SdlController {
  public:
    SdlController() = default;
    ~SdlController();
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

    // How often, with none plugged in, the host looks for a controller plugged in meanwhile.
    static constexpr int64_t kDeviceLookIntervalUs = 250000;

    // Starts looking for controllers, the first time only; those plugged in already are then
    // reported as added.
    void open();
    // Before the host reads the window's events at nowUs: with none plugged in, looks for new
    // devices once every kDeviceLookIntervalUs; their events then come with the window's.
    void lookForDevices(int64_t nowUs);
    // What a controller event does; controllers plugged in or out are opened or closed here.
    ControllerKey handleEvent(const SDL_Event& event);
    // Whether any joystick is plugged in, as its events last told: SDL then polls the devices
    // while it waits, so the host must let it. Kept here, so that no waking has to ask SDL.
    bool anyPlugged() const { return anyPlugged_; }

  private:
    struct Stick {
        int8_t x = 0;  // -1 left, 0 centred, 1 right
        int8_t y = 0;  // -1 up, 0 centred, 1 down
    };
    ControllerKey stickMoved(SDL_JoystickID id, uint8_t axis, int16_t value);
    // SDL reads the devices at each look at the events only while one is plugged in.
    void pluggedChanged();

    bool opened_ = false;
    bool initialised_ = false;
    bool anyPlugged_ = false;
    int64_t lastDeviceLookUs_ = 0;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<SDL_JoystickID, Stick> sticks_;
};

}  // namespace morvex
