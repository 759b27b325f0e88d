/*
 * Translates one line of a simulator script into a SimCommand. parseScriptLine trims the line,
 * splits it into words and picks a branch by the first word; the key branch passes each further
 * word to parseKeyName, which tries a table of names before numeric codes, Ctrl letters and single
 * characters. Nothing is executed here and no file is opened: file names are merely copied into
 * the command. Failures come back as a false result with a message, or as an empty optional for a
 * key name.
 */
#include "platform/headless/sim_script.h"

#include <array>
#include <charconv>
#include <utility>

#include "app/records.h"

namespace morvex {

namespace {

struct NamedKey {
    std::string_view name;
    Keystroke key;
};

// Names match exactly, including case. F1 to F10 have consecutive scan codes, but F11 and F12 do
// not continue that run. The array size must be kept in step when a key is added.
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

// Splits on runs of spaces and tabs, so no word is empty. The words are views into text and stay
// valid only as long as its characters do.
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

// Rejects the empty string as well as signs and points, so "-3" and "1.5" fail.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// The order of the tests matters: digits are taken as a character code before single characters
// are considered, so "7" is code 7 and not the character '7', which is code 55.
std::optional<Keystroke> parseKeyName(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.key;
    if (allDigits(name)) {
        // Three digits at most keeps the value within int, so from_chars cannot overflow; it also
        // refuses padded forms such as "0007".
        if (name.size() > 3) return std::nullopt;
        int code = 0;
        std::from_chars(name.data(), name.data() + name.size(), code);
        if (code > 255) return std::nullopt;
        return Keystroke::plain(static_cast<uint8_t>(code));
    }
    // Ctrl letters count from 1: Ctrl-A is 1 and Ctrl-Q is 17. Lower case is refused.
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
        return Keystroke::plain(static_cast<uint8_t>(name[5] - 'A' + 1));
    // Printable ASCII without the space, which has to be written as Space because words are split
    // on blanks.
    if (name.size() == 1 && name[0] > 32 && name[0] < 127)
        return Keystroke::plain(static_cast<uint8_t>(name[0]));
    return std::nullopt;
}

// The command is reset first, so nothing carries over from an earlier line. After a failure it may
// be partly filled, as with "key Up foo", which leaves Up in keys; use it only when the result is
// true. error is written only on failure.
bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error) {
    command = SimCommand{};
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    // Past this point the line has at least one word, which words[0] relies on. A # counts as a
    // comment only at the start: "wait 5 # x" fails for having too many words.
    if (first == line.size() || line[first] == '#') return true;

    const std::vector<std::string_view> words = splitWords(line);
    const std::string_view verb = words[0];
    const size_t argCount = words.size() - 1;

    if (verb == "type") {
        // Works on the raw line, because the split words have lost their spacing. Only blanks
        // precede the verb, so find lands on it. One separator is skipped and the rest is typed as
        // it stands: "type hi there" gives 8 keys, a second space after the verb would be typed
        // too, and a bare "type" gives none.
        const size_t at = line.find("type") + 4;
        const std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
        command.kind = SimCommand::Kind::Key;
        for (char c : text) command.keys.push_back(Keystroke::plain(static_cast<uint8_t>(c)));
        return true;
    }
    if (verb == "key") {
        if (argCount == 0) {
            error = "key needs at least one key";
            return false;
        }
        command.kind = SimCommand::Kind::Key;
        for (size_t i = 1; i < words.size(); ++i) {
            const auto k = parseKeyName(words[i]);
            if (!k) {
                error = "unknown key '" + std::string(words[i]) + "'";
                return false;
            }
            command.keys.push_back(*k);
        }
        return true;
    }
    if (verb == "wait") {
        // Twelve digits at most, so the value always fits int64_t, even when multiplied by 1000,
        // and the from_chars result needs no check.
        if (argCount != 1 || !allDigits(words[1]) || words[1].size() > 12) {
            error = "wait needs one whole number of milliseconds";
            return false;
        }
        command.kind = SimCommand::Kind::Wait;
        std::from_chars(words[1].data(), words[1].data() + words[1].size(), command.waitMs);
        return true;
    }
    if (verb == "snap-page") {
        if (argCount != 2 || (words[1] != "0" && words[1] != "1")) {
            error = "snap-page needs a page 0 or 1 and a file";
            return false;
        }
        command.kind = SimCommand::Kind::SnapPage;
        // The check above leaves only "0" or "1", so one digit is enough.
        command.page = words[1][0] - '0';
        command.file = std::string(words[2]);
        return true;
    }
    // These commands differ only in their kind; each takes exactly one file name, which cannot
    // contain blanks.
    static const std::array<std::pair<std::string_view, SimCommand::Kind>, 4> kFileCommands = {{
        {"snap", SimCommand::Kind::Snap},
        {"state", SimCommand::Kind::State},
        {"tones", SimCommand::Kind::Tones},
        {"wav", SimCommand::Kind::Wav},
    }};
    for (const auto& [name, kind] : kFileCommands) {
        if (verb != name) continue;
        // A known verb with the wrong number of words fails here with its own message instead of
        // falling through to the unknown command error.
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

}  // namespace morvex
