// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/shared/sim_script.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "tests/whole_file_test_support.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

// Checks the text form of scripts and recordings at three levels. Single lines go through
// parseScriptLine, parseKeyName and parseSeed, and what keyName, formatMs and startFileLine write
// is parsed again to show that nothing is lost. Rules that span lines, such as a header's place or
// the sum of the waits, go through a ScriptChecker that takes one line after another and is then
// asked to finish. ScriptStream is tested on real files, devices and a pipe, and where a read
// could hang it runs under a time limit, so that a hang becomes a failed test.
struct KeyNameCase {
    const char* name;
    uint8_t code;
    bool extended;
    uint8_t scan;
};

TEST(SimScript, KeyNames) {
    // Digits are the exception among single characters: "K" and ";" stand for their own character
    // codes, but "7" is code 7, not the character '7', which is code 55. A number is always read
    // as a decimal code.
    const KeyNameCase cases[] = {
        {"Up", 0, true, 72},        {"Down", 0, true, 80},   {"Left", 0, true, 75},
        {"Right", 0, true, 77},     {"Home", 0, true, 71},   {"PgDn", 0, true, 81},
        {"F1", 0, true, 59},        {"F10", 0, true, 68},    {"F11", 0, true, 133},
        {"F12", 0, true, 134},      {"Enter", 13, false, 0}, {"Esc", 27, false, 0},
        {"Backspace", 8, false, 0}, {"Ctrl-A", 1, false, 0}, {"Ctrl-Q", 17, false, 0},
        {"Ctrl-Z", 26, false, 0},   {"K", 'K', false, 0},    {";", ';', false, 0},
        {"0", 0, false, 0},         {"255", 255, false, 0},  {"7", 7, false, 0},
    };
    for (const KeyNameCase& c : cases) {
        const auto k = parseKeyName(c.name);
        // An assertion rather than an expectation, since the lines below dereference the optional.
        ASSERT_TRUE(k.has_value()) << c.name;
        EXPECT_EQ(k->code, c.code) << c.name;
        EXPECT_EQ(k->extended, c.extended) << c.name;
        // The scan code is compared for extended keys only; the 0 in the plain rows is filler.
        if (c.extended) {
            EXPECT_EQ(k->scanCode, c.scan) << c.name;
        }
    }
    // Each of these sits just outside a rule: 256 is one more than a byte holds, the letter after
    // "Ctrl-" must be a capital, and a word of two letters is neither a character nor a known
    // name.
    for (const char* bad : {"256", "1000", "Ctrl-a", "F13", "ab", "", "Ctrl-"})
        EXPECT_FALSE(parseKeyName(bad).has_value()) << bad;
}

TEST(SimScript, Lines) {
    // The same command is passed to each call below, so the parser must clear what the line before
    // left in it: eight keys from the type line may not add to the three of the key line.
    SimCommand c;
    std::string error;
    ASSERT_TRUE(parseScriptLine("type hi there", c, error));
    // The blank inside the text counts as a key: "hi there" is 2 + 1 + 5 = 8 keys, with the blank
    // at index 2.
    ASSERT_EQ(c.keys.size(), 8u);
    EXPECT_EQ(c.keys[2].keystroke.code, ' ');
    ASSERT_TRUE(parseScriptLine("  # comment", c, error));
    EXPECT_EQ(c.kind, SimCommand::Kind::None);
    // A carriage return at the end is dropped, so a script with CRLF line ends reads the same.
    // Milliseconds become microseconds: 125 gives 125000.
    ASSERT_TRUE(parseScriptLine("wait 125\r", c, error));
    EXPECT_EQ(c.waitUs, 125000);
    ASSERT_TRUE(parseScriptLine("snap-page 1 out.png", c, error));
    EXPECT_EQ(c.page, 1);
    EXPECT_EQ(c.file, "out.png");
    // Pause has no keystroke of its own and is marked by a flag on its entry. "Ext-" takes the
    // scan code in decimal and so reaches extended keys that have no name.
    ASSERT_TRUE(parseScriptLine("key Left Pause Ext-45", c, error));
    ASSERT_EQ(c.keys.size(), 3u);
    EXPECT_FALSE(c.keys[0].pause);
    EXPECT_TRUE(c.keys[1].pause);
    EXPECT_TRUE(c.keys[2].keystroke.extended);
    EXPECT_EQ(c.keys[2].keystroke.scanCode, 45);
    // A wait needs digits on both sides of its point and at most three after it, as the fourth
    // would be less than a microsecond. 86400000.001 is a single microsecond over the longest
    // wait.
    for (const char* bad :
         {"wait", "wait -3", "wait 1.", "wait .5", "wait 1.2345", "wait 1.5.2", "wait 1e3",
          "wait 86400000.001", "wait 999999999999", "snap", "snap a b", "snap-page 2 x", "key",
          "jump 3", "state", "key Ext-256", "key Ext-"})
        EXPECT_FALSE(parseScriptLine(bad, c, error)) << bad;
}

// A recording's keys come at microseconds: a tick of the fall wait is 80 of them.
TEST(SimScript, WaitsTakeMillisecondsToTheMicrosecond) {
    // The fraction is padded to three places, not read as a bare number: 0.08 ms is 80
    // microseconds and 0.5 ms is 500.
    const std::pair<const char*, int64_t> cases[] = {
        {"wait 0", 0},          {"wait 0.08", 80},          {"wait 0.5", 500},
        {"wait 12.345", 12345}, {"wait 1000.001", 1000001}, {"wait 86400000", kMaxWaitUs},
    };
    for (const auto& [line, us] : cases) {
        SimCommand c;
        std::string error;
        ASSERT_TRUE(parseScriptLine(line, c, error)) << line << ": " << error;
        EXPECT_EQ(c.kind, SimCommand::Kind::Wait) << line;
        EXPECT_EQ(c.waitUs, us) << line;
        // Holds only if formatMs writes the shortest form, without zeros at the end or a bare
        // point: 500 must give "0.5", not "0.500", and 0 must give "0".
        EXPECT_EQ("wait " + formatMs(us), line);
    }
}

// One header line and its outcome. In a refused row the seed is not compared, and in an accepted
// row the error is not.
struct HeaderCase {
    const char* line;
    bool accepted;
    uint32_t seed;
    const char* error;  // a piece of the reason, when refused
};

TEST(SimScript, ARecordingHeaderNamesTheVersionAndTheSeed) {
    // Versions 1 to 3 are read, while 0 and 4 are refused by number. The seed must fit 32 bits:
    // 4294967295 is the largest, and one more is refused instead of wrapping to 0.
    const HeaderCase cases[] = {
        {"# morvex-recording 1 seed 0", true, 0, ""},
        {"# morvex-recording 1 seed 4294967295", true, 4294967295u, ""},
        {"#  morvex-recording  1  seed  77 ", true, 77, ""},
        {"# morvex-recording 2 seed 77", true, 77, ""},
        {"  # morvex-recording 2 seed 5", true, 5, ""},
        {"# morvex-recording 3 seed 78", true, 78, ""},
        {"# morvex-recording 4 seed 77", false, 0, "version 4"},
        {"# morvex-recording 0 seed 77", false, 0, "version 0"},
        {"# morvex-recording", false, 0, "version"},
        {"# morvex-recording x seed 1", false, 0, "version"},
        {"# morvex-recording 1", false, 0, "seed"},
        {"# morvex-recording 1 seed", false, 0, "seed"},
        {"# morvex-recording 1 seed 4294967296", false, 0, "seed"},
        {"# morvex-recording 1 seed -1", false, 0, "seed"},
        {"# morvex-recording 1 sead 5", false, 0, "seed"},
        {"# morvex-recording 1 seed 5 more", false, 0, "seed"},
        // Whatever starts as a header is one: damaged, never a comment.
        {"#morvex-recording 2 seed 5", false, 0, "damaged"},
        {"#morvex-recording", false, 0, "damaged"},
        {"# morvex-recordings 2 seed 5", false, 0, "damaged"},
    };
    for (const HeaderCase& c : cases) {
        SimCommand command;
        std::string error;
        EXPECT_EQ(parseScriptLine(c.line, command, error), c.accepted) << c.line;
        if (c.accepted) {
            EXPECT_EQ(command.kind, SimCommand::Kind::Header) << c.line;
            EXPECT_EQ(command.seed, c.seed) << c.line;
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
        }
    }
    // Other comments stay comments.
    for (const char* comment :
         {"# morvex recording 2", "#morvex recording 2", "# a morvex-recording 2", "##"}) {
        // The boundary of the damaged headers above: without the hyphen, or with another word in
        // front, the line does not start as a header and parses to no command.
        SimCommand command;
        std::string error;
        EXPECT_TRUE(parseScriptLine(comment, command, error)) << comment;
        EXPECT_EQ(command.kind, SimCommand::Kind::None) << comment;
    }
    // New recordings are written as version 3, the highest version accepted above, though older
    // ones are still read.
    EXPECT_EQ(recordingHeader(123), "# morvex-recording 3 seed 123");
}

// Whatever a recording writes for a keystroke reads back as that keystroke.
TEST(SimScript, EveryKeystrokeHasANameThatReadsBack) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        for (const Keystroke k : {Keystroke::plain(static_cast<uint8_t>(code)),
                                  Keystroke::extendedKey(static_cast<uint8_t>(code))}) {
            const std::string name = keyName(k);
            const auto back = parseKeyName(name);
            ASSERT_TRUE(back.has_value()) << name;
            EXPECT_EQ(back->extended, k.extended) << name;
            EXPECT_EQ(back->code, k.code) << name;
            EXPECT_EQ(back->scanCode, k.scanCode) << name;
        }
    }
    // A digit key has to be written as its code, because the name "7" reads back as code 7.
    EXPECT_EQ(keyName(Keystroke::plain('7')), "55");
    // A code that has a name is written by that name and not as a number.
    EXPECT_EQ(keyName(Keystroke::plain(13)), "Enter");
    EXPECT_EQ(keyName(Keystroke::extendedKey(72)), "Up");
}

TEST(SimScript, ASeedIsDecimalFrom0To4294967295) {
    // The last rows catch overflow at different widths: 4294967296 would wrap to 0 in 32 bits, and
    // 18446744073709551617, which is 2^64 + 1, would wrap to 1 in 64 bits.
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"0", 0u},
        {"4294967295", 4294967295u},
        {"007", 7u},
        {"-1", std::nullopt},
        {"4294967296", std::nullopt},
        {"+5", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {" 5", std::nullopt},
        {"99999999999", std::nullopt},
        {"18446744073709551617", std::nullopt},
    };
    // The optionals are compared whole, so a refused text cannot pass for a seed of 0.
    for (const auto& [text, seed] : cases) EXPECT_EQ(parseSeed(text), seed) << text;
}

// Puts a blank before each word, so the result can directly follow a command: "key" and two times
// "a" give "key a a".
std::string repeatedWord(const char* word, size_t times) {
    std::string line;
    for (size_t i = 0; i < times; ++i) line += std::string(" ") + word;
    return line;
}

struct CheckCase {
    std::string script;
    size_t badLine;      // 0: accepted
    const char* reason;  // a piece of the reason, when refused
};

// The rules between lines, as a file is read: what a recording may hold, where its header and
// files go, and how long it may wait.
TEST(SimScript, ARecordingHoldsKeysLooksWaitsAndCommentsOnly) {
    // The three headers differ in their version alone, so a row that passes under one and fails
    // under another shows a rule of the version: file lines need version 2, look lines version 3.
    const std::string v1 = "# morvex-recording 1 seed 7\n";
    const std::string v2 = "# morvex-recording 2 seed 7\n";
    const std::string v3 = "# morvex-recording 3 seed 7\n";
    const CheckCase cases[] = {
        {v1 + "wait 10\nkey Enter\ntype abc\n# a note\n\nwait 5\n", 0, ""},
        {v1 + "wait 10\nsnap a.png\n", 3, "not 'snap'"},
        {v1 + "snap-page 1 a.png\n", 2, "not 'snap-page'"},
        {v1 + "key Enter\nstate notes.txt\n", 3, "not 'state'"},
        {v1 + "tones t.txt\n", 2, "not 'tones'"},
        {v1 + "wav t.wav\n", 2, "not 'wav'"},
        {v1 + "wait 1\n" + v1, 3, "second recording header"},
        {v1 + "wait 1\n#morvex-recording 1 seed 9\n", 3, "damaged"},
        {"wait 1\n" + v1, 2, "first line"},
        // A plain script writes what it likes and waits as long as it likes.
        {"wait 10\nsnap a.png\nstate s.json\nwait 86400000\nwait 86400000\n", 0, ""},
        // A day of waits in all, and no more.
        {v1 + "wait 43200000\nkey Enter\nwait 43200000\n", 0, ""},
        {v1 + "wait 43200000\nkey Enter\nwait 43200000.001\n", 4, "more than 86400000 ms"},
        {v1 + "key" + repeatedWord("a", kMaxKeysPerLine) + "\n", 0, ""},
        {v1 + "key" + repeatedWord("a", kMaxKeysPerLine + 1) + "\n", 2, "at most 100 keys"},
        {v1 + "type " + std::string(kMaxKeysPerLine + 1, 'x') + "\n", 2, "at most 100 keys"},
        // The files a version 2 recording carries: right after the header, once each.
        {v2 + "file defkeys.mvx 2 6162\n# c\nfile hiscores.mvx absent\nwait 1\n", 0, ""},
        {v2 + "file defkeys.mvx 0\nkey Enter\n", 0, ""},
        {v1 + "file defkeys.mvx absent\n", 2, "version 2"},
        {"file defkeys.mvx absent\n", 1, "version 2"},
        {v2 + "wait 1\nfile defkeys.mvx absent\n", 3, "right after its header"},
        {v2 + "file defkeys.mvx absent\nfile defkeys.mvx 0\n", 3, "twice"},
        {v2 + "file notes.txt absent\n", 2, "defkeys.mvx or hiscores.mvx"},
        {v2 + "file ../defkeys.mvx absent\n", 2, "defkeys.mvx or hiscores.mvx"},
        {v2 + "file defkeys.mvx 3 6162\n", 2, "3 bytes but 4 hex digits"},
        {v2 + "file defkeys.mvx 1 6g\n", 2, "not a byte"},
        {v2 + "file defkeys.mvx 4097 00\n", 2, "at most 4096"},
        {v2 + "file defkeys.mvx\n", 2, "absent"},
        // A look line, in a version 3 recording or a plain script, right before its key line.
        {v3 + "file hiscores.mvx absent\nwait 10\nlook 2\nkey Enter\nwait 5\n", 0, ""},
        {v3 + "look 1\nkey Enter Down\nlook 999999999\ntype ab\n", 0, ""},
        {"wait 1\nlook 3\ntype abc\nwait 1\n", 0, ""},
        {v2 + "wait 10\nlook 2\nkey Enter\n", 3, "version 3"},
        {v1 + "look 2\nkey Enter\n", 2, "version 3"},
        {v3 + "wait 10\nlook 2\nwait 5\n", 4, "followed by the key line"},
        {v3 + "look 2\n# a note\nkey Enter\n", 3, "followed by the key line"},
        {v3 + "look 2\nlook 3\nkey Enter\n", 3, "followed by the key line"},
        {v3 + "wait 1\nlook 2\n", 3, "ends with a look line"},
        {v3 + "look 0\nkey Enter\n", 2, "1 to 999999999"},
        {v3 + "look 1000000000\nkey Enter\n", 2, "1 to 999999999"},
        {v3 + "look -1\nkey Enter\n", 2, "1 to 999999999"},
        {v3 + "look\nkey Enter\n", 2, "1 to 999999999"},
        {v3 + "look 1 2\nkey Enter\n", 2, "1 to 999999999"},
    };
    for (const CheckCase& c : cases) {
        // A new checker for each script, since it carries state from line to line: the header
        // seen, the files named, the waits so far and a look line still without its key line.
        ScriptChecker checker;
        size_t bad = 0;
        std::string error;
        size_t start = 0;
        // Stops at the first refusal and keeps its line number. Each script must end with a
        // newline: without one, find returns npos, end + 1 wraps to 0 and the loop starts the
        // script over.
        for (size_t number = 1; start < c.script.size() && bad == 0; ++number) {
            const size_t end = c.script.find('\n', start);
            SimCommand command;
            if (!checker.take(std::string_view(c.script).substr(start, end - start), command,
                              error))
                bad = number;
            start = end + 1;
        }
        if (bad == 0 && !checker.finish(error)) bad = checker.lineCount();
        EXPECT_EQ(bad, c.badLine) << c.script << error;
        if (c.badLine) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.script << error;
        }
    }
}

// A carried file's line reads back as the same bytes, or as the same absence.
TEST(SimScript, ACarriedFileReadsBackAsItsBytes) {
    std::string everyByte;
    // Takes in NUL, newline and the bytes from 128 up, which a line of text could not carry
    // unencoded.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    // An absent file and an empty one are different states and must stay so. The length 18 is
    // given because the text holds a NUL: built from the pointer alone, the string would stop
    // after 16 bytes.
    const StartFile files[] = {
        {"defkeys.mvx", std::nullopt},
        {"defkeys.mvx", std::string()},
        {"hiscores.mvx", std::string("*** Morvex ***\r\n\0x", 18)},
        {"hiscores.mvx", everyByte},
    };
    for (const StartFile& f : files) {
        const std::string line = startFileLine(f);
        SimCommand command;
        std::string error;
        ASSERT_TRUE(parseScriptLine(line, command, error)) << line << ": " << error;
        EXPECT_EQ(command.kind, SimCommand::Kind::StartFile);
        EXPECT_EQ(command.file, f.name);
        EXPECT_EQ(command.bytes, f.bytes) << line;
    }
    // Two lower-case hex digits for each byte, after the count of bytes. The \xff is negative
    // where char is signed, and must still come out as "ff" without sign extension.
    EXPECT_EQ(startFileLine({"defkeys.mvx", std::string("ab\xff")}), "file defkeys.mvx 3 6162ff");
    EXPECT_EQ(startFileLine({"defkeys.mvx", std::nullopt}), "file defkeys.mvx absent");
}

struct StreamRefusal {
    const char* name;
    std::string script;
    size_t line;
    const char* reason;
};

// A script given by name is checked to its last line before its first command is given.
TEST(ScriptStream, AFileWithABadLineAnywhereIsRefusedBeforeItsFirstCommand) {
    // recordingHeader returns its line without an end, so the newline is added here.
    const std::string header = recordingHeader(5) + "\n";
    std::string manyKeys;
    for (int i = 0; i < 2000; ++i) manyKeys += "wait 13\nkey Left\n";
    const StreamRefusal cases[] = {
        {"a file written at the end", header + manyKeys + "state notes.txt\n", 4002, "'state'"},
        {"a second header", header + manyKeys + header, 4002, "second"},
        {"a line too long", header + "wait 1\n" + std::string(kMaxLineBytes + 2, 'x') + "\n", 3,
         "more than 10000 bytes"},
        {"a bad last line without its end", header + manyKeys + "wait x", 4002, "wait needs"},
        {"a look line without its key line", header + manyKeys + "look 2\n", 4002,
         "ends with a look line"},
    };
    for (const StreamRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        dir.write("game.sim", c.script);
        ScriptStream stream;
        ScriptProblem problem;
        // The refusal must come from openFile itself; next is not called, so no command has been
        // given out by then.
        EXPECT_FALSE(stream.openFile(dir.file("game.sim"), problem));
        EXPECT_EQ(problem.line, c.line);
        EXPECT_NE(problem.message.find(c.reason), std::string::npos) << problem.message;
    }
}

// Read by name, a script is a regular file: the open of a FIFO without a writer returns at once.
TEST(ScriptStream, AFifoOrADeviceByNameIsRefusedWithoutWaiting) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The FIFO could block the open, and /dev/zero could be read without end; both are refused for
    // what they are, before any line is read. That is why the problem's line is 0.
    for (const std::string& path : {dir.file("fifo"), std::string("/dev/zero")}) {
        const std::optional<int> refused = testing::resultWithin(5, [&] {
            ScriptStream stream;
            ScriptProblem problem;
            return !stream.openFile(path, problem) && problem.line == 0 &&
                   problem.message.find("not a regular file") != std::string::npos;
        });
        // No value means that the time limit ran out, which is a different failure from a wrong
        // answer, checked on the next line.
        ASSERT_TRUE(refused.has_value()) << path << ": the open did not return in time";
        EXPECT_EQ(*refused, 1) << path;
    }
}

// A line without an end is refused once it is longer than a line may be, not read on and held.
TEST(ScriptStream, AnEndlessLineIsRefusedAtItsBound) {
    const std::optional<int> result = testing::resultWithin(2, [] {
        // Opened with plain fopen and handed over as a stream, because openFile would refuse the
        // device. It gives zero bytes without a newline or an end, so only the bound on a line can
        // stop the read.
        std::FILE* endless = std::fopen("/dev/zero", "rb");
        if (!endless) return 10;
        ScriptStream stream;
        ScriptProblem problem;
        const bool opened = stream.openStream(endless, problem);
        std::fclose(endless);
        return !opened && problem.line == 1 && problem.message == "a line of more than 10000 bytes"
                   ? 0
                   : 11;
    });
    ASSERT_TRUE(result.has_value()) << "the stream read on past its bound";
    EXPECT_EQ(*result, 0);
}

// A stream gives each command as its line comes: the start of a recording and its first key
// are known while the writer has yet to write more, or to end.
TEST(ScriptStream, AStreamGivesEachCommandAsItsLineComes) {
    const std::optional<int> result = testing::resultWithin(5, [] {
        int ends[2];
        if (::pipe(ends) != 0) return 10;
        const std::string lines =
            "# morvex-recording 2 seed 9\nfile defkeys.mvx 1 61\n# c\n"
            "key Enter\nwait 5\n";
        // Written in full before anything is read, by the same thread. This cannot block, as the
        // few lines fit in the pipe's buffer.
        if (::write(ends[1], lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            return 11;
        // The write end stays open: a reader that waited for the end would wait for ever.
        std::FILE* in = ::fdopen(ends[0], "r");
        ScriptStream stream;
        ScriptProblem problem;
        if (!stream.openStream(in, problem)) return 12;
        const ScriptStart& start = stream.start();
        // The start takes in the header, the file line and the comment, three lines in all, and
        // the hex 61 has become the byte "a".
        if (!start.recording || start.seed != 9 || start.files.size() != 1 ||
            start.files[0].bytes != "a" || stream.startLines() != 3)
            return 13;
        SimCommand command;
        // The first command given is the key line: the lines of the start are not handed out
        // again, and the line that ends the start is not lost.
        if (!stream.next(command, problem) || command.kind != SimCommand::Kind::Key) return 14;
        // There is no third call: the pipe is empty by now and its write end open, so another next
        // would wait until the time limit.
        if (!stream.next(command, problem) || command.waitUs != 5000) return 15;
        return 0;
    });
    ASSERT_TRUE(result.has_value()) << "the stream waited for more than its lines";
    // Each step returns its own number from 10 to 15, so a failure here names the step that went
    // wrong.
    EXPECT_EQ(*result, 0);
}

}  // namespace
}  // namespace morvex
