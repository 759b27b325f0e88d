// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/sdl_controller.h"

#include <cstdlib>

namespace morvex {

namespace {

// The stick counts as pushed past about half its travel and as back once under a quarter, so
// that a stick held near the line does not chatter.
constexpr int kStickPushed = 16384;
constexpr int kStickReleased = 8192;

// Stick keys are numbered after the last button, so an axis never shares an id with a button: the
// X axis, 0 in SDL, takes the base itself and the Y axis the next id.
constexpr uint32_t kStickKeyBase = kControllerKeyBase + SDL_CONTROLLER_BUTTON_MAX;

// None covers Start too, which handleEvent reports as the pause key instead.
NamedKey keyOfButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return NamedKey::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return NamedKey::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return NamedKey::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return NamedKey::Right;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_Y:
            return NamedKey::Enter;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_X:
            return NamedKey::Space;
        case SDL_CONTROLLER_BUTTON_BACK:
            return NamedKey::Escape;
        default:
            return NamedKey::None;
    }
}

// Where a stick axis now stands, from where it stood: -1, 0 or 1.
int8_t stickPosition(int8_t was, int16_t value) {
    // The threshold depends on the last position: 10000 leaves a centred stick at 0 but keeps one
    // at 1 where it is, and 8191 brings that one back to 0. From 1, a swing to -10000 gives -1 at
    // once, without a 0 between.
    const int reach = was == 0 ? kStickPushed : kStickReleased;
    if (value >= reach || (was > 0 && value > kStickReleased)) return 1;
    if (value <= -reach || (was < 0 && value < -kStickReleased)) return -1;
    return 0;
}

}  // namespace

// Controllers are closed while their subsystem still runs, and the subsystem is quit only if its
// start succeeded, since SDL counts starts and quits.
SdlController::~SdlController() {
    for (const auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Marked as opened before the attempt, so a failed start is not tried again.
void SdlController::open() {
    if (opened_) return;
    opened_ = true;
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    pluggedChanged();
}

// With the hint at 0, SDL's event loop leaves the joysticks alone, which spares that work while
// none is plugged in; lookForDevices then has to find new ones.
void SdlController::pluggedChanged() {
    anyPlugged_ = initialised_ && SDL_NumJoysticks() > 0;
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, anyPlugged_ ? "1" : "0");
}

// The update queues SDL's device-added event for a new joystick; once handleEvent gets it,
// pluggedChanged turns the automatic updates on and this polling stops.
void SdlController::lookForDevices(int64_t nowUs) {
    if (!initialised_ || anyPlugged_ || nowUs - lastDeviceLookUs_ < kDeviceLookIntervalUs) return;
    lastDeviceLookUs_ = nowUs;
    SDL_JoystickUpdate();
}

ControllerKey SdlController::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            pluggedChanged();
            return {};
        case SDL_CONTROLLERDEVICEADDED: {
            // Here which is a device index, but in the removal and input events it is an instance
            // id, so the map is keyed by the instance id.
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id =
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                if (controllers_.count(id)) {
                    SDL_GameControllerClose(controller);  // reported twice: opened already
                } else {
                    controllers_[id] = controller;
                }
            }
            return {};
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = controllers_.find(event.cdevice.which);
            if (found != controllers_.end()) {
                SDL_GameControllerClose(found->second);
                controllers_.erase(found);
            }
            // Forgets the stick's position, so that no stale push is left under this id.
            sticks_.erase(event.cdevice.which);
            // No repeat outlives the controller that held its key.
            return {ControllerKey::Change::AllUp, 0, NamedKey::None};
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const NamedKey named = keyOfButton(event.cbutton.button);
            const bool pause = event.cbutton.button == SDL_CONTROLLER_BUTTON_START;
            if (named == NamedKey::None && !pause) return {};
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            return {down ? ControllerKey::Change::Down : ControllerKey::Change::Up,
                    kControllerKeyBase + event.cbutton.button, named, pause};
        }
        case SDL_CONTROLLERAXISMOTION:
            return stickMoved(event.caxis.which, event.caxis.axis, event.caxis.value);
        default:
            return {};
    }
}

// The left stick gives one arrow at a time: its newest push.
ControllerKey SdlController::stickMoved(SDL_JoystickID id, uint8_t axis, int16_t value) {
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return {};
    Stick& stick = sticks_[id];
    int8_t& position = axis == SDL_CONTROLLER_AXIS_LEFTX ? stick.x : stick.y;
    const int8_t now = stickPosition(position, value);
    // Motion within the same position reports nothing, so a held stick gives one Down however much
    // its value wavers.
    if (now == position) return {};
    position = now;
    if (now == 0) return {ControllerKey::Change::Up, kStickKeyBase + axis, NamedKey::None};
    NamedKey named;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        named = now < 0 ? NamedKey::Left : NamedKey::Right;
    else
        named = now < 0 ? NamedKey::Up : NamedKey::Down;
    // A push straight from one side to the other is a second Down with the same id and a new
    // arrow, with no Up before it.
    return {ControllerKey::Change::Down, kStickKeyBase + axis, named};
}

}  // namespace morvex
