// SPDX-License-Identifier: GPL-2.0-or-later
// The morvex-sim script language, which is also the format of a recorded game: one command a
// line (key, type, look, wait, snap, snap-page, state, tones, wav); blank lines and lines starting
// with # do nothing, except a recording's header, which names the format's version and the seed,
// and which a version 2 or later recording follows with the two files the game started from. A
// recording holds keys, looks, waits and comments only, and is checked as a whole before anything
// runs.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"

namespace morvex {

// The version of the recording format that this program writes; it reads this one and every
// older one.
// Version 2 carries the files the game started from; version 3 says at which of the program's
// looks at the keyboard a key was taken when that was not the end of a wait (a look line).
inline constexpr int kRecordingVersion = 3;
inline constexpr int kOldestRecordingVersion = 1;
// A recording's first line: "# morvex-recording VERSION seed SEED". Any line that starts, after
// blanks, with "#", blanks or none, and "morvex-recording" is a header, a damaged one unless it
// has exactly that form.
inline constexpr std::string_view kRecordingMark = "# morvex-recording";

// The longest wait a line may ask for, and the most that the waits of a recording may add up
// to: a day of program time, which no game played at a keyboard comes near.
inline constexpr int64_t kMaxWaitUs = int64_t{24} * 3600 * 1000000;
// The longest line of a script, a start file's bytes written in hex included.
inline constexpr size_t kMaxLineBytes = 10000;
// The most keys one line may type: far more than a keyboard buffer, or a name, takes at once.
inline constexpr size_t kMaxKeysPerLine = 100;
// The highest look a look line may name: far more than a program looks at the keyboard between
// two waits.
inline constexpr int kMaxLook = 999999999;
// The largest file a recording carries (the game's own are 5 and 330 bytes).
inline constexpr size_t kMaxStartFileBytes = 4096;
// The largest script or recording file read by name: a day of keys at ten a second is 30 MB.
inline constexpr uint64_t kMaxScriptFileBytes = uint64_t{256} << 20;
// The exit status for a script or recording that cannot be read or has a bad line, as for every
// other mistake on the command line.
inline constexpr int kStatusBadScript = 2;

// A key of a script: a keystroke for the keyboard buffer, or the Pause key, which holds the
// whole program until the next key and never reaches the buffer.
struct ScriptKey {
    Keystroke keystroke;
    bool pause = false;
};

struct SimCommand {
    enum class Kind { None, Key, Look, Wait, Snap, SnapPage, State, Tones, Wav, Header, StartFile };
    Kind kind = Kind::None;
    std::vector<ScriptKey> keys;  // Key (and type)
    // Look: the keys of the key line that follows are taken at this look at the keyboard after
    // the last wait that let time pass (or after the start), at that wait's time.
    int look = 0;
    int64_t waitUs = 0;  // Wait
    int page = 0;        // SnapPage
    std::string file;    // Snap, SnapPage, State, Tones, Wav; StartFile: the file's name
    uint32_t seed = 0;   // Header
    int version = 0;     // Header
    std::optional<std::string> bytes;  // StartFile: the file's bytes, none when there was none
};

// A game file as a version 2 recording carries it: "file NAME SIZE HEX", or "file NAME absent"
// when the game started without it.
struct StartFile {
    std::string name;                  // "defkeys.mvx" or "hiscores.mvx"
    std::optional<std::string> bytes;  // none: the game started without the file
};

// What a script starts from: for a recording, the seed of its header and the files it carries.
struct ScriptStart {
    bool recording = false;
    int version = 0;
    uint32_t seed = 0;
    std::vector<StartFile> files;
    // The carried file of that name, or null when the recording does not carry it.
    const StartFile* file(std::string_view name) const;
};

// Where a script was refused: the line (0 for the file as a whole) and why.
struct ScriptProblem {
    size_t line = 0;
    std::string message;
};

// The keystroke a key name stands for: Up, F1, Ctrl-Q, Enter, a printable character, a code,
// Ext-N for the extended key of scan code N.
std::optional<Keystroke> parseKeyName(std::string_view name);
// The name a script gives the keystroke; parseKeyName reads it back as the same keystroke.
std::string keyName(Keystroke k);
// A seed as the command line and a header write it: decimal digits only, 0 to 4294967295.
std::optional<uint32_t> parseSeed(std::string_view text);

// Microseconds as a script writes milliseconds: "12", "12.5", "0.08".
std::string formatMs(int64_t us);
// A recording's header line, without its line end.
std::string recordingHeader(uint32_t seed);
// A carried file's line, without its line end.
std::string startFileLine(const StartFile& file);

// Parses one line by itself; on failure returns false with a reason in error.
bool parseScriptLine(std::string_view line, SimCommand& command, std::string& error);

// The rules between the lines of a script: a header only on the first line; a recording's lines
// keys, looks, waits and comments, the files it carries right after its header, and its waits
// within kMaxWaitUs; a look line right before a key line, and in a recording of version 3 or
// later. Given the lines in order.
class ScriptChecker {
  public:
    // Parses the next line; false with the reason when it breaks a rule of its own or of the file.
    bool take(std::string_view line, SimCommand& command, std::string& error);
    size_t lineCount() const { return lines_; }
    const ScriptStart& start() const { return start_; }
    // True while the lines taken are the start (header, files, comments) and nothing else.
    bool inStart() const { return inStart_; }
    // At the end of the script: false with the reason when its last line leaves a rule unmet.
    bool finish(std::string& error) const;

  private:
    size_t lines_ = 0;
    ScriptStart start_;
    bool inStart_ = true;
    int64_t waitedUs_ = 0;
    // The last line was a look line, which the next one must complete.
    bool lookOpen_ = false;
};

// A script read a line at a time, never held whole. A file given by name is checked to its end
// before its first command is given, so that a bad line anywhere refuses it before anything runs;
// a stream (standard input) is checked line by line as it comes, each line before it is given.
class ScriptStream {
  public:
    ScriptStream() = default;
    ~ScriptStream();
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    // The script at path: a regular file (the open never waits) of at most kMaxScriptFileBytes.
    bool openFile(const std::string& path, ScriptProblem& problem);
    // The lines of file as they come (not closed here); reads a recording's start at once.
    bool openStream(std::FILE* file, ScriptProblem& problem);
    // The header's seed and the carried files, known once open has returned true.
    const ScriptStart& start() const { return checker_.start(); }
    // The next command after the start; false at the end (problem.message empty) or at a bad
    // line (problem set).
    bool next(SimCommand& command, ScriptProblem& problem);
    // The number of the line of the last command given, or of the start's last line.
    size_t lineNumber() const { return checker_.lineCount(); }
    // How many lines the start took: a stream answers them once the program has started.
    size_t startLines() const { return startLines_; }

  private:
    enum class Read { Line, End, Bad };
    // Reads the next line into line_; a line too long is refused as line number.
    Read readLine(size_t number, ScriptProblem& problem);
    // Reads the header, the carried files and the comments among them; the first other line is
    // kept for next.
    bool readStart(ScriptProblem& problem);

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    ScriptChecker checker_;
    std::string line_;
    SimCommand pending_;
    bool hasPending_ = false;
    size_t startLines_ = 0;
};

// A script file read whole and checked before anything runs, with the seed of its recording
// header if it has one and the files it carries. Bounded by kMaxScriptFileBytes.
struct ScriptFile {
    std::vector<SimCommand> commands;
    std::optional<uint32_t> seed;
    std::vector<StartFile> files;
};
// Reads the script at path; false with the number of the first bad line (0 when the file cannot
// be read) and the reason.
bool readScriptFile(const std::string& path, ScriptFile& script, size_t& badLine,
                    std::string& error);

}  // namespace morvex
