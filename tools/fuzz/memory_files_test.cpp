// SPDX-License-Identifier: GPL-2.0-or-later
// The fuzz targets' files in memory: the calls fail as the system's do, and the whole program
// loads and saves its two files there without a directory on the disk.
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "fuzz/fuzz_program.h"
#include "screens/high_score_file.h"
#include "screens/key_file.h"

namespace morvex {
namespace {

// The cases below spell this directory out in their paths, so a change here has to be made in
// those literals too.
constexpr const char* kDir = "/morvex-memory-test";

// One call that must fail. The text in what is printed with a failure and, stripped to letters and
// digits, becomes the test's name, so two cases must differ in more than spaces or punctuation.
// The function gets a store holding the one-byte file "there" and returns the result of its last
// call.
struct CallCase {
    const char* what;
    std::function<int(MemoryFiles&)> call;
    int errnoValue;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CallCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) {
    *os << c.what;
}

// No shared state: each case builds its own store, so descriptors and locks left open by one case
// can't reach the next.
class MemoryFileCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(MemoryFileCalls, FailWithTheSystemsErrorNumber) {
    const CallCase& c = GetParam();
    MemoryFiles files(kDir);
    const uint8_t byte = 'x';
    files.put("there", &byte, 1);
    // A successful call need not clear errno, so a number left from earlier could otherwise pass
    // for the expected one.
    errno = 0;
    EXPECT_EQ(c.call(files), -1);
    EXPECT_EQ(errno, c.errnoValue);
}

// The descriptor that the calls taking a directory and a name start from. The cases leave it open,
// as their store ends with the test.
int openDirectory(MemoryFiles& f) {
    return f.open(kDir, O_RDONLY | O_DIRECTORY, 0);
}

INSTANTIATE_TEST_SUITE_P(
    All, MemoryFileCalls,
    ::testing::Values(
        CallCase{"open of a missing file",
                 [](MemoryFiles& f) { return f.open("/morvex-memory-test/gone", O_RDONLY, 0); },
                 ENOENT},
        CallCase{
            "create in another directory",
            [](MemoryFiles& f) { return f.open("/elsewhere/there", O_WRONLY | O_CREAT, 0666); },
            ENOENT},
        CallCase{"exclusive create of a file that is there",
                 [](MemoryFiles& f) {
                     // O_EXCL is what makes this fail; with O_CREAT alone the file that is there
                     // would simply be opened.
                     return f.openat(openDirectory(f), "there", O_WRONLY | O_CREAT | O_EXCL, 0600);
                 },
                 EEXIST},
        CallCase{"a file opened as a directory",
                 [](MemoryFiles& f) {
                     return f.open("/morvex-memory-test/there", O_RDONLY | O_DIRECTORY, 0);
                 },
                 ENOTDIR},
        CallCase{"the directory opened for writing",
                 [](MemoryFiles& f) { return f.open(kDir, O_WRONLY, 0); }, EISDIR},
        CallCase{"openat beside a file",
                 [](MemoryFiles& f) {
                     const int fd = f.open("/morvex-memory-test/there", O_RDONLY, 0);
                     return f.openat(fd, "new", O_WRONLY | O_CREAT, 0600);
                 },
                 EBADF},
        CallCase{"write to a file opened for reading",
                 [](MemoryFiles& f) {
                     const int fd = f.open("/morvex-memory-test/there", O_RDONLY, 0);
                     return static_cast<int>(f.write(fd, "y", 1));
                 },
                 EBADF},
        CallCase{"read after close",
                 [](MemoryFiles& f) {
                     const int fd = f.open("/morvex-memory-test/there", O_RDONLY, 0);
                     f.close(fd);
                     char c;
                     return static_cast<int>(f.read(fd, &c, 1));
                 },
                 EBADF},
        CallCase{"a lock that another descriptor holds",
                 [](MemoryFiles& f) {
                     // A flock lock belongs to the open file, not to the process, so two separate
                     // opens conflict even here; locking twice through one descriptor would not.
                     const int first = f.open("/morvex-memory-test/there", O_RDONLY, 0);
                     const int second = f.open("/morvex-memory-test/there", O_RDONLY, 0);
                     f.flock(first, LOCK_EX | LOCK_NB);
                     // LOCK_NB turns the wait for the lock into an error.
                     return f.flock(second, LOCK_EX | LOCK_NB);
                 },
                 EWOULDBLOCK},
        CallCase{"rename of a missing file",
                 [](MemoryFiles& f) {
                     const int dir = openDirectory(f);
                     // The target exists, so only the missing source can be the reason for the
                     // failure.
                     return f.renameat(dir, "gone", dir, "there");
                 },
                 ENOENT},
        CallCase{"unlink of a missing file",
                 [](MemoryFiles& f) { return f.unlinkat(openDirectory(f), "gone", 0); }, ENOENT}),
    [](const ::testing::TestParamInfo<CallCase>& info) {
        // GoogleTest takes no spaces in a test name: "read after close" becomes "readafterclose".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        return name;
    });

TEST(MemoryFiles, ReadBackWhatWasWrittenAndRenamed) {
    MemoryFiles files(kDir);
    const int dir = openDirectory(files);
    ASSERT_GE(dir, 0);
    const int fd = files.openat(dir, "new", O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(files.write(fd, "abc", 3), 3);
    // The second write goes on where the first stopped, giving the five bytes "abcde".
    ASSERT_EQ(files.write(fd, "de", 2), 2);
    // Differs from the 0600 of the create, so the mode read after the rename shows that this
    // change was kept.
    ASSERT_EQ(files.fchmod(fd, 0640), 0);
    ASSERT_EQ(files.fsync(fd), 0);
    char link[64] = {};
    // readlink adds no terminating zero; reading at most 63 bytes into the zeroed 64 leaves one.
    ASSERT_GT(files.readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, 63), 0);
    EXPECT_EQ(std::string(link), "/morvex-memory-test/new");
    ASSERT_EQ(files.close(fd), 0);
    ASSERT_EQ(files.renameat(dir, "new", dir, "old"), 0);
    std::vector<std::string> names;
    ASSERT_TRUE(files.listDirectory(dir, names));
    EXPECT_EQ(names, std::vector<std::string>{"old"});
    const int in = files.open("/morvex-memory-test/old", O_RDONLY, 0);
    struct stat st {
    }, named{};
    ASSERT_EQ(files.fstat(in, &st), 0);
    // The same file reached by name instead of by descriptor: equal inode and device numbers show
    // that both are one file.
    ASSERT_EQ(files.fstatat(dir, "old", &named, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(st.st_mode, S_IFREG | 0640);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_ino, named.st_ino);
    EXPECT_EQ(st.st_dev, named.st_dev);
    char got[8] = {};
    // The buffer has room for 8 but the file holds 5, so the first read is short and the next
    // gives 0 for the end. The three untouched zeros end the string compared below.
    EXPECT_EQ(files.read(in, got, sizeof got), 5);
    EXPECT_EQ(files.read(in, got, sizeof got), 0);
    EXPECT_EQ(std::string(got), "abcde");
    const int again = files.open("/morvex-memory-test/old", O_WRONLY, 0);
    ASSERT_EQ(files.ftruncate(again, 0), 0);
    EXPECT_TRUE(files.find("old")->empty());
    // The file is still open through two descriptors here; its name must go all the same.
    ASSERT_EQ(files.unlinkat(dir, "old", 0), 0);
    EXPECT_EQ(files.find("old"), nullptr);
}

// The program of the fuzz targets: its files never reach the disk, so every call the file
// services make must have been answered in memory.
TEST(MemoryFiles, CarryTheProgramsLoadsAndSaves) {
    // Checked before and after the run: a directory already on the disk would make the last check
    // meaningless.
    ASSERT_FALSE(std::filesystem::exists(fuzz::kDirectory));
    fuzz::FuzzProgram fuzz;
    fuzz.reset();
    loadHighScores(fuzz.program);  // no file: the default table, saved
    const std::vector<uint8_t>* scores = fuzz.files.find(kHighScoreFileName);
    ASSERT_NE(scores, nullptr) << fuzz.host.output();
    // Each entry adds its name, then score and lines as decimal text, each ended by CR LF, so this
    // size changes with the digits of the default table.
    EXPECT_EQ(scores->size(), 330u);
    // Closes the directory again, since the open count at the end must be 0.
    const auto inode = [&] {
        struct stat st {};
        const int dir = fuzz.files.open(fuzz::kDirectory, O_RDONLY | O_DIRECTORY, 0);
        fuzz.files.fstatat(dir, kHighScoreFileName, &st, AT_SYMLINK_NOFOLLOW);
        fuzz.files.close(dir);
        return st.st_ino;
    };
    const ino_t before = inode();
    fuzz.program.highScoreTable.entries[0].score = 4321;
    saveHighScores(fuzz.program);
    EXPECT_NE(inode(), before) << "a new file beside it, renamed over it, not written in place";
    // Wiped so that the 4321 expected below has to come from the file.
    fuzz.program.highScoreTable = HighScoreTable{};
    loadHighScores(fuzz.program);
    EXPECT_EQ(fuzz.program.highScoreTable.entries[0].score, 4321);

    fuzz.program.keyBindings.rotate = ' ';
    saveKeyBindings(fuzz.program);
    fuzz.program.keyBindings = KeyBindings{};
    loadKeyBindings(fuzz.program);
    EXPECT_EQ(fuzz.program.keyBindings.rotate, ' ');
    // The whole list is compared, so a leftover temporary file would fail it. Order counts too:
    // the key file comes first although it was saved last.
    EXPECT_EQ(fuzz.files.names(), (std::vector<std::string>{kKeyFileName, kHighScoreFileName}));
    EXPECT_EQ(fuzz.files.openCount(), 0u);
    EXPECT_EQ(fuzz.host.output(), "");
    EXPECT_FALSE(std::filesystem::exists(fuzz::kDirectory));
}

}  // namespace
}  // namespace morvex
