// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/sim_script.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "hosts/shared/whole_file.h"
#include "platform/key_codes.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {

namespace {

// A row of the table that serves both directions: parseKeyName looks a row up by its name, keyName
// by its keystroke. Both take the first match, so a new row must repeat neither a name nor a
// keystroke.
struct NamedKey {
    std::string_view name;
    Keystroke key;
};

// The size is written out and must match the rows: a row too many does not compile, one too few
// leaves an entry with an empty name, which parseKeyName would match for an empty word. F11 and
// F12 do not carry on the run of F1 to F10.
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

// The words are views into text, so they last only as long as the line they were cut from. Only
// blanks and tabs part words; a CR would stay in the last one, which is why parseScriptLine strips
// line ends first.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // Blanks at the end of the text bring one more pass with nothing after them; without this
        // test it would add an empty word.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// An empty text is refused, and so are signs and points. That lets callers give the text to
// from_chars and bound the value by the number of digits alone.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number of at most three digits, up to 255.
std::optional<uint8_t> byteNumber(std::string_view s) {
    // With at most three digits the value fits an int, so the result of from_chars needs no check.
    // "007" gives 7, while "256" and "0007" are refused.
    if (!allDigits(s) || s.size() > 3) return std::nullopt;
    int value = 0;
    std::from_chars(s.data(), s.data() + s.size(), value);
    if (value > 255) return std::nullopt;
    return static_cast<uint8_t>(value);
}

// Milliseconds with up to three decimals, as microseconds, up to kMaxWaitUs.
std::optional<int64_t> parseMs(std::string_view s) {
    // Without a point, dot is npos and substr(0, npos) takes the whole text.
    const size_t dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    const std::string_view part = dot == std::string_view::npos ? "" : s.substr(dot + 1);
    // Twelve digits at most keep ms * 1000 below within 64 bits, so the test against kMaxWaitUs
    // sees a true value and not an overflowed one. ".5" is refused here, its whole part being
    // empty.
    if (!allDigits(whole) || whole.size() > 12) return std::nullopt;
    // A point must have digits after it: "5." is refused, not read as 5.
    if (dot != std::string_view::npos && (!allDigits(part) || part.size() > 3)) return std::nullopt;
    int64_t ms = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    int64_t us = 0;
    // Takes three decimals in every case, with zeros for those not written. "12.5" gives 5, 50,
    // 500, and with 12 * 1000 added 12500; "0.08" gives 0, 8, 80.
    for (size_t i = 0; i < 3; ++i) us = us * 10 + (i < part.size() ? part[i] - '0' : 0);
    us += ms * 1000;
    if (us > kMaxWaitUs) return std::nullopt;
    return us;
}

// The words of a header: "#", "morvex-recording", VERSION, "seed", SEED.
bool parseHeader(const std::vector<std::string_view>& words, SimCommand& command,
                 std::string& error) {
    // Needs at least two words, which parseScriptLine checks before the call. "#morvex-recording 3
    // seed 7" passes isHeaderLine but is refused here, because its "#" is not a word of its own.
    if (words[0] != "#" || words[1] != kRecordingMark.substr(2)) {
        error = "damaged recording header: a header is written '" + std::string(kRecordingMark) +
                " VERSION seed SEED'";
        return false;
    }
    // Nine digits always fit an int, so an absurd version is refused here and cannot wrap round
    // into the accepted range.
    if (words.size() < 3 || !allDigits(words[2]) || words[2].size() > 9) {
        error = "recording header without a format version";
        return false;
    }
    int version = 0;
    std::from_chars(words[2].data(), words[2].data() + words[2].size(), version);
    if (version < kOldestRecordingVersion || version > kRecordingVersion) {
        error = "recording format version " + std::string(words[2]) + ", but this program reads " +
                "versions " + std::to_string(kOldestRecordingVersion) + " to " +
                std::to_string(kRecordingVersion);
        return false;
    }
    // A wrong number of words, a word other than "seed" and a bad seed all end as no seed, and so
    // share one message. A word after the seed is refused too.
    const std::optional<uint32_t> seed =
        words.size() == 5 && words[3] == "seed" ? parseSeed(words[4]) : std::nullopt;
    if (!seed) {
        error = "recording header needs 'seed' and a seed of 0 to 4294967295";
        return false;
    }
    command.kind = SimCommand::Kind::Header;
    command.version = version;
    command.seed = *seed;
    return true;
}

// True when the line, after blanks, is "#", blanks or none, and "morvex-recording...".
bool isHeaderLine(std::string_view line) {
    // Matches more than a proper header on purpose of the rule that a damaged one is refused: a
    // line that slipped through would count as a comment, and the recording would run as a plain
    // script without its seed. Only the beginning is compared, so "# morvex-recording3" is caught
    // as well.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size() || line[i] != '#') return false;
    ++i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // When nothing follows the "#", i equals the line's size, which substr allows; the empty
    // result matches nothing.
    return line.substr(i, kRecordingMark.size() - 2) == kRecordingMark.substr(2);
}

// Names are compared whole, so a path leading to one of these files is refused like any other
// name.
bool isCarriedFileName(std::string_view name) {
    return name == kKeyFileName || name == kHighScoreFileName;
}

// Gives -1 for anything but a hex digit. Capitals are read too, though startFileLine writes small
// letters only.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "file NAME absent" or "file NAME SIZE HEX" (HEX left out for an empty file).
bool parseStartFile(const std::vector<std::string_view>& words, SimCommand& command,
                    std::string& error) {
    const std::string usage = "file needs a name (" + std::string(kKeyFileName) + " or " +
                              kHighScoreFileName + ") and 'absent' or its size and bytes in hex";
    if (words.size() < 3 || words.size() > 4 || !isCarriedFileName(words[1])) {
        error = usage;
        return false;
    }
    command.kind = SimCommand::Kind::StartFile;
    command.file = std::string(words[1]);
    // The bytes stay unset, which is what tells a file that was absent from an empty one. "absent"
    // with a fourth word goes on to the digit test below and is refused there.
    if (words[2] == "absent" && words.size() == 3) return true;
    // Without a fourth word the hex is empty, which the length test below accepts for size 0 only;
    // the bytes are then set to an empty string.
    const std::string_view hex = words.size() == 4 ? words[3] : std::string_view();
    if (!allDigits(words[2]) || words[2].size() > 5) {
        error = usage;
        return false;
    }
    size_t size = 0;
    std::from_chars(words[2].data(), words[2].data() + words[2].size(), size);
    if (size > kMaxStartFileBytes) {
        error = "a carried file holds at most " + std::to_string(kMaxStartFileBytes) + " bytes";
        return false;
    }
    // This also makes the number of hex digits even, so hex[i + 1] in the loop always exists.
    if (hex.size() != 2 * size) {
        error = "file " + command.file + " gives " + std::to_string(size) + " bytes but " +
                std::to_string(hex.size()) + " hex digits";
        return false;
    }
    std::string bytes;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexDigit(hex[i]), low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            error = "file " + command.file + ": '" + std::string(hex.substr(i, 2)) +
                    "' is not a byte in hex";
            return false;
        }
        // For "4f" this is 4 * 16 + 15 = 79.
        bytes += static_cast<char>(high * 16 + low);
    }
    command.bytes = std::move(bytes);
    return true;
}

}  // namespace

// The order of the tests settles what a word means: the table's names first, then a number as a
// code, then the prefixed forms, and a single character last. Names are matched with their case,
// so "up" is no key.
std::optional<Keystroke> parseKeyName(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.key;
    // Digits are a code, never a character: "5" is the keystroke of code 5, and the character 5
    // has to be written 53. A number over 255 is refused at once.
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
    // Ctrl-A to Ctrl-Z are the codes 1 to 26, so Ctrl-Q is 'Q' - 'A' + 1 = 17. Small letters are
    // not taken.
    if (name.size() == 6 && name.substr(0, 5) == "Ctrl-" && name[5] >= 'A' && name[5] <= 'Z')
        return Keystroke::plain(static_cast<uint8_t>(name[5] - 'A' + 1));
    // The space is left out, since it parts words and could not arrive here as one; a key line
    // writes it as Space.
    if (name.size() == 1 && name[0] > 32 && name[0] < 127)
        return Keystroke::plain(static_cast<uint8_t>(name[0]));
    return std::nullopt;
}

// Tries the forms so that parseKeyName gets the same keystroke back. The table comes first, so a
// key with a name there is never written as a Ctrl- form or a number. The scan code is compared
// for extended keys only; a plain key is known by its code.
std::string keyName(Keystroke k) {
    for (const NamedKey& n : kNamedKeys)
        if (n.key.extended == k.extended && n.key.code == k.code &&
            (!k.extended || n.key.scanCode == k.scanCode))
            return std::string(n.name);
    if (k.extended) return "Ext-" + std::to_string(k.scanCode);
    // The reverse of the sum in parseKeyName: code 17 gives 'A' + 16, which is Ctrl-Q.
    if (k.code >= 1 && k.code <= 26)
        return std::string("Ctrl-") + static_cast<char>('A' + k.code - 1);
    // Digits would read back as codes.
    if (k.code > 32 && k.code < 127 && (k.code < '0' || k.code > '9'))
        return std::string(1, static_cast<char>(k.code));
    // What is left is written as its code: the digit characters, 0 and the codes without a
    // printable form. The character 0 becomes "48", which parseKeyName reads as code 48.
    return std::to_string(k.code);
}

// Expects us to be zero or more: below zero the remainder would carry a minus sign of its own into
// the decimals. 12500 is first "12.500", then "12.5".
std::string formatMs(int64_t us) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The point stops the loop above, so zeros of the whole part are kept: 10000 goes from
    // "10.000" to "10." and then to "10".
    if (s.back() == '.') s.pop_back();
    return s;
}

// Read in 64 bits, where ten digits always fit, so 4294967296 is seen as too large and does not
// wrap to 0.
std::optional<uint32_t> parseSeed(std::string_view text) {
    uint64_t seed = 0;
    if (!allDigits(text) || text.size() > 10 ||
        std::from_chars(text.data(), text.data() + text.size(), seed).ec != std::errc() ||
        seed > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(seed);
}

// The pointer is into files and holds only until that vector changes.
const StartFile* ScriptStart::file(std::string_view name) const {
    for (const StartFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

// Writes the line that parseStartFile reads: two bytes 41 and 0a in hex become "file NAME 2 410a".
std::string startFileLine(const StartFile& file) {
    std::string line = "file " + file.name;
    if (!file.bytes) return line + " absent";
    line += " " + std::to_string(file.bytes->size());
    // Ends the line before the blank that would part the size from the hex; parseStartFile takes
    // the three words as an empty file.
    if (file.bytes->empty()) return line;
    static constexpr char kHex[] = "0123456789abcdef";
    line += ' ';
    for (const char c : *file.bytes) {
        // A char may be signed; without the cast a byte from 128 up would shift to a negative
        // index into kHex.
        const auto b = static_cast<uint8_t>(c);
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    return line;
}

std::string recordingHeader(uint32_t seed) {
    return std::string(kRecordingMark) + " " + std::to_string(kRecordingVersion) + " seed " +
           std::to_string(seed);
}

// Starts from a fresh command, so nothing of an earlier line remains in it. A blank line or a
// comment succeeds with kind None. After a failure the command may be partly filled, as with the
// keys before an unknown one, and is not to be used.
bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error) {
    command = SimCommand{};
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    // Past this point the line has at least one word, so words[0] below exists.
    if (first == line.size()) return true;
    if (line.size() > kMaxLineBytes) {
        error = "a line of more than " + std::to_string(kMaxLineBytes) + " bytes";
        return false;
    }
    const std::vector<std::string_view> words = splitWords(line);
    // Has to come before the test for comments, as a header starts with "#" too.
    if (isHeaderLine(line)) {
        // "#morvex-recording" with nothing after it is a single word, and parseHeader reads
        // words[1].
        if (words.size() < 2) {
            error = "damaged recording header: a header is written '" +
                    std::string(kRecordingMark) + " VERSION seed SEED'";
            return false;
        }
        return parseHeader(words, command, error);
    }
    if (line[first] == '#') return true;

    const std::string_view verb = words[0];
    const size_t argCount = words.size() - 1;

    if (verb == "type") {
        // The text is cut from the line itself and not from the words, to keep its blanks: one
        // separator after "type" is dropped and the rest is typed, so "type  a" with two blanks
        // types a blank and an a. A bare "type" gives a key command without keys.
        const size_t at = line.find("type") + 4;
        const std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
        command.kind = SimCommand::Kind::Key;
        if (text.size() > kMaxKeysPerLine) {
            error = "a line types at most " + std::to_string(kMaxKeysPerLine) + " keys";
            return false;
        }
        // Each byte is typed as a character, so "type 5" types the character 5 where "key 5" gives
        // code 5.
        for (char c : text)
            command.keys.push_back({Keystroke::plain(static_cast<uint8_t>(c)), false});
        return true;
    }
    if (verb == "key") {
        if (argCount == 0) {
            error = "key needs at least one key";
            return false;
        }
        if (argCount > kMaxKeysPerLine) {
            error = "a line types at most " + std::to_string(kMaxKeysPerLine) + " keys";
            return false;
        }
        command.kind = SimCommand::Kind::Key;
        for (size_t i = 1; i < words.size(); ++i) {
            // Pause is known here only: it is no keystroke, so parseKeyName has no name for it,
            // and its entry carries an empty keystroke with the pause flag.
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
            error =
                "wait needs one number of milliseconds, with up to three decimals, of at most " +
                formatMs(kMaxWaitUs) + " ms (a day)";
            return false;
        }
        command.kind = SimCommand::Kind::Wait;
        command.waitUs = *us;
        return true;
    }
    if (verb == "look") {
        // Zero is no valid look, so a missing, malformed or too long number leaves it at 0 and
        // falls to the range test below with the rest.
        int look = 0;
        if (argCount == 1 && allDigits(words[1]) && words[1].size() <= 9)
            std::from_chars(words[1].data(), words[1].data() + words[1].size(), look);
        if (look < 1 || look > kMaxLook) {
            error =
                "look needs the number of a look at the keyboard, 1 to " + std::to_string(kMaxLook);
            return false;
        }
        command.kind = SimCommand::Kind::Look;
        command.look = look;
        return true;
    }
    if (verb == "file") return parseStartFile(words, command, error);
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
    // These commands differ only in their kind and all take one word. A file name with a blank in
    // it counts as two words and is refused.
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

namespace {

std::string firstWord(std::string_view line) {
    const std::vector<std::string_view> words = splitWords(line);
    return words.empty() ? std::string() : std::string(words[0]);
}

}  // namespace

// The line is counted before it is parsed, so after a refusal lineCount is the number of the bad
// line. The state may have moved on by then, so a caller stops at the first refusal, as
// ScriptStream does.
bool ScriptChecker::take(std::string_view line, SimCommand& command, std::string& error) {
    ++lines_;
    if (!parseScriptLine(line, command, error)) return false;
    // Blank lines and comments have kind None and are refused here as well: the key line must be
    // the very next line.
    if (lookOpen_ && command.kind != SimCommand::Kind::Key) {
        error = "a look line is followed by the key line it belongs to";
        return false;
    }
    lookOpen_ = command.kind == SimCommand::Kind::Look;
    switch (command.kind) {
        case SimCommand::Kind::Header:
            // Every line counts, so even a comment or a blank line above the header makes it come
            // too late.
            if (lines_ != 1) {
                error = start_.recording ? "a second recording header"
                                         : "a recording header belongs on the first line";
                return false;
            }
            start_.recording = true;
            start_.version = command.version;
            start_.seed = command.seed;
            return true;
        case SimCommand::Kind::StartFile:
            if (!start_.recording || start_.version < 2) {
                error = "file lines belong to a recording of version 2 or later";
                return false;
            }
            // inStart_ goes false at the first command that is neither header nor file, and never
            // comes back.
            if (!inStart_) {
                error =
                    "a recording's files come right after its header, before its first key "
                    "or wait";
                return false;
            }
            if (start_.file(command.file)) {
                error = "file " + command.file + " given twice";
                return false;
            }
            start_.files.push_back({command.file, command.bytes});
            return true;
        // Returns before inStart_ is cleared, so comments and blank lines may stand among the file
        // lines.
        case SimCommand::Kind::None:
            return true;
        default:
            break;
    }
    inStart_ = false;
    // The rules below bind recordings only. A plain script may use looks and every command, and
    // its waits have no common limit.
    if (!start_.recording) return true;
    if (command.kind == SimCommand::Kind::Look && start_.version < 3) {
        error = "look lines belong to a recording of version 3 or later";
        return false;
    }
    if (command.kind != SimCommand::Kind::Key && command.kind != SimCommand::Kind::Wait &&
        command.kind != SimCommand::Kind::Look) {
        error =
            "a recording holds keys, looks, waits and comments only, not '" + firstWord(line) + "'";
        return false;
    }
    if (command.kind == SimCommand::Kind::Wait) {
        // Each wait is at most kMaxWaitUs and the sum is tested after each one, so it is refused
        // long before it could overflow.
        waitedUs_ += command.waitUs;
        if (waitedUs_ > kMaxWaitUs) {
            error = "the recording's waits come to more than " + formatMs(kMaxWaitUs) +
                    " ms, the most a recording holds";
            return false;
        }
    }
    return true;
}

// take finds an unfinished look only when another line follows it, so the end of the script needs
// this test of its own.
bool ScriptChecker::finish(std::string& error) const {
    if (!lookOpen_) return true;
    error = "the script ends with a look line, without the key line it belongs to";
    return false;
}

// Only a file from openFile is closed; one given to openStream stays its caller's. file_ is null
// when the open failed.
ScriptStream::~ScriptStream() {
    if (ownsFile_ && file_) std::fclose(file_);
}

// Leaves the line in line_ without its LF but with a CR if it has one. A last line without an LF
// still counts as a line; End means that nothing at all was read.
ScriptStream::Read ScriptStream::readLine(size_t number, ScriptProblem& problem) {
    line_.clear();
    bool any = false;
    for (int c; (c = getc_unlocked(file_)) != EOF;) {
        any = true;
        if (c == '\n') return Read::Line;
        // Room for a CR before the LF, which the parser takes away.
        if (line_.size() > kMaxLineBytes) {
            // The test comes before the byte is added, so line_ grows to 10001 bytes at most. If
            // the last of those is not a CR, parseScriptLine refuses the line.
            problem = {number, "a line of more than " + std::to_string(kMaxLineBytes) + " bytes"};
            return Read::Bad;
        }
        line_ += static_cast<char>(c);
    }
    // EOF stands for the end and for a read error alike. Tested before any is used, so a line cut
    // short by an error is not taken as whole.
    if (std::ferror(file_)) {
        problem = {0, "cannot read the script: " + std::string(std::strerror(errno))};
        return Read::Bad;
    }
    return any ? Read::Line : Read::End;
}

bool ScriptStream::readStart(ScriptProblem& problem) {
    for (;;) {
        const Read read = readLine(checker_.lineCount() + 1, problem);
        if (read == Read::Bad) return false;
        // A script that ends within its start is no error here; next then reports the end.
        if (read == Read::End) return true;
        SimCommand command;
        std::string error;
        if (!checker_.take(line_, command, error)) {
            problem = {checker_.lineCount(), error};
            return false;
        }
        // A script without a header starts at its first line; a recording at its first key or
        // wait, or at whatever else its checker refuses.
        if (!checker_.start().recording || !checker_.inStart()) {
            // The checker has already taken this line, so next must hand it out as it is: taking
            // it again would count it twice.
            pending_ = std::move(command);
            hasPending_ = true;
            return true;
        }
        ++startLines_;
    }
}

// Goes through the file twice, with a checker of its own for the first pass, so that checker_ is
// still fresh when readStart begins the second.
bool ScriptStream::openFile(const std::string& path, ScriptProblem& problem) {
    std::string reason;
    file_ = openRegularFile(path, kMaxScriptFileBytes, reason);
    ownsFile_ = true;
    if (!file_) {
        problem = {0, "cannot read " + reason};
        return false;
    }
    // The whole file is checked first, a line at a time, and then read again to be run.
    ScriptChecker check;
    uint64_t bytes = 0;
    for (;;) {
        const Read read = readLine(check.lineCount() + 1, problem);
        if (read == Read::Bad) return false;
        if (read == Read::End) {
            std::string error;
            if (!check.finish(error)) {
                problem = {check.lineCount(), error};
                return false;
            }
            break;
        }
        // Adds the LF that readLine dropped. A last line without one is counted a byte too long,
        // which the + 1 in the limit makes up for.
        bytes += line_.size() + 1;
        if (bytes > kMaxScriptFileBytes + 1) {
            problem = {0, path + ": larger than " + std::to_string(kMaxScriptFileBytes) + " bytes"};
            return false;
        }
        SimCommand command;
        std::string error;
        if (!check.take(line_, command, error)) {
            problem = {check.lineCount(), error};
            return false;
        }
    }
    // fseek also clears the end-of-file mark that the first pass left on the stream.
    if (std::fseek(file_, 0, SEEK_SET) != 0) {
        problem = {0, "cannot read " + path + ": " + std::strerror(errno)};
        return false;
    }
    return readStart(problem);
}

bool ScriptStream::openStream(std::FILE* file, ScriptProblem& problem) {
    file_ = file;
    ownsFile_ = false;
    return readStart(problem);
}

// Gives comments and blank lines too, as commands of kind None, so that each line after the start
// answers to one call.
bool ScriptStream::next(SimCommand& command, ScriptProblem& problem) {
    if (hasPending_) {
        command = std::move(pending_);
        hasPending_ = false;
        return true;
    }
    const Read read = readLine(checker_.lineCount() + 1, problem);
    if (read != Read::Line) {
        std::string error;
        // The caller tells the end from a bad line by the empty message, so whatever problem held
        // before is cleared. After Bad it keeps what readLine put there.
        if (read == Read::End) problem = {};
        if (read == Read::End && !checker_.finish(error)) problem = {checker_.lineCount(), error};
        return false;
    }
    std::string error;
    if (!checker_.take(line_, command, error)) {
        problem = {checker_.lineCount(), error};
        return false;
    }
    return true;
}

// Use script only when this returns true: after a failure during the reading it still holds the
// commands read so far.
bool readScriptFile(const std::string& path, ScriptFile& script, size_t& badLine,
                    std::string& error) {
    script = {};
    badLine = 0;
    ScriptStream stream;
    ScriptProblem problem;
    bool ok = stream.openFile(path, problem);
    if (ok) {
        // Left unset for a plain script, so that a caller can tell no seed from a seed of 0.
        if (stream.start().recording) script.seed = stream.start().seed;
        script.files = stream.start().files;
        for (SimCommand command; stream.next(command, problem);)
            script.commands.push_back(std::move(command));
        // next returns false at the end and at a bad line alike; only the message tells which it
        // was.
        ok = problem.message.empty();
    }
    if (!ok) {
        badLine = problem.line;
        error = problem.message;
    }
    return ok;
}

}  // namespace morvex
