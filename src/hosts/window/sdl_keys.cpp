// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/window/sdl_keys.h"

namespace morvex {

namespace {

// The keypad's keys act as the cursor keys printed on them while Num Lock is off; with it on
// they type digits, which arrive as text.
NamedKey keypadKeyOf(SDL_Keycode sym) {
    // Reached only from the default case of namedKeyOf with Num Lock off, so the lock's state is
    // not tested again here.
    switch (sym) {
        case SDLK_KP_8:
            return NamedKey::Up;
        case SDLK_KP_2:
            return NamedKey::Down;
        case SDLK_KP_4:
            return NamedKey::Left;
        case SDLK_KP_6:
            return NamedKey::Right;
        case SDLK_KP_7:
            return NamedKey::Home;
        case SDLK_KP_1:
            return NamedKey::End;
        case SDLK_KP_9:
            return NamedKey::PageUp;
        case SDLK_KP_3:
            return NamedKey::PageDown;
        case SDLK_KP_0:
            return NamedKey::Insert;
        case SDLK_KP_PERIOD:
            return NamedKey::Delete;
        default:
            // The keypad's 5 and its operator keys have no case above, so they stay unnamed even
            // with Num Lock off.
            return NamedKey::None;
    }
}

// Num Lock matters only to keys without a case here: the separate cursor keys and the function
// keys keep their names in either state.
NamedKey namedKeyOf(SDL_Keycode sym, bool numLock) {
    switch (sym) {
        case SDLK_UP:
            return NamedKey::Up;
        case SDLK_DOWN:
            return NamedKey::Down;
        case SDLK_LEFT:
            return NamedKey::Left;
        case SDLK_RIGHT:
            return NamedKey::Right;
        case SDLK_HOME:
            return NamedKey::Home;
        case SDLK_END:
            return NamedKey::End;
        case SDLK_PAGEUP:
            return NamedKey::PageUp;
        case SDLK_PAGEDOWN:
            return NamedKey::PageDown;
        case SDLK_INSERT:
            return NamedKey::Insert;
        case SDLK_DELETE:
            return NamedKey::Delete;
        case SDLK_F1:
            return NamedKey::F1;
        case SDLK_F2:
            return NamedKey::F2;
        case SDLK_F3:
            return NamedKey::F3;
        case SDLK_F4:
            return NamedKey::F4;
        case SDLK_F5:
            return NamedKey::F5;
        case SDLK_F6:
            return NamedKey::F6;
        case SDLK_F7:
            return NamedKey::F7;
        case SDLK_F8:
            return NamedKey::F8;
        case SDLK_F9:
            return NamedKey::F9;
        case SDLK_F10:
            return NamedKey::F10;
        case SDLK_F11:
            return NamedKey::F11;
        case SDLK_F12:
            return NamedKey::F12;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        // The keypad's Enter is matched here rather than in keypadKeyOf, so that it still works
        // with Num Lock on.
        case SDLK_KP_ENTER:
            return NamedKey::Enter;
        case SDLK_ESCAPE:
            return NamedKey::Escape;
        case SDLK_BACKSPACE:
            return NamedKey::Backspace;
        case SDLK_TAB:
            return NamedKey::Tab;
        default:
            // SDLK_KP_8 gives Up with Num Lock off and None with it on; a letter or digit of the
            // main block gives None either way.
            return numLock ? NamedKey::None : keypadKeyOf(sym);
    }
}

}  // namespace

KeyPress keyPressOf(const SDL_Keysym& key) {
    KeyPress press;
    press.ctrl = (key.mod & KMOD_CTRL) != 0;
    // Left Alt only, while KMOD_CTRL covers both Ctrl keys: on many layouts the right Alt is
    // AltGr, which types characters.
    press.alt = (key.mod & KMOD_LALT) != 0;
    press.named = namedKeyOf(key.sym, (key.mod & KMOD_NUM) != 0);
    // SDL's letter symbols are lower-case ASCII whatever Shift does. A symbol from 128 up falls
    // back to its place: Cyrillic 1089 on scancode 6 gives 'a' + (6 - 4), which is 'c'. ASCII
    // punctuation in a letter's place matches neither branch and sets no letter.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) {
        press.letter = static_cast<char>(key.sym);
    } else if (key.sym >= 128 && key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        // A layout without Latin letters: Ctrl and Alt combinations go by the key's place.
        press.letter = static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
    }
    return press;
}

HostKeyDown hostKeyDownOf(const SDL_KeyboardEvent& key) {
    // Every key starts as Ordinary; the symbol may then make it a Modifier, and the scancode,
    // tested last, overrides both with Pause. Auto-repeat is passed on whatever the kind.
    HostKeyDown down{key.keysym.scancode, HostKeyKind::Ordinary, key.repeat != 0};
    // Modifiers go by symbol, not by place, so a key that the layout turns into Ctrl counts as
    // one.
    switch (key.keysym.sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_SCROLLLOCK:
            down.kind = HostKeyKind::Modifier;
            break;
        default:
            break;
    }
    // F12, which the game gives no meaning, stands in for the Pause key that many keyboards
    // lack.
    if (key.keysym.scancode == SDL_SCANCODE_PAUSE || key.keysym.scancode == SDL_SCANCODE_F12)
        down.kind = HostKeyKind::Pause;
    return down;
}

}  // namespace morvex
