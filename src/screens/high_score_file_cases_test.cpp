// SPDX-License-Identifier: GPL-2.0-or-later
// Data files that are not what the program wrote: a directory, symbolic links, devices, a named
// pipe, a megabyte of noise, names holding every byte. Each start-up must either load (and what
// it then saves reads back into the same table) or stop with the run-time error message, and
// must never crash or hang. Start-ups that might hang run in a child process with a time limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "hosts/headless/sim_runner.h"
#include "platform/program_exit.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"
#include "tests/screen_test_support.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::readFile;
using testing::tableBytes;
using testing::TempDir;

bool isRuntimeErrorMessage(const std::string& output, int status) {
    static const std::regex message(R"(Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n)");
    std::smatch m;
    return std::regex_match(output, m, message) && std::stoi(m[1]) == status;
}

// How a start-up in a child process went.
struct StartUp {
    bool finished = false;  // false: still busy at the time limit, and killed
    int signal = 0;         // the signal that ended it, 0 for none
    bool running = false;   // start-up done and the main loop going
    int status = -1;        // the exit status when it stopped
    std::string output;     // what it printed
    std::string table;      // the table it loaded, as the file would hold it
    std::string keys;       // the five key codes it loaded
};

constexpr int kRunning = 200;

StartUp startUpIn(const std::string& dir) {
    TempDir out;
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = kRunning;
        {
            SimRunner sim({dir, 1, false});
            sim.host().runUntil(200000);
            const Program& p = sim.program();
            std::ofstream(out.file("output"), std::ios::binary) << sim.host().output();
            std::ofstream(out.file("table"), std::ios::binary) << tableBytes(p.highScoreTable);
            const KeyBindings& k = p.keyBindings;
            std::ofstream(out.file("keys"), std::ios::binary)
                << k.moveLeft << k.moveRight << k.rotate << k.drop << k.speedDown;
            if (sim.exited()) code = sim.exitStatus();
        }
        ::_exit(code);
    }
    StartUp result;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int raw = 0;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.finished = true;
    if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
        return result;
    }
    result.running = WEXITSTATUS(raw) == kRunning;
    result.status = result.running ? -1 : WEXITSTATUS(raw);
    result.output = readFile(out.file("output"));
    result.table = readFile(out.file("table"));
    result.keys = readFile(out.file("keys"));
    return result;
}

// Loaded, or stopped with the message and its number as exit status; never a crash or a hang.
void expectLoadedOrStopped(const StartUp& s) {
    ASSERT_TRUE(s.finished) << "start-up hangs";
    ASSERT_EQ(s.signal, 0) << "start-up crashed";
    if (s.running) {
        EXPECT_EQ(s.output, "");
    } else {
        EXPECT_TRUE(isRuntimeErrorMessage(s.output, s.status)) << s.output;
    }
}

std::string defaultTable() {
    std::string file;
    for (int i = 0; i < 10; ++i) file += std::string(kDefaultHighScoreName) + "100\r\n1\r\n";
    return file;
}

std::string earlierTable() {
    std::string file;
    for (int place = 1; place <= 10; ++place) {
        std::string name = "Linked " + std::to_string(place);
        name.resize(25, ' ');
        file += name + std::to_string(990 - 90 * place) + "\r\n" + std::to_string(place) + "\r\n";
    }
    return file;
}

TEST(OddHighScoreFiles, ADirectoryStopsWithTheMessageAndStaysAsItWas) {
    TempDir dir;
    std::filesystem::create_directory(dir.file(kHighScoreFileName));
    std::ofstream(dir.file(kHighScoreFileName) + "/inside") << "kept";
    const StartUp s = startUpIn(dir.path());
    expectLoadedOrStopped(s);
    EXPECT_FALSE(s.running);
    EXPECT_EQ(readFile(dir.file(kHighScoreFileName) + "/inside"), "kept");
    EXPECT_EQ(dir.names(), std::vector<std::string>{kHighScoreFileName});
}

TEST(OddHighScoreFiles, ALinkToAGoodFileLoadsItAndWhatIsSavedReadsBack) {
    TempDir dir, elsewhere;
    elsewhere.write("table", earlierTable());
    std::filesystem::create_symlink(elsewhere.file("table"), dir.file(kHighScoreFileName));
    const StartUp s = startUpIn(dir.path());
    expectLoadedOrStopped(s);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.table, earlierTable());

    HeadlessHost host;
    Program program(host, dir.path());
    loadHighScores(program);
    program.highScoreTable.entries[9].score = 7;
    saveHighScores(program);
    HeadlessHost otherHost;
    Program reader(otherHost, dir.path());
    loadHighScores(reader);
    EXPECT_EQ(tableBytes(reader.highScoreTable), tableBytes(program.highScoreTable));
    EXPECT_EQ(dir.names(), std::vector<std::string>{kHighScoreFileName});
}

// A file whose lines end with LF alone (an editor may have converted it) loads all ten entries,
// and the next save writes them back with CR LF.
TEST(OddHighScoreFiles, LinesEndingWithLfAloneLoadEveryEntry) {
    TempDir dir;
    std::string lfOnly;
    for (char c : earlierTable())
        if (c != '\r') lfOnly += c;
    dir.write(kHighScoreFileName, lfOnly);
    HeadlessHost host;
    Program program(host, dir.path());
    loadHighScores(program);
    EXPECT_EQ(tableBytes(program.highScoreTable), earlierTable());
    saveHighScores(program);
    EXPECT_EQ(dir.read(kHighScoreFileName), earlierTable());
}

TEST(OddHighScoreFiles, ALinkToAMissingFileGivesTheDefaultTable) {
    TempDir dir;
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file(kHighScoreFileName));
    const StartUp s = startUpIn(dir.path());
    expectLoadedOrStopped(s);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.table, defaultTable());
    EXPECT_EQ(dir.read(kHighScoreFileName), defaultTable());
}

// Devices: the empty one reads as a file that ends at once, the random one as noise.
TEST(OddHighScoreFiles, DevicesThatEndOrRunOnAreLoadedOrStopped) {
    for (const char* device : {"/dev/null", "/dev/urandom"}) {
        SCOPED_TRACE(device);
        TempDir dir;
        std::filesystem::create_symlink(device, dir.file(kHighScoreFileName));
        const StartUp s = startUpIn(dir.path());
        expectLoadedOrStopped(s);
    }
}

// Found hanging: every byte of /dev/zero is a blank to readNumber, which skips blanks for ever.
// The fix is in the file services (console_files.cpp): the existence test or the opening could
// take only regular files, or readNumber could give up on a file that never ends.
TEST(OddHighScoreFiles, AnEndlessRunOfZeroBytesIsLoadedOrStopped) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.file(kHighScoreFileName));
    expectLoadedOrStopped(startUpIn(dir.path()));
}

// Found hanging: the existence test opens a named pipe for reading, which waits for a writer
// that never comes. The fix is in the file services (console_files.cpp): open without waiting
// (O_NONBLOCK) or take only regular files.
TEST(OddHighScoreFiles, ANamedPipeIsLoadedOrStopped) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file(kHighScoreFileName).c_str(), 0644), 0);
    expectLoadedOrStopped(startUpIn(dir.path()));
}

TEST(OddKeyFiles, ADirectoryLeavesTheDefaultKeys) {
    TempDir dir;
    std::filesystem::create_directory(dir.file(kKeyFileName));
    const StartUp s = startUpIn(dir.path());
    expectLoadedOrStopped(s);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.keys, std::string({75, 77, 13, 80, 72}));
}

TEST(OddKeyFiles, ZeroBytesFromADeviceAreLoadedAsCodes) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.file(kKeyFileName));
    const StartUp s = startUpIn(dir.path());
    expectLoadedOrStopped(s);
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.keys, std::string(5, '\0'));
}

// Found hanging, as for the high-score file: the existence test waits for a writer.
TEST(OddKeyFiles, ANamedPipeIsLoadedOrStopped) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file(kKeyFileName).c_str(), 0644), 0);
    expectLoadedOrStopped(startUpIn(dir.path()));
}

// A megabyte of noise, of three kinds: any bytes; digits, signs and blanks, which parse often;
// and a good file with the noise after its tenth record, which is never read.
TEST(NoisyHighScoreFiles, LoadOrStopAndWhatLoadsIsSavedAndReadBackTheSame) {
    const std::string anyByte = [] {
        std::string s;
        for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
        return s;
    }();
    const std::string numeric = "0123456789-+ \r\n\t";
    struct Noise {
        const char* kind;
        std::string prefix;
        const std::string* alphabet;
    };
    const Noise noises[] = {
        {"any bytes", "", &anyByte},
        {"digits and blanks", "", &numeric},
        {"after a good table", earlierTable(), &anyByte},
    };
    int loaded = 0, stopped = 0;
    for (const Noise& noise : noises) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(noise.kind) + " seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            std::uniform_int_distribution<size_t> pick(0, noise.alphabet->size() - 1);
            std::string bytes = noise.prefix;
            while (bytes.size() < (1u << 20)) bytes += (*noise.alphabet)[pick(rng)];
            TempDir dir;
            dir.write(kHighScoreFileName, bytes);
            HeadlessHost host;
            Program program(host, dir.path());
            try {
                loadHighScores(program);
            } catch (const ProgramExit& e) {
                ++stopped;
                EXPECT_TRUE(isRuntimeErrorMessage(host.output(), e.status)) << host.output();
                EXPECT_EQ(dir.read(kHighScoreFileName), bytes);
                continue;
            }
            ++loaded;
            if (!noise.prefix.empty()) {
                EXPECT_EQ(tableBytes(program.highScoreTable), noise.prefix);
            }
            saveHighScores(program);
            HeadlessHost otherHost;
            Program reader(otherHost, dir.path());
            loadHighScores(reader);
            EXPECT_EQ(tableBytes(reader.highScoreTable), tableBytes(program.highScoreTable));
        }
    }
    // Both ways out were taken.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(stopped, 0);
}

// Names holding every byte 0..255, in a file written by hand: each loads byte for byte, and
// saving what was loaded gives back the very same file.
TEST(NoisyHighScoreFiles, NamesOfEveryByteLoadExactlyAndSaveToTheSameFile) {
    const int32_t scores[10] = {2147483647, 99, 0, -1, -2147483647 - 1, 26, 13, 10, 32, 8};
    const int16_t lines[10] = {32767, -32768, 0, -1, 26, 13, 10, 32, 9, 1};
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        std::string file;
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) {
            std::string name;
            for (int j = 0; j < 25; ++j) name += static_cast<char>((250 * part + 25 * i + j) % 256);
            names.push_back(name);
            file += name + std::to_string(scores[i]) + "\r\n" + std::to_string(lines[i]) + "\r\n";
        }
        TempDir dir;
        dir.write(kHighScoreFileName, file);
        HeadlessHost host;
        Program program(host, dir.path());
        loadHighScores(program);
        for (int i = 0; i < 10; ++i) {
            const HighScoreEntry& e = program.highScoreTable.entries[i];
            EXPECT_EQ(std::string(e.name.begin(), e.name.end()), names[i]) << i;
            EXPECT_EQ(e.score, scores[i]) << i;
            EXPECT_EQ(e.lines, lines[i]) << i;
        }
        saveHighScores(program);
        EXPECT_EQ(dir.read(kHighScoreFileName), file);
    }
}

}  // namespace
}  // namespace morvex
