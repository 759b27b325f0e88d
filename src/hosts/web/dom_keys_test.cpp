// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's keydown reports into the PC's keystrokes, through the desktop's keyboard.
#include "hosts/web/dom_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/drain_keys.h"

namespace morvex {
namespace {

using testing::drain;

struct DomCase {
    std::string name;
    std::string key;
    std::string code;
    bool ctrl = false;
    bool leftAlt = false;
    std::string keystrokes;
    bool togglesFullScreen = false;
    bool altGraph = false;
};
void PrintTo(const DomCase& c, std::ostream* os) {
    *os << c.name;
}

class DomKeys : public ::testing::TestWithParam<DomCase> {};

TEST_P(DomKeys, GiveThePcKeystrokes) {
    const DomCase& c = GetParam();
    PcKeyboard keyboard;
    KeyQueue keys;
    const WindowRequest request =
        deliverKeyDown(keyboard, {c.key, c.code, c.ctrl, c.leftAlt, c.altGraph}, keys);
    EXPECT_EQ(drain(keys), c.keystrokes);
    EXPECT_EQ(request == WindowRequest::ToggleFullScreen, c.togglesFullScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Keydowns, DomKeys,
    ::testing::Values(
        DomCase{"ArrowUp", "ArrowUp", "ArrowUp", false, false, "0 72"},
        DomCase{"ArrowLeft", "ArrowLeft", "ArrowLeft", false, false, "0 75"},
        DomCase{"ArrowRight", "ArrowRight", "ArrowRight", false, false, "0 77"},
        DomCase{"ArrowDown", "ArrowDown", "ArrowDown", false, false, "0 80"},
        // The keypad with Num Lock off reports the cursor keys; with it on, digits as text.
        DomCase{"KeypadUpNumLockOff", "ArrowUp", "Numpad8", false, false, "0 72"},
        DomCase{"KeypadDigitNumLockOn", "8", "Numpad8", false, false, "56"},
        DomCase{"F1", "F1", "F1", false, false, "0 59"},
        DomCase{"F10", "F10", "F10", false, false, "0 68"},
        DomCase{"F12", "F12", "F12", false, false, "0 134"},
        DomCase{"Enter", "Enter", "Enter", false, false, "13"},
        DomCase{"KeypadEnter", "Enter", "NumpadEnter", false, false, "13"},
        DomCase{"Escape", "Escape", "Escape", false, false, "27"},
        DomCase{"Backspace", "Backspace", "Backspace", false, false, "8"},
        DomCase{"Tab", "Tab", "Tab", false, false, "9"},
        DomCase{"Space", " ", "Space", false, false, "32"},
        DomCase{"LowerCaseLetter", "p", "KeyP", false, false, "112"},
        DomCase{"UpperCaseLetter", "P", "KeyP", false, false, "80"},
        DomCase{"CtrlQ", "q", "KeyQ", true, false, "17"},
        DomCase{"CtrlSWithShift", "S", "KeyS", true, false, "19"},
        DomCase{"AltX", "x", "KeyX", false, true, "0 45"},
        DomCase{"AltEnterIsTheWindows", "Enter", "Enter", false, true, "", true},
        DomCase{"CtrlAltEnterIsAnEnter", "Enter", "Enter", true, true, "13"},
        // A French layout's A key (where Q is on a US one) is an A, by its value.
        DomCase{"CtrlAOnAzerty", "a", "KeyQ", true, false, "1"},
        // A Cyrillic layout: Ctrl and Alt go by the key's place, plain text by the layout.
        DomCase{"CtrlQOnCyrillic", "\xD0\xB9", "KeyQ", true, false, "17"},
        DomCase{"AltXOnCyrillic", "\xD1\x87", "KeyX", false, true, "0 45"},
        // Text is in code page 437: e acute is 130; a character it lacks types nothing.
        DomCase{"LayoutText", "\xC3\xA9", "Digit2", false, false, "130"},
        DomCase{"TextOutsideCodePage", "\xE2\x82\xAC", "KeyE", false, false, ""},
        // AltGr is not the left Alt: its character arrives as text.
        DomCase{"AltGrText", "@", "KeyQ", false, false, "64"},
        // Windows reports AltGr as Ctrl and Alt: AltGr+O on a Polish layout types o acute (162
        // in code page 437), not Ctrl-O, and AltGr+Q an @, not Ctrl-Q.
        DomCase{"AltGrAsCtrlAltTypesItsLetter", "\xC3\xB3", "KeyO", true, false, "162", false,
                true},
        DomCase{"AltGrAsCtrlAltTypesItsSign", "@", "KeyQ", true, false, "64", false, true},
        DomCase{"ModifierAlone", "Shift", "ShiftLeft", false, false, ""},
        DomCase{"DeadKey", "Dead", "BracketLeft", false, false, ""},
        DomCase{"UnknownNamedKey", "AudioVolumeUp", "AudioVolumeUp", false, false, ""}),
    [](const ::testing::TestParamInfo<DomCase>& info) { return info.param.name; });

struct KindCase {
    std::string key;
    std::string code;
    HostKeyKind kind;
};

TEST(DomKeyKinds, NameThePauseKeyAndTheModifiersAlone) {
    const std::vector<KindCase> cases = {
        {"Pause", "Pause", HostKeyKind::Pause},
        // Ctrl with Pause is Break on the PC's keyboard, still the same key.
        {"Cancel", "Pause", HostKeyKind::Pause},
        {"Shift", "ShiftLeft", HostKeyKind::Modifier},
        {"Control", "ControlRight", HostKeyKind::Modifier},
        {"Alt", "AltLeft", HostKeyKind::Modifier},
        {"AltGraph", "AltRight", HostKeyKind::Modifier},
        {"Meta", "MetaLeft", HostKeyKind::Modifier},
        {"CapsLock", "CapsLock", HostKeyKind::Modifier},
        {"NumLock", "NumLock", HostKeyKind::Modifier},
        {"ScrollLock", "ScrollLock", HostKeyKind::Modifier},
        {"a", "KeyA", HostKeyKind::Ordinary},
        {"Enter", "Enter", HostKeyKind::Ordinary},
        // The key the game gives no meaning stands in for a missing Pause key.
        {"F12", "F12", HostKeyKind::Pause},
        {"F11", "F11", HostKeyKind::Ordinary},
        {"Dead", "BracketLeft", HostKeyKind::Ordinary},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(hostKeyKindOf({c.key, c.code}), c.kind) << c.key << " " << c.code;
}

// As the desktop maps a controller: the pad and the left stick the arrows, A and Y Enter, B and
// X Space, Back Esc, Start the Pause key, the shoulders and the sticks' presses nothing.
TEST(GamepadKeys, AreTheDesktopControllersKeys) {
    const std::vector<std::pair<int, NamedKey>> cases = {
        {0, NamedKey::Enter},   {1, NamedKey::Space}, {2, NamedKey::Space},  {3, NamedKey::Enter},
        {4, NamedKey::None},    {5, NamedKey::None},  {6, NamedKey::None},   {7, NamedKey::None},
        {8, NamedKey::Escape},  {9, NamedKey::None},  {10, NamedKey::None},  {11, NamedKey::None},
        {12, NamedKey::Up},     {13, NamedKey::Down}, {14, NamedKey::Left},  {15, NamedKey::Right},
        {16, NamedKey::None},   {100, NamedKey::Up},  {101, NamedKey::Down}, {102, NamedKey::Left},
        {103, NamedKey::Right},
    };
    for (const auto& [button, named] : cases) {
        EXPECT_EQ(gamepadKeyOf(button), named) << "button " << button;
        EXPECT_EQ(gamepadPauses(button), button == 9) << "button " << button;
    }
}

TEST(DomKeyIds, AreTheKeysPlaceWhereTheBrowserGivesOne) {
    EXPECT_EQ(domKeyId("a", "KeyA"), domKeyId("A", "KeyA")) << "Shift changes the value only";
    EXPECT_NE(domKeyId("a", "KeyA"), domKeyId("b", "KeyB"));
    EXPECT_NE(domKeyId("a", ""), domKeyId("b", "")) << "a phone's keys go by value";
}

}  // namespace
}  // namespace morvex
