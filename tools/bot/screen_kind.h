// SPDX-License-Identifier: GPL-2.0-or-later
// Which screen the program shows, told from the pixels of the page on view, as a player would.
#pragma once

namespace morvex {

class ScreenServices;

namespace bot {

enum class ScreenKind {
    Options,          // the options screen, its labels in light red
    Game,             // the well between its blue walls
    GameOver,         // the white banner over the well
    HighScores,       // the table, waiting for a name when a new entry was made
    HighScorePrompt,  // the table with "<<< Press a key. >>>" under it
    KeyBindings,      // "Redefine keys"
    Other,
};

const char* nameOf(ScreenKind kind);
ScreenKind screenShown(const ScreenServices& screen);

}  // namespace bot
}  // namespace morvex
