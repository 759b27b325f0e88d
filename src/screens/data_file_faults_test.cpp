// SPDX-License-Identifier: GPL-2.0-or-later
// Saving the two data files on a full disk or in a read-only directory: every step of a save
// fails in turn (the creation, the write, the flush, the close, the rename). The file that was
// there stays byte for byte, nothing is left beside it, and the program stops with "Runtime error
// NNN at SSSS:OOOO." and NNN as its exit status, the screen mode as it was; only a refused rename
// is answered by writing the file in place instead.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program.h"
#include "hosts/headless/headless_host.h"
#include "platform/program_exit.h"
#include "screens/high_score_file.h"
#include "screens/high_score_screen.h"
#include "screens/key_bindings_screen.h"
#include "screens/key_file.h"
#include "tests/child_process_as.h"
#include "tests/faulty_system_calls.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::FaultySystemCalls;
using testing::FileFault;
using testing::FileStep;
using testing::TempDir;

// Ten records with names, scores and lines that differ from the defaults in every field.
std::string earlierHighScores() {
    std::string file;
    for (int place = 1; place <= 10; ++place) {
        std::string name = "Earlier " + std::to_string(place);
        name.resize(25, ' ');
        file += name + std::to_string(2000 - 100 * place) + "\r\n" + std::to_string(20 - place) +
                "\r\n";
    }
    return file;
}

// How a run that should have stopped did stop: its status and the one message it printed.
struct Stop {
    int status = -1;    // -1: it did not stop
    int number = -1;    // NNN of the message
    std::string place;  // SSSS:OOOO of the message
    std::string output;
};

template <typename F>
Stop stopOf(HeadlessHost& host, F run) {
    Stop stop;
    try {
        run();
    } catch (const ProgramExit& e) {
        stop.status = e.status;
    }
    stop.output = host.output();
    static const std::regex message(R"(Runtime error (\d{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\.\r\n)");
    std::smatch m;
    if (std::regex_match(stop.output, m, message)) {
        stop.number = std::stoi(m[1]);
        stop.place = m[2];
    }
    return stop;
}

// One of the program's saves of a data file.
struct Save {
    const char* name;
    const char* file;
    std::optional<std::string> previous;    // the file before the save; none on a first run
    bool atStartUp;                         // still in text mode when it fails
    std::function<void(Program&)> prepare;  // what is in memory before the save
    std::function<void(Program&)> save;
};

const Save kSaves[] = {
    {"the high scores after a name", kHighScoreFileName, earlierHighScores(), false,
     [](Program& p) {
         loadHighScores(p);
         p.highScoreTable.entries[3].score = 1777;
     },
     [](Program& p) { saveHighScores(p); }},
    {"the default high scores of a first run", kHighScoreFileName, std::nullopt, true,
     [](Program&) {}, [](Program& p) { startUp(p); }},
    {"the key bindings", kKeyFileName, std::string("abcde"), false,
     [](Program& p) {
         loadKeyBindings(p);
         p.keyBindings.rotate = ' ';
     },
     [](Program& p) { saveKeyBindings(p); }},
};

struct Medium {
    const char* name;
    int errnoValue;
    int errorNumber;
};

// Each fails every call of the step from the first on: a full disk stays full when the save
// tries again in place.
const Medium kMedia[] = {
    {"full disk", ENOSPC, kErrorDiskWrite},
    {"read-only file system", EROFS, kErrorAccessDenied},
    {"directory without write access", EACCES, kErrorAccessDenied},
};

// A rename refused for want of access is the one failure that writing in place still answers.
bool savedInPlace(FileStep step, const Medium& medium) {
    return step == FileStep::Rename && medium.errnoValue == EACCES;
}

struct SaveFaults : ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SaveFaults, EveryStepFailingKeepsThePreviousFileAndStopsWithTheMessage) {
    const Save& save = kSaves[std::get<0>(GetParam())];
    const Medium& medium = kMedia[std::get<1>(GetParam())];
    const FileStep steps[] = {FileStep::Create, FileStep::Write, FileStep::Flush, FileStep::Close,
                              FileStep::Rename};
    std::map<FileStep, std::set<std::string>> places;
    for (const FileStep step : steps) {
        SCOPED_TRACE(testing::nameOf(step));
        TempDir dir;
        if (save.previous) dir.write(save.file, *save.previous);
        HeadlessHost host;
        FaultySystemCalls calls;
        Program program(host, dir.path(), &calls);
        // A save after start-up fails in graphics mode, and the mode stays as it was.
        if (!save.atStartUp) program.screen.openGraphics();
        save.prepare(program);
        calls.inject(FileFault{step, 1, medium.errnoValue, 0});
        const Stop stop = stopOf(host, [&] { save.save(program); });
        if (savedInPlace(step, medium)) {
            EXPECT_EQ(stop.status, -1) << stop.output;
            EXPECT_EQ(dir.names(), std::vector<std::string>{save.file});
            EXPECT_NE(dir.read(save.file), save.previous.value_or(""));
            continue;
        }

        EXPECT_EQ(stop.status, medium.errorNumber);
        EXPECT_EQ(stop.number, stop.status) << stop.output;
        if (save.previous) {
            EXPECT_EQ(dir.names(), std::vector<std::string>{save.file});
            EXPECT_EQ(dir.read(save.file), *save.previous);
        } else {
            EXPECT_EQ(dir.names(), std::vector<std::string>{});
        }
        // At start-up the message goes out in text mode; later the graphics stay as they were.
        EXPECT_EQ(host.displayOpen(), !save.atStartUp);
        places[step].insert(stop.place);
    }
    // The message names the failing place: one for each step, the same for every write.
    std::set<std::string> all;
    for (const auto& [step, seen] : places) {
        EXPECT_EQ(seen.size(), 1u) << "step " << static_cast<int>(step);
        all.insert(seen.begin(), seen.end());
    }
    EXPECT_EQ(all.size(), places.size());
}

std::string saveFaultName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* const saves[] = {"HighScores", "FirstRunHighScores", "KeyBindings"};
    static const char* const media[] = {"FullDisk", "ReadOnlyFileSystem", "NoWriteAccess"};
    return std::string(saves[std::get<0>(info.param)]) + "On" + media[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(FilesAndMedia, SaveFaults,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 3)),
                         saveFaultName);

// The start-up failure through the whole program: the status comes back from runProgram and
// graphics never start.
TEST(SaveFaultsAtStartUp, RunProgramEndsWithTheNumberOfTheMessage) {
    TempDir dir;
    HeadlessHost host;
    FaultySystemCalls calls;
    Program program(host, dir.path(), &calls);
    calls.inject(FileFault{FileStep::Write, 1, ENOSPC, 0});
    EXPECT_EQ(runProgram(program), kErrorDiskWrite);
    EXPECT_EQ(host.output().rfind("Runtime error 101 at ", 0), 0u) << host.output();
    EXPECT_FALSE(program.screen.graphicsOpen());
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// The same faults reached through the screens that save: the high-score screen after a name is
// typed and the key-bindings screen after its five keys. They stop in graphics mode.
struct ScreenSave {
    const char* name;
    const char* file;
    std::string previous;
    std::vector<Keystroke> keys;
    std::function<void(Program&)> run;
};

TEST(SaveFaultsOnScreens, StopInGraphicsModeAndKeepThePreviousFile) {
    const ScreenSave cases[] = {
        {"high scores",
         kHighScoreFileName,
         earlierHighScores(),
         {Keystroke::plain('A'), Keystroke::plain(kKeyEnter)},
         [](Program& p) {
             loadHighScores(p);
             p.gameState.score = 5000;
             p.gameState.lines = 40;
             showHighScores(p);
         }},
        {"key bindings",
         kKeyFileName,
         "abcde",
         {Keystroke::plain('q'), Keystroke::plain('w'), Keystroke::plain('e'),
          Keystroke::plain('r'), Keystroke::plain('t')},
         [](Program& p) {
             loadKeyBindings(p);
             redefineKeys(p);
         }},
    };
    for (const ScreenSave& c : cases) {
        for (FileStep step : {FileStep::Create, FileStep::Write, FileStep::Flush, FileStep::Close,
                              FileStep::Rename}) {
            SCOPED_TRACE(std::string(c.name) + " step " + std::to_string(static_cast<int>(step)));
            TempDir dir;
            dir.write(c.file, c.previous);
            HeadlessHost host;
            FaultySystemCalls calls;
            Program program(host, dir.path(), &calls);
            program.screen.openGraphics();
            program.imageBuffer.assign(program.screen.imageSize(230, 0, 409, 39), 0);
            int64_t at = 0;
            for (const Keystroke& k : c.keys) host.scheduleKey(at += 1000, k);
            calls.inject(FileFault{step, 1, ENOSPC, 0});
            const Stop stop = stopOf(host, [&] { c.run(program); });
            EXPECT_EQ(stop.status, kErrorDiskWrite);
            EXPECT_EQ(stop.number, kErrorDiskWrite) << stop.output;
            EXPECT_TRUE(host.displayOpen());
            EXPECT_EQ(dir.names(), std::vector<std::string>{c.file});
            EXPECT_EQ(dir.read(c.file), c.previous);
        }
    }
}

// A directory that really is read-only, for an unprivileged player (the tests drop root in a
// child process): a high-score file the player may write is saved in place, and a first run that
// cannot create the file stops with error 5 and leaves nothing.
TEST(SaveFaultsReal, AReadOnlyDirectorySavesAWritableFileAndStopsAFirstRun) {
    for (const bool firstRun : {false, true}) {
        SCOPED_TRACE(firstRun ? "first run" : "a writable file");
        TempDir dir;
        if (!firstRun) dir.write(kHighScoreFileName, earlierHighScores());
        const uid_t uid = testing::unprivilegedUid();
        const gid_t gid = testing::unprivilegedGid();
        if (!firstRun) {
            ASSERT_EQ(::chown(dir.file(kHighScoreFileName).c_str(), uid, gid), 0);
        }
        ASSERT_EQ(::chown(dir.path().c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        const std::string path = dir.path();
        const int status = testing::inChildProcess(testing::User::Unprivileged, [&] {
            HeadlessHost host;
            Program program(host, path);
            try {
                startUp(program);
                program.highScoreTable.entries[0].score = 987654;
                saveHighScores(program);
            } catch (const ProgramExit& e) {
                return host.output().rfind("Runtime error 005 at ", 0) == 0 ? e.status : 99;
            }
            return 0;
        });
        ::chmod(dir.path().c_str(), 0755);
        if (firstRun) {
            EXPECT_EQ(status, kErrorAccessDenied);
            EXPECT_EQ(dir.names(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(dir.names(), std::vector<std::string>{kHighScoreFileName});
            EXPECT_NE(dir.read(kHighScoreFileName).find("987654\r\n"), std::string::npos);
        }
    }
}

// A high-score file that the player may not read is not taken for absent: start-up stops with
// error 5, the error of its opening for reading, instead of replacing the player's table with the
// defaults, whether the player may write it (0200) or not (0000).
TEST(SaveFaultsReal, AnUnreadableHighScoreFileStopsStartUpAndStays) {
    for (const mode_t mode : {0000, 0200}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        dir.write(kHighScoreFileName, earlierHighScores());
        ASSERT_EQ(::chown(dir.file(kHighScoreFileName).c_str(), testing::unprivilegedUid(),
                          testing::unprivilegedGid()),
                  0);
        ASSERT_EQ(::chmod(dir.file(kHighScoreFileName).c_str(), mode), 0);
        ASSERT_EQ(
            ::chown(dir.path().c_str(), testing::unprivilegedUid(), testing::unprivilegedGid()), 0);
        const std::string path = dir.path();
        const int status = testing::inChildProcess(testing::User::Unprivileged, [&] {
            HeadlessHost host;
            Program program(host, path);
            try {
                startUp(program);
            } catch (const ProgramExit& e) {
                return host.output().rfind("Runtime error 005 at 0001:0110.", 0) == 0 ? e.status
                                                                                      : 99;
            }
            return 0;
        });
        EXPECT_EQ(status, kErrorAccessDenied);
        ::chmod(dir.file(kHighScoreFileName).c_str(), 0644);
        EXPECT_EQ(dir.read(kHighScoreFileName), earlierHighScores());
        EXPECT_EQ(dir.names(), std::vector<std::string>{kHighScoreFileName});
    }
}

// Only a file that is not there counts as absent to the existence test: any other failure of
// its opening (no access, a fault of the disk, too many open files) is the error of opening it
// for reading, and the file is never created anew over the table.
TEST(SaveFaultsAtStartUp, OnlyAnAbsentHighScoreFileIsCreatedAnew) {
    const struct {
        int errnoValue;
        int status;  // 0: the table loaded or created
    } cases[] = {
        {EACCES, kErrorAccessDenied},
        {EIO, kErrorDiskRead},
        {EMFILE, kErrorTooManyOpenFiles},
        {ENOENT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errnoValue);
        TempDir dir;
        dir.write(kHighScoreFileName, earlierHighScores());
        HeadlessHost host;
        FaultySystemCalls calls;
        Program program(host, dir.path(), &calls);
        // Every opening for reading fails so, the existence test's included.
        calls.inject(FileFault{FileStep::Open, 1, c.errnoValue, 0});
        const Stop stop = stopOf(host, [&] { loadHighScores(program); });
        if (c.errnoValue == ENOENT) {
            // Taken for absent: the default table is written, as on a first run.
            EXPECT_EQ(stop.status, -1) << stop.output;
            EXPECT_EQ(program.highScoreTable.entries[0].score, 100);
            EXPECT_EQ(dir.read(kHighScoreFileName).size(), 330u);
            continue;
        }
        EXPECT_EQ(stop.status, c.status);
        EXPECT_EQ(stop.number, c.status) << stop.output;
        EXPECT_EQ(stop.place, "0001:0110");
        EXPECT_EQ(dir.read(kHighScoreFileName), earlierHighScores());
    }
}

}  // namespace
}  // namespace morvex
