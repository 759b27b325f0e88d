// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/desktop_settings.h"

#include <charconv>

namespace morvex {

namespace {

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    out.append(text);
    out += '\'';
    return out;
}

}  // namespace

std::string applySetting(DesktopSettings& settings, std::string_view name, std::string_view value) {
    if (name == "fullscreen") {
        if (value == "yes") {
            settings.fullscreen = true;
        } else if (value == "no") {
            settings.fullscreen = false;
        } else {
            return "fullscreen is yes or no, not " + quoted(value);
        }
    } else if (name == "scale") {
        if (value == "fit") {
            settings.scale = ScaleMode::Fit;
        } else if (value == "integer") {
            settings.scale = ScaleMode::Integer;
        } else {
            return "scale is fit or integer, not " + quoted(value);
        }
    } else if (name == "volume") {
        int percent = -1;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), percent);
        if (error != std::errc() || end != value.data() + value.size() || percent < 0 ||
            percent > kMaxVolumePercent)
            return "volume is a whole number from 0 to 100, not " + quoted(value);
        settings.volumePercent = percent;
    } else if (name == "key-repeat") {
        if (value == "pc") {
            settings.keyRepeat = KeyRepeatMode::Pc;
        } else if (value == "desktop") {
            settings.keyRepeat = KeyRepeatMode::Desktop;
        } else if (value == "off") {
            settings.keyRepeat = KeyRepeatMode::Off;
        } else {
            return "key-repeat is pc, desktop or off, not " + quoted(value);
        }
    } else {
        return "no setting is called " + quoted(name);
    }
    return "";
}

std::vector<SettingsProblem> applySettingsFile(DesktopSettings& settings, std::string_view text) {
    std::vector<SettingsProblem> problems;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        // A comment runs from "#" to the end of its line: no value holds one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back({number, "expected name = value"});
            continue;
        }
        // A bad value leaves the setting as it was: applySetting changes nothing then.
        const std::string wrong = applySetting(settings, trimmed(line.substr(0, equals)),
                                               trimmed(line.substr(equals + 1)));
        if (!wrong.empty()) problems.push_back({number, wrong});
    }
    return problems;
}

}  // namespace morvex
