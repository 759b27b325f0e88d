// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/sim_script.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/records.h"
#include "hosts/shared/whole_file.h"

namespace morvex {

namespace {

struct NamedKey {
    std::string_view name;
    Keystroke key;
};

const std::array<NamedKey, 27> kNamedKeys = {{
    {"Up", Keystroke::extendedKey(kScanUp)},     {"Down", Keystroke::extendedKey(kScanDown)},
    {"Left", Keystroke::extendedKey(kScanLeft)}, {"Right", Keystroke::extendedKey(kScanRight)},
    {"Home", Keystroke::extendedKey(kScanHome)}, {"End", Keystroke::extendedKey(kScanEnd)},
    {"PgUp", Keystroke::extendedKey(kScanPgUp)}, {"PgDn", Keystroke::extendedKey(kScanPgDn)},
    {"Ins", Keystroke::extendedKey(kScanIns)},   {"Del", Keystroke::extendedKey(kScanDel)},
    {"F1", Keystroke::extendedKey(59)},          {"F2", Keystroke::extendedKey(60)},
    {"F3", Keystroke::extendedKey(61)},          {"F4", Keystroke::extendedKey(62)},
    {"F5", Keystroke::extendedKey(63)},          {"F6", Keystroke::extendedKey(64)},
    {"F7", Keystroke::extendedKey(65)},          {"F8", Keystroke::extendedKey(66)},
    {"F9", Keystroke::extendedKey(67)},          {"F10", Keystroke::extendedKey(68)},
    {"F11", Keystroke::extendedKey(133)},        {"F12", Keystroke::extendedKey(134)},
    {"Enter", Keystroke::plain(kKeyEnter)},      {"Esc", Keystroke::plain(kKeyEsc)},
    {"Space", Keystroke::plain(kKeySpace)},      {"Backspace", Keystroke::plain(kKeyBackspace)},
    {"Tab", Keystroke::plain(kKeyTab)},
}};

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number of at most three digits, up to 255.
std::optional<uint8_t> byteNumber(std::string_view s) {
    if (!allDigits(s) || s.size() > 3) return std::nullopt;
    int value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    if (value > 255) return std::nullopt;
    return static_cast<uint8_t>(value);
}

// Milliseconds with up to three decimals, as microseconds.
std::optional<int64_t> parseMs(std::string_view s) {
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view part = dot == std::string_view::npos ? "" : s.substr(dot + 1);
    if (!allDigits(whole) || whole.size() > 12) return std::nullopt;
    if (dot != std::string_view::npos && (!allDigits(part) || part.size() > 3)) return std::nullopt;
    int64_t ms = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    int64_t us = 0;
    for (size_t i = 0; i < 3; ++i) us = us * 10 + (i < part.size() ? part[i] - '0' : 0);
    return ms * 1000 + us;
}

bool parseHeader(const std::vector<std::string_view>& words, SimCommand& command,
                 std::string& error) {
    // "#", "morvex-recording", VERSION, "seed", SEED
    if (words.size() < 3 || !allDigits(words[2]) || words[2].size() > 9) {
        error = "recording header without a format version";
        return false;
    }
    int version = 0;
    std::from_chars(words[2].data(), words[2].data() + words[2].size(), version);
    if (version != kRecordingVersion) {
        error = "recording format version " + std::string(words[2]) + ", but this program reads " +
                "version " + std::to_string(kRecordingVersion);
        return false;
    }
    uint64_t seed = 0;
    if (words.size() != 5 || words[3] != "seed" || !allDigits(words[4]) || words[4].size() > 10 ||
        std::from_chars(words[4].data(), words[4].data() + words[4].size(), seed).ec !=
            std::errc() ||
        seed > UINT32_MAX) {
        error = "recording header needs 'seed' and a seed of 0 to 4294967295";
        return false;
    }
    command.kind = SimCommand::Kind::Header;
    command.seed = static_cast<uint32_t>(seed);
    return true;
}

}  // namespace

std::optional<Keystroke> parseKeyName(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.key;
    if (allDigits(name)) {
        const auto code = byteNumber(name);
        if (!code) return std::nullopt;
        return Keystroke::plain(*code);
    }
    if (name.substr(0, 4) == "Ext-") {
        const auto scan = byteNumber(name.substr(4));
        if (!scan) return std::nullopt;
        return Keystroke::extendedKey(*scan);
    }
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
        return Keystroke::plain(static_cast<uint8_t>(name[5] - 'A' + 1));
    if (name.size() == 1 && name[0] > 32 && name[0] < 127)
        return Keystroke::plain(static_cast<uint8_t>(name[0]));
    return std::nullopt;
}

std::string keyName(Keystroke k) {
    for (const NamedKey& n : kNamedKeys)
        if (n.key.extended == k.extended && n.key.code == k.code &&
            (!k.extended || n.key.scanCode == k.scanCode))
            return std::string(n.name);
    if (k.extended) return "Ext-" + std::to_string(k.scanCode);
    if (k.code >= 1 && k.code <= 26)
        return std::string("Ctrl-") + static_cast<char>('A' + k.code - 1);
    // Digits would read back as codes.
    if (k.code > 32 && k.code < 127 && (k.code < '0' || k.code > '9'))
        return std::string(1, static_cast<char>(k.code));
    return std::to_string(k.code);
}

std::string formatMs(int64_t us) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string recordingHeader(uint32_t seed) {
    return std::string(kRecordingMark) + " " + std::to_string(kRecordingVersion) + " seed " +
           std::to_string(seed);
}

bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error) {
    command = SimCommand{};
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    if (first == line.size()) return true;
    const std::vector<std::string_view> words = splitWords(line);
    if (line[first] == '#') {
        if (words.size() >= 2 && words[0] == "#" && words[1] == kRecordingMark.substr(2))
            return parseHeader(words, command, error);
        return true;
    }

    const std::string_view verb = words[0];
    const size_t argCount = words.size() - 1;

    if (verb == "type") {
        const size_t at = line.find("type") + 4;
        const std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
        command.kind = SimCommand::Kind::Key;
        for (char c : text)
            command.keys.push_back({Keystroke::plain(static_cast<uint8_t>(c)), false});
        return true;
    }
    if (verb == "key") {
        if (argCount == 0) {
            error = "key needs at least one key";
            return false;
        }
        command.kind = SimCommand::Kind::Key;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "Pause") {
                command.keys.push_back({{}, true});
                continue;
            }
            const auto k = parseKeyName(words[i]);
            if (!k) {
                error = "unknown key '" + std::string(words[i]) + "'";
                return false;
            }
            command.keys.push_back({*k, false});
        }
        return true;
    }
    if (verb == "wait") {
        const auto us = argCount == 1 ? parseMs(words[1]) : std::nullopt;
        if (!us) {
            error = "wait needs one number of milliseconds, with up to three decimals";
            return false;
        }
        command.kind = SimCommand::Kind::Wait;
        command.waitUs = *us;
        return true;
    }
    if (verb == "snap-page") {
        if (argCount != 2 || (words[1] != "0" && words[1] != "1")) {
            error = "snap-page needs a page 0 or 1 and a file";
            return false;
        }
        command.kind = SimCommand::Kind::SnapPage;
        command.page = words[1][0] - '0';
        command.file = std::string(words[2]);
        return true;
    }
    static const std::array<std::pair<std::string_view, SimCommand::Kind>, 4> kFileCommands = {{
        {"snap", SimCommand::Kind::Snap},
        {"state", SimCommand::Kind::State},
        {"tones", SimCommand::Kind::Tones},
        {"wav", SimCommand::Kind::Wav},
    }};
    for (const auto& [name, kind] : kFileCommands) {
        if (verb != name) continue;
        if (argCount != 1) {
            error = std::string(name) + " needs one file";
            return false;
        }
        command.kind = kind;
        command.file = std::string(words[1]);
        return true;
    }
    error = "unknown command '" + std::string(verb) + "'";
    return false;
}

bool readScriptFile(const std::string& path, ScriptFile& script, size_t& badLine,
                    std::string& error) {
    script = {};
    badLine = 0;
    std::string text;
    if (!readWholeFile(path, text)) {
        error = "cannot read '" + path + "'";
        return false;
    }
    // Lines end at LF, as getline ends them: a last line without one is a line too.
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++number;
        SimCommand command;
        if (!parseScriptLine(std::string_view(text).substr(start, end - start), command, error)) {
            badLine = number;
            return false;
        }
        if (command.kind == SimCommand::Kind::Header) script.seed = command.seed;
        script.commands.push_back(std::move(command));
        start = end + 1;
    }
    return true;
}

}  // namespace morvex
