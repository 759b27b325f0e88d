// SPDX-License-Identifier: GPL-2.0-or-later
// The settings of the desktop program that the original had no say in: full screen, how the
// picture is scaled, the speaker's volume and how a held key repeats. They come from the settings
// file and then the command line, each by the same names and values.
#pragma once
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

// Sets one setting by its name ("fullscreen", "scale", "volume", "key-repeat") from its text;
// returns what is wrong, or "" when it was set.
std::string applySetting(DesktopSettings& settings, std::string_view name, std::string_view value);

// One complaint about a line of a settings file.
struct SettingsProblem {
    int line = 0;  // from 1
    std::string message;
};

// Applies the settings file's lines ("name = value", blank lines, "#" to the end of a line a
// comment); a bad line is left out and named in the result, the others still count.
std::vector<SettingsProblem> applySettingsFile(DesktopSettings& settings, std::string_view text);

}  // namespace morvex
