// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/option_table.h"

namespace morvex {

namespace {

// The settings' words are in the order of their enumerations, so a word's index is its value.
constexpr SettingValues kFullscreen{
    {"yes", "no"},
    0,
    0,
    [](DesktopSettings& s, int value) { s.fullscreen = value == 0; },
    [](const DesktopSettings& s) { return s.fullscreen ? 0 : 1; }};
// The third word stays empty, which ends the count at two. The minimum and maximum are not looked
// at while a setting has words.
constexpr SettingValues kScale{
    {"fit", "integer"},
    0,
    0,
    [](DesktopSettings& s, int value) { s.scale = static_cast<ScaleMode>(value); },
    [](const DesktopSettings& s) { return static_cast<int>(s.scale); }};
// Having no words is what makes this a number setting: wordCount gives 0, and the text functions
// then use the range and the plain number.
constexpr SettingValues kVolume{{},
                                0,
                                kMaxVolumePercent,
                                [](DesktopSettings& s, int value) { s.volumePercent = value; },
                                [](const DesktopSettings& s) { return s.volumePercent; }};
// These words fill the whole array, so no empty word marks their end. The casts hold only while
// KeyRepeatMode counts up from 0 in this same order.
constexpr SettingValues kKeyRepeat{
    {"pc", "desktop", "off"},
    0,
    0,
    [](DesktopSettings& s, int value) { s.keyRepeat = static_cast<KeyRepeatMode>(value); },
    [](const DesktopSettings& s) { return static_cast<int>(s.keyRepeat); }};

// The figures of the key repeat are those of key_repeat.h (500 ms, 1 s / 91743 us), which a test
// holds them to.
constexpr std::array<OptionSpec, 9> kOptions = {{
    {"help",
     OptionRole::Help,
     OptionValue::None,
     {},
     {},
     false,
     "Print a summary of the options and exit."},
    {"version",
     OptionRole::Version,
     OptionValue::None,
     {},
     {},
     false,
     "Print the version and exit."},
    {"data-dir",
     OptionRole::DataDir,
     OptionValue::Optional,
     "DIR",
     {},
     false,
     "Keep the key bindings and the high scores in DIR, which is made if it is missing, or "
     "without DIR in $XDG_DATA_HOME/morvex (~/.local/share/morvex). Without this option they are "
     "kept in the current directory, as the original game kept them.",
     "The menu entry starts the game with this option."},
    {"fullscreen",
     OptionRole::Setting,
     OptionValue::None,
     {},
     kFullscreen,
     false,
     "Start in full screen. Alt+Enter switches between full screen and a window at any time."},
    {"scale",
     OptionRole::Setting,
     OptionValue::Needed,
     {},
     kScale,
     false,
     "fit shows the largest 4:3 picture that fits; integer shows the 640 columns at a whole "
     "multiple of their width and the 350 rows stretched only to the 4:3 shape, for the "
     "crispest pixels.",
     "Either way each pixel is scaled by nearest neighbour, in black bars where the window is of "
     "another shape."},
    {"volume",
     OptionRole::Setting,
     OptionValue::Needed,
     {},
     kVolume,
     false,
     "The speaker's volume in percent of full scale.",
     "That is the game's usual modest square wave."},
    {"key-repeat",
     OptionRole::Setting,
     OptionValue::Needed,
     {},
     kKeyRepeat,
     false,
     "How a held key repeats. pc repeats it as a PC keyboard did at its power-on settings: the "
     "last key pressed gives its keystroke again 500 ms after the press and then 10.9 times a "
     "second, while the desktop's own repeat is ignored. desktop passes on the desktop's repeat "
     "instead; off gives one keystroke for each press."},
    {"record",
     OptionRole::Record,
     OptionValue::Needed,
     "FILE",
     {},
     false,
     "Play as always and write the seed and the keys of the run to FILE, a recording that "
     "morvex-sim(6) or --replay plays again as the same game.",
     "Its first line holds the recording format's version and the seed the game drew, then "
     "come the keys at the times the program took them, with wait lines between, written at "
     "each key, so that a game cut short keeps its keys up to the last. The Pause key and the "
     "key that ends a pause are not recorded. To share a game, send the file."},
    {"replay",
     OptionRole::Replay,
     OptionValue::Needed,
     "FILE",
     {},
     true,
     "Show the recorded game in FILE in the window at its own speed, from the key bindings and "
     "the high scores of the data directory as they are. A replay saves nothing, and the "
     "keyboard only ends it, with Esc or Ctrl-Q.",
     "Closing the window ends it too, and a replay ends with exit status 0. After the recording's "
     "last line its last picture stays, "
     "under the title \"Morvex (replay ended)\". A recording of another format version, or with "
     "a damaged line, is refused with the line's number and exit status 2 before any window "
     "opens."},
}};

}  // namespace

// Counts the words before the first empty one, so a setting's words must stand at the front
// without gaps. The size is tested first because three words, as in the key repeat, leave no empty
// one to stop at. A result of 0 tells the callers that the setting is a number.
size_t SettingValues::wordCount() const {
    size_t count = 0;
    while (count < words.size() && !words[count].empty()) ++count;
    return count;
}

// The span views a constant table that lives as long as the program, so callers may keep it, or
// pointers to its rows, without copying.
std::span<const OptionSpec> desktopOptions() {
    return kOptions;
}

// The name must match a whole row name, without the leading dashes: "scale" is found, "--scale"
// and "sc" give null. The row returned belongs to the table.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// A setting's text is built from its words or range, so it follows the table when a word is added;
// the other roles use the row's valueName.
std::string optionValueText(const OptionSpec& option) {
    if (option.role == OptionRole::Setting) {
        // The fullscreen row does have the words yes and no, but its option takes no value, so
        // they must not show up after its name.
        if (option.value == OptionValue::None) return "";
        const SettingValues& values = option.setting;
        if (values.wordCount() == 0)
            return std::to_string(values.minimum) + ".." + std::to_string(values.maximum);
        std::string text;
        for (size_t i = 0; i < values.wordCount(); ++i) {
            // The bar goes before each word but the first, so none is left at the end: "pc",
            // "pc|desktop", "pc|desktop|off".
            if (i > 0) text += '|';
            text += values.words[i];
        }
        return text;
    }
    if (option.value == OptionValue::Optional) return "[" + std::string(option.valueName) + "]";
    // Help and version have no valueName and so give an empty text, which optionSynopsis takes as
    // a sign to add no space.
    return std::string(option.valueName);
}

// For a setting with words the value is an index, so 1 for the scale gives "integer"; for the
// volume 18 gives "18".
std::string settingValueText(const OptionSpec& option, int value) {
    const SettingValues& values = option.setting;
    if (values.wordCount() == 0) return std::to_string(value);
    // at() throws for an index outside the array, and a negative value becomes a huge index and
    // throws too. An index past the words but inside the array, such as 2 for the scale, gives an
    // empty text.
    return std::string(values.words.at(static_cast<size_t>(value)));
}

// The default is read through the row's own getter from a fresh DesktopSettings, so a changed
// default in that struct reaches the help without an edit here. For the volume this adds "The
// default is 18."
std::string optionHelp(const OptionSpec& option) {
    std::string text(option.help);
    // A switch's default needs no words: without the option it is off.
    if (option.role == OptionRole::Setting && option.value != OptionValue::None)
        text += " The default is " +
                settingValueText(option, option.setting.get(DesktopSettings{})) + ".";
    return text;
}

// The space belongs to the value, so an option without one ends at its name: "--help", but
// "--data-dir [DIR]".
std::string optionSynopsis(const OptionSpec& option) {
    const std::string value = optionValueText(option);
    return "--" + std::string(option.name) + (value.empty() ? "" : " " + value);
}

// Goes over the table twice: the first pass counts the settings, so that the second knows which
// one is the last while writing. With no settings the list would be empty, without even the
// closing text.
std::string settingsList(const SettingsListStyle& style) {
    std::string list;
    size_t left = 0;
    for (const OptionSpec& option : desktopOptions())
        if (option.role == OptionRole::Setting) ++left;
    for (const OptionSpec& option : desktopOptions()) {
        if (option.role != OptionRole::Setting) continue;
        // Counted down before the separator is chosen, so left is the number of settings still to
        // come. With four settings it reads 3, 2, 1, 0, which gives between, between, beforeLast,
        // after; a lone setting would get only after.
        --left;
        list += style.item(option);
        list += left > 1 ? style.between : left == 1 ? style.beforeLast : style.after;
    }
    return list;
}

}  // namespace morvex
