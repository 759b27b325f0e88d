// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of the desktop program that the original had no say in: full screen, how the
// picture is scaled, the speaker's volume and how a held key repeats. They come from the settings
// file and then the command line, each by the same names and values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tone_synth.h"

namespace morvex {

enum class ScaleMode : uint8_t { Fit, Integer };
enum class KeyRepeatMode : uint8_t { Pc, Desktop, Off };

inline constexpr int kMaxVolumePercent = 100;

struct DesktopSettings {
    bool fullscreen = false;
    ScaleMode scale = ScaleMode::Fit;
    int volumePercent = kDefaultVolumePercent;
    KeyRepeatMode keyRepeat = KeyRepeatMode::Pc;
    bool operator==(const DesktopSettings&) const = default;
};

// Sets one setting by its name ("fullscreen", "scale", "volume", "key-repeat", as in
// option_table.h) from its text; returns what is wrong, printable, or "" when it was set.
std::string applySetting(DesktopSettings& settings, std::string_view name, std::string_view value);

// One complaint about a line of a settings file.
struct SettingsProblem {
    int line = 0;  // from 1
    std::string message;
};

// Applies the settings file's lines ("name = value", blank lines, "#" to the end of a line a
// comment); a bad line is left out and named in the result, the others still count.
std::vector<SettingsProblem> applySettingsFile(DesktopSettings& settings, std::string_view text);

// A settings file is a few lines: anything larger is no settings file of the game's.
inline constexpr size_t kMaxSettingsFileBytes = 64 * 1024;
// A file of nothing but bad lines is named by its first few and a count of the rest.
inline constexpr size_t kSettingsProblemsShown = 5;

struct SettingsFileText {
    enum class Outcome : uint8_t { Read, Absent, Refused };
    Outcome outcome = Outcome::Absent;
    std::string text;    // for Read
    std::string reason;  // for Refused, printable, naming the file
};

// The text of the settings file at path. It is opened so that the open never waits (a FIFO, a
// device), and only a regular file of at most kMaxSettingsFileBytes is read.
SettingsFileText readSettingsFileText(const std::string& path);

// The lines for the standard error that name the bad lines of the settings file at path, each
// with its number, the first kSettingsProblemsShown of them and then how many more; everything
// printable.
std::string settingsProblemReport(std::string_view path,
                                  const std::vector<SettingsProblem>& problems);

// The settings of the file at path over the defaults; what was wrong with it goes to report, as
// lines for the standard error ("" when nothing was).
DesktopSettings loadSettingsFile(const std::string& path, std::string& report);

}  // namespace morvex
