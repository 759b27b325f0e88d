// SPDX-License-Identifier: GPL-2.0-or-later
// The recording written while the window plays: header, waits to the microsecond, one key line
// for each batch the program took, readable up to the last key while the run goes on.
#include "hosts/shared/key_recorder.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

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
    // Read while the recorder is still open, as after a killed process.
    EXPECT_EQ(testing::readFile(path),
              "# morvex-recording 1 seed 3735928559\n"
              "key Enter\n"
              "wait 1500.08\n"
              "key Left a\n"
              "key Space\n"
              "wait 199.92\n"
              "key Esc\n");
}

TEST(KeyRecorder, SaysWhyItCannotOpenTheFile) {
    testing::TempDir dir;
    KeyRecorder recorder;
    std::string reason;
    EXPECT_FALSE(recorder.open(dir.file("missing/game.sim"), 1, reason));
    EXPECT_NE(reason.find("missing/game.sim"), std::string::npos) << reason;
    EXPECT_FALSE(recorder.isOpen());
}

}  // namespace
}  // namespace morvex
