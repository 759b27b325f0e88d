// SPDX-License-Identifier: GPL-2.0-or-later
// Desktop key presses and typed text into the PC's keystrokes.
#include "platform/pc_keyboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/drain_keys.h"

namespace morvex {
namespace {

using testing::drain;

// One report from the desktop: a key press, or the text that followed it.
struct Report {
    // Read only when isText is false; for a text report it keeps its defaults.
    KeyPress press;
    std::string text;
    bool isText = false;
};

// Ctrl stays false here, and keyDown needs that to take Alt+Enter as the window's toggle.
Report press(NamedKey key, bool alt = false) {
    return {{key, 0, false, alt}, "", false};
}
// With neither Ctrl nor Alt, keyDown pushes nothing for a letter and leaves the keystroke to the
// text report after it.
Report letter(char c, bool ctrl = false, bool alt = false) {
    return {{NamedKey::None, c, ctrl, alt}, "", false};
}
// A press with neither a name nor a letter, such as a digit or a dead key. It pushes nothing, but
// it still clears the flag that swallows text.
Report otherKey() {
    return {{}, "", false};
}
Report text(std::string utf8) {
    return {{}, std::move(utf8), true};
}

struct KeyCase {
    std::string name;
    std::vector<Report> reports;
    // The queue's content as numbers separated by spaces; an extended key shows as 0 and then its
    // scan code, so Up is "0 72".
    std::string keystrokes;
    bool togglesFullScreen = false;
};
// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the case.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class PcKeyboardKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PcKeyboardKeys, GivesThePcKeystrokes) {
    // One keyboard serves the whole sequence, because a text report depends on the press before
    // it: Up sets the swallow flag, and the next press, of a, clears it so that its text gives 97.
    PcKeyboard keyboard;
    KeyQueue keys;
    // Gathered with |=, so a toggle from one press survives later presses that return None.
    bool toggled = false;
    for (const Report& r : GetParam().reports) {
        if (r.isText)
            keyboard.textInput(r.text, keys);
        else
            toggled |= keyboard.keyDown(r.press, keys) == WindowRequest::ToggleFullScreen;
    }
    EXPECT_EQ(drain(keys), GetParam().keystrokes);
    EXPECT_EQ(toggled, GetParam().togglesFullScreen);
}

// Ctrl with a letter gives the letter's place in the alphabet: q is 17, a is 1. Text goes through
// code page 437, where é is 130. The lambda at the end turns case names into test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyboardKeys,
    ::testing::Values(
        KeyCase{"APrintableKeyCountsOnce", {letter('q'), text("q")}, "113"},
        KeyCase{"ShiftedLetterAsTyped", {letter('q'), text("Q")}, "81"},
        KeyCase{"SpaceAndDigitsComeFromTheText",
                {otherKey(), text(" "), otherKey(), text("7")},
                "32 55"},
        KeyCase{"HeldKeyRepeats", {letter('a'), text("a"), letter('a'), text("a")}, "97 97"},
        KeyCase{
            "CtrlLetters", {letter('q', true), letter('s', true), letter('a', true)}, "17 19 1"},
        KeyCase{"CtrlLetterWhoseTextAlsoArrives", {letter('z', true), text("z")}, "26"},
        KeyCase{"AltLetters",
                {letter('x', false, true), text("x"), letter('q', false, true)},
                "0 45 0 16"},
        KeyCase{"ExtendedKeys",
                {press(NamedKey::Up), press(NamedKey::Down), press(NamedKey::Left),
                 press(NamedKey::Right), press(NamedKey::Home), press(NamedKey::End),
                 press(NamedKey::PageUp), press(NamedKey::PageDown), press(NamedKey::Insert),
                 press(NamedKey::Delete)},
                "0 72 0 80 0 75 0 77 0 71 0 79 0 73 0 81 0 82 0 83"},
        KeyCase{"FunctionKeys",
                {press(NamedKey::F1), press(NamedKey::F2), press(NamedKey::F9),
                 press(NamedKey::F10), press(NamedKey::F11), press(NamedKey::F12)},
                "0 59 0 60 0 67 0 68 0 133 0 134"},
        KeyCase{"KeysWithControlCodes",
                {press(NamedKey::Enter), press(NamedKey::Escape), press(NamedKey::Backspace),
                 press(NamedKey::Tab), press(NamedKey::Space)},
                "13 27 8 9 32"},
        KeyCase{"AltEnterIsTheWindowsAlone", {press(NamedKey::Enter, true), text("\r")}, "", true},
        KeyCase{"AltGrCharacter", {letter('q'), text("@")}, "64"},
        KeyCase{"CtrlAltLetterIsLeftToTheText", {letter('e', true, true), text("\u00E9")}, "130"},
        KeyCase{"DeadKeyThenComposedLetter", {otherKey(), letter('e'), text("\u00E9")}, "130"},
        KeyCase{"TextOfALaterKeyIsKept", {press(NamedKey::Up), letter('a'), text("a")}, "0 72 97"},
        KeyCase{"CharacterThePcLacks", {otherKey(), text("\u20AC")}, ""}),
    [](const auto& info) { return info.param.name; });

TEST(PcKeyboard, LetterScanCodesFollowThePcRows) {
    // Codes rise by one along a row, so its first code is enough: q is 16, which makes w 17 and p
    // 25.
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int firstScan[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
        for (size_t i = 0; i < rows[r].size(); ++i)
            EXPECT_EQ(letterScanCode(rows[r][i]), firstScan[r] + static_cast<int>(i)) << rows[r][i];
}

}  // namespace
}  // namespace morvex
