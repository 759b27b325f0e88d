// SPDX-License-Identifier: GPL-2.0-or-later
// The recording written while the window plays: header, the files the game started from, waits
// to the microsecond, one key line for each batch the program took, the wait to the program's
// end, readable up to the last key while the run goes on; a recording that cannot be written is
// reported once and the game goes on.
#include "hosts/shared/key_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "hosts/shared/sim_script.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

TEST(KeyRecorder, WritesTheSeedAndEachBatchAtItsTimeFlushedAsItGoes) {
    testing::TempDir dir;
    const std::string path = dir.file("game.sim");
    KeyRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.open(path, 3735928559u, reason)) << reason;
    recorder.record(0, {Keystroke::plain(13)});
    recorder.record(1500080, {Keystroke::extendedKey(75), Keystroke::plain('a')});
    // A second batch at the same time is a line of its own: the program took it in a later wait.
    recorder.record(1500080, {Keystroke::plain(32)});
    recorder.record(1600000, {});  // every key lost to a full buffer: nothing to record
    recorder.record(1700000, {Keystroke::plain(27)});
    // Taken at the program's looks at the keyboard after the wait that ended then.
    recorder.record(1700000, {Keystroke::extendedKey(72)}, 3);
    recorder.record(1700000, {Keystroke::plain('b'), Keystroke::plain('c')}, 12);
    recorder.record(1800000, {Keystroke::plain(13)}, 1);
    // Read while the recorder is still open, as after a killed process.
    EXPECT_EQ(testing::readFile(path),
              "# morvex-recording 3 seed 3735928559\n"
              "key Enter\n"
              "wait 1500.08\n"
              "key Left a\n"
              "key Space\n"
              "wait 199.92\n"
              "key Esc\n"
              "look 3\n"
              "key Up\n"
              "look 12\n"
              "key b c\n"
              "wait 100\n"
              "look 1\n"
              "key Enter\n");
    EXPECT_FALSE(recorder.failed());
}

TEST(KeyRecorder, SaysWhyItCannotOpenTheFile) {
    testing::TempDir dir;
    KeyRecorder recorder;
    std::string reason;
    EXPECT_FALSE(recorder.open(dir.file("missing/game.sim"), 1, reason));
    EXPECT_NE(reason.find("missing/game.sim"), std::string::npos) << reason;
    EXPECT_FALSE(recorder.isOpen());
}

// The recording carries the files the game started from, and ends with the wait up to the
// program's end; read back, it starts from those files and runs to that end.
TEST(KeyRecorder, CarriesTheStartFilesAndEndsWhereTheProgramEnded) {
    testing::TempDir dir;
    const std::string path = dir.file("game.sim");
    const std::vector<StartFile> files = {{"defkeys.mvx", std::string("abcde")},
                                          {"hiscores.mvx", std::nullopt}};
    KeyRecorder recorder;
    std::string reason;
    ASSERT_TRUE(recorder.open(path, 9, files, reason)) << reason;
    recorder.record(50000, {Keystroke::plain(17)});
    recorder.finish(52000);
    recorder.finish(52000);  // the end is written once
    EXPECT_EQ(testing::readFile(path),
              "# morvex-recording 3 seed 9\n"
              "file defkeys.mvx 5 6162636465\n"
              "file hiscores.mvx absent\n"
              "wait 50\n"
              "key Ctrl-Q\n"
              "wait 2\n");
    ScriptStream stream;
    ScriptProblem problem;
    ASSERT_TRUE(stream.openFile(path, problem)) << problem.message;
    EXPECT_EQ(stream.start().seed, 9u);
    ASSERT_EQ(stream.start().files.size(), 2u);
    EXPECT_EQ(stream.start().files[0].bytes, files[0].bytes);
    EXPECT_EQ(stream.start().files[1].bytes, std::nullopt);

    // A program that ends at the time of its last key needs no wait.
    KeyRecorder same;
    ASSERT_TRUE(same.open(dir.file("same.sim"), 9, reason)) << reason;
    same.record(50000, {Keystroke::plain(17)});
    same.finish(50000);
    EXPECT_EQ(testing::readFile(dir.file("same.sim")),
              "# morvex-recording 3 seed 9\nwait 50\nkey Ctrl-Q\n");
}

TEST(KeyRecorder, RefusesToCarryAFileLargerThanARecordingHolds) {
    testing::TempDir dir;
    KeyRecorder recorder;
    std::string reason;
    EXPECT_FALSE(recorder.open(dir.file("game.sim"), 1,
                               {{"hiscores.mvx", std::string(kMaxStartFileBytes + 1, 'x')}},
                               reason));
    EXPECT_NE(reason.find("hiscores.mvx"), std::string::npos) << reason;
    EXPECT_FALSE(dir.exists("game.sim"));
}

// A device that takes nothing (as a full disk): the failure is told once, with the file and the
// reason, and every later key is taken without another word.
TEST(KeyRecorder, AFailedWriteIsReportedOnceAndTheGameGoesOn) {
    std::vector<std::string> reports;
    KeyRecorder recorder([&](const std::string& message) { reports.push_back(message); });
    std::string reason;
    ASSERT_TRUE(recorder.open("/dev/full", 1, reason)) << reason;
    for (int i = 1; i <= 5; ++i) recorder.record(i * 1000, {Keystroke::plain(13)});
    recorder.finish(9000);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("/dev/full"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("No space left on device"), std::string::npos) << reports[0];
    EXPECT_TRUE(recorder.failed());

    // The recorder the window makes tells it on the standard error.
    ::testing::internal::CaptureStderr();
    {
        KeyRecorder told;
        ASSERT_TRUE(told.open("/dev/full", 1, reason)) << reason;
        for (int i = 1; i <= 3; ++i) told.record(i * 1000, {Keystroke::plain(13)});
    }
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.find("morvex: the recording /dev/full cannot be written"), 0u)
        << stderrText;
    EXPECT_EQ(stderrText.find('\n'), stderrText.size() - 1) << stderrText;
}

struct StartFilesCase {
    const char* name;
    const char* keyFile;     // null: none
    const char* highScores;  // null: none
    bool read;
};

// The two files as a recording carries them, read from the directory the game starts in.
TEST(KeyRecorder, TakesTheStartFilesFromTheDirectory) {
    const StartFilesCase cases[] = {
        {"both there", "abcde", "table", true},
        {"neither there", nullptr, nullptr, true},
        {"an empty key file", "", nullptr, true},
    };
    for (const StartFilesCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        if (c.keyFile) dir.write("defkeys.mvx", c.keyFile);
        if (c.highScores) dir.write("hiscores.mvx", c.highScores);
        std::vector<StartFile> files;
        std::string reason;
        ASSERT_EQ(startFilesIn(dir.path(), files, reason), c.read) << reason;
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].name, "defkeys.mvx");
        EXPECT_EQ(files[0].bytes, c.keyFile ? std::optional<std::string>(c.keyFile) : std::nullopt);
        EXPECT_EQ(files[1].name, "hiscores.mvx");
        EXPECT_EQ(files[1].bytes,
                  c.highScores ? std::optional<std::string>(c.highScores) : std::nullopt);
    }
    // One that is there but cannot be carried is a reason, not an absence.
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("hiscores.mvx").c_str(), 0600), 0);
    std::vector<StartFile> files;
    std::string reason;
    EXPECT_FALSE(startFilesIn(dir.path(), files, reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    testing::TempDir big;
    big.write("defkeys.mvx", std::string(kMaxStartFileBytes + 1, 'k'));
    EXPECT_FALSE(startFilesIn(big.path(), files, reason));
    EXPECT_NE(reason.find("larger than"), std::string::npos) << reason;
}

}  // namespace
}  // namespace morvex
