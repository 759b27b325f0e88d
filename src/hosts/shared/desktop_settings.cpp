// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/desktop_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>

#include "hosts/shared/option_table.h"
#include "hosts/shared/printable_text.h"
#include "hosts/shared/whole_file.h"

namespace morvex {

namespace {

// Enough of a wrong value to recognise it, not a flood of it.
constexpr size_t kShownValueChars = 40;

// Returns a view into text, not a copy. "\r" is among the blanks so that lines ending in CR LF
// read the same; text of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string quoted(std::string_view text) {
    return "'" + printable(text, kShownValueChars) + "'";
}

// "fit or integer", "pc, desktop or off".
std::string alternatives(const SettingValues& values) {
    std::string text;
    const size_t count = values.wordCount();
    for (size_t i = 0; i < count; ++i) {
        // " or " goes before the last word and ", " before the others: with three words i = 1 gets
        // ", " and i = 2 gets " or "; with two, i = 1 is already the last.
        if (i > 0) text += i + 1 == count ? " or " : ", ";
        text += values.words[i];
    }
    return text;
}

// A setting's value by its text; false when the text is none of its values.
bool settingValue(const SettingValues& values, std::string_view text, int& value) {
    const size_t count = values.wordCount();
    for (size_t i = 0; i < count; ++i) {
        if (values.words[i] == text) {
            // The word's place in the list is the value handed to values.set, so reordering a
            // setting's words changes what they mean.
            value = static_cast<int>(i);
            return true;
        }
    }
    if (count > 0) return false;
    // The whole text must be the number: "50%" stops short of the end, and "+5", an empty text or
    // an overflow is refused too. "101" is parsed into value before the range check fails, so
    // value counts only when true is returned.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= values.minimum &&
           value <= values.maximum;
}

}  // namespace

std::string applySetting(DesktopSettings& settings, std::string_view name, std::string_view value) {
    const OptionSpec* option = findOption(name);
    // The table also holds options that are no settings, such as help; a file line "help = x" is
    // answered as an unknown name.
    if (!option || option->role != OptionRole::Setting)
        return "no setting is called " + quoted(name);
    const SettingValues& values = option->setting;
    int chosen = 0;
    if (!settingValue(values, value, chosen)) {
        // Gives messages such as "scale is fit or integer, not 'double'"; a setting without words
        // names its range instead.
        const std::string expected = values.wordCount() > 0
                                         ? alternatives(values)
                                         : "a whole number from " + std::to_string(values.minimum) +
                                               " to " + std::to_string(values.maximum);
        return std::string(name) + " is " + expected + ", not " + quoted(value);
    }
    // The one place where settings changes, reached after all the checks, so a refused value
    // leaves it untouched.
    values.set(settings, chosen);
    return "";
}

std::vector<SettingsProblem> applySettingsFile(DesktopSettings& settings, std::string_view text) {
    std::vector<SettingsProblem> problems;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so that the number matches the line
        // in the file.
        ++number;
        // A comment runs from "#" to the end of its line: no value holds one.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        // The first "=" divides name from value: "volume = 50 # loud" has lost its comment by now
        // and gives "volume" and "50". A name set twice keeps the later good value.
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

SettingsFileText readSettingsFileText(const std::string& path) {
    // A settings file that is not there is no mistake: the game has its defaults.
    struct stat status {};
    // Other failures of stat, such as a directory that may not be searched, go on to
    // readWholeFile, so that they are reported and not taken for a missing file.
    if (::stat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    SettingsFileText file;
    std::string reason;
    if (!readWholeFile(path, file.text, kMaxSettingsFileBytes, reason)) {
        file.outcome = SettingsFileText::Outcome::Refused;
        file.reason = printable(reason);
        return file;
    }
    file.outcome = SettingsFileText::Outcome::Read;
    return file;
}

std::string settingsProblemReport(std::string_view path,
                                  const std::vector<SettingsProblem>& problems) {
    const std::string where = "morvex: " + printable(path);
    std::string report;
    for (size_t i = 0; i < problems.size() && i < kSettingsProblemsShown; ++i)
        report += where + ":" + std::to_string(problems[i].line) + ": " +
                  printable(problems[i].message) + " (line ignored)\n";
    // Seven problems give five lines and "and 2 more bad lines"; six end in "1 more bad line".
    // With no problems the report stays empty.
    if (problems.size() > kSettingsProblemsShown) {
        const size_t more = problems.size() - kSettingsProblemsShown;
        report += where + ": and " + std::to_string(more) + " more bad line" +
                  (more == 1 ? "" : "s") + ", ignored too\n";
    }
    return report;
}

// The result is usable whatever happens: a missing or refused file leaves the defaults, and bad
// lines leave theirs.
DesktopSettings loadSettingsFile(const std::string& path, std::string& report) {
    DesktopSettings settings;
    report.clear();
    const SettingsFileText file = readSettingsFileText(path);
    switch (file.outcome) {
        case SettingsFileText::Outcome::Absent:
            break;
        case SettingsFileText::Outcome::Refused:
            // The reason is already printable and names the file, so path is not added.
            report = "morvex: " + file.reason + " (not read)\n";
            break;
        case SettingsFileText::Outcome::Read:
            // applySettingsFile fills settings while the argument is evaluated; the report is then
            // made from the problems it returns.
            report = settingsProblemReport(path, applySettingsFile(settings, file.text));
            break;
    }
    return settings;
}

}  // namespace morvex
