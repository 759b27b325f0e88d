// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop program's options, one row each: their names, their values, which of them the
// settings file may keep too, and what the help and the manual page say of them. The command
// line, the settings file, --help and the manual page's options all come from this one table.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "hosts/shared/desktop_settings.h"

namespace morvex {

// What an option does, beyond being a setting.
enum class OptionRole : uint8_t { Help, Version, DataDir, Record, Replay, Setting };

// The value an option takes on the command line.
enum class OptionValue : uint8_t {
    None,      // nothing; a setting without one takes its first word (--fullscreen: yes)
    Optional,  // a following word that is no option, or nothing
    Needed,    // the next word, or after "="
};

// A setting's values: one of its words (the index of the word is its value), or a whole number
// from minimum to maximum when it has no words.
struct SettingValues {
    std::array<std::string_view, 3> words{};
    int minimum = 0;
    int maximum = 0;
    void (*set)(DesktopSettings& settings, int value) = nullptr;
    int (*get)(const DesktopSettings& settings) = nullptr;
    size_t wordCount() const;
};

struct OptionSpec {
    std::string_view name;  // without its "--"
    OptionRole role = OptionRole::Setting;
    OptionValue value = OptionValue::None;
    // The value's name in the help (DIR, FILE); a setting's comes from its words or range.
    std::string_view valueName{};
    SettingValues setting{};
    // The usage line shows this option and the one before it as "[A | B]": they exclude each
    // other.
    bool orWithPrevious = false;
    // Plain sentences: what the help and the manual page both say of the option.
    std::string_view help{};
    // Further plain sentences that only the manual page says.
    std::string_view more{};
};

std::span<const OptionSpec> desktopOptions();

// The row of the option called name, or null.
const OptionSpec* findOption(std::string_view name);

// What follows the option's name in the help: "fit|integer", "0..100", "[DIR]", "FILE", or "".
std::string optionValueText(const OptionSpec& option);

// A setting's value as the settings file and the command line write it ("fit", "18").
std::string settingValueText(const OptionSpec& option, int value);

// The help's sentences with the setting's default added.
std::string optionHelp(const OptionSpec& option);

// The option as the usage line shows it, without its brackets: "--scale fit|integer".
std::string optionSynopsis(const OptionSpec& option);

// How a list of the settings is written: each setting in words, and what stands between two of
// them, before the last and after it ("a, b and c").
struct SettingsListStyle {
    std::function<std::string(const OptionSpec&)> item;
    std::string_view between;
    std::string_view beforeLast;
    std::string_view after;
};
// The settings that the settings file keeps, in the table's order, as style writes a list.
std::string settingsList(const SettingsListStyle& style);

}  // namespace morvex
