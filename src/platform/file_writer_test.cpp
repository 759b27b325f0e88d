// SPDX-License-Identifier: GPL-2.0-or-later
// A save keeps every promise that writing the file in place keeps (the same success or the same
// error toward permissions, links and special files), and only then replaces a regular file
// atomically: a new file beside it with its mode and owner, flushed, renamed over it, the
// directory flushed. Each case runs in a child process, as the tests run (root on CI) or as an
// unprivileged user, so that the kernel's own checks apply.
#include "platform/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/console_services.h"
#include "platform/program_exit.h"
#include "tests/child_process_as.h"
#include "tests/faulty_system_calls.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;
using testing::FaultySystemCalls;
using testing::FileFault;
using testing::FileStep;
using testing::TempDir;
using testing::User;

constexpr const char* kName = "hiscores.mvx";

// Saves "new" as name in directory; the exit status it ended the program with, or 0.
int save(const std::string& directory, const std::string& name, SystemCalls* calls = nullptr) {
    HeadlessHost host;
    ConsoleServices console(host, directory, calls);
    try {
        console.createFile(name);
        console.writeText("new");
        console.writeLineEnd();
        console.closeFile();
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return 0;
}

constexpr const char* kNew = "new\r\n";

struct stat statOf(const std::string& path, bool follow = true) {
    struct stat st {};
    (follow ? ::stat : ::lstat)(path.c_str(), &st);
    return st;
}

std::vector<std::string> sortedNames(const TempDir& dir) {
    std::vector<std::string> names = dir.names();
    std::sort(names.begin(), names.end());
    return names;
}

void own(const std::string& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
    if (!fs::is_symlink(path)) {
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
}

// One set-up of the file system, the user who saves, and what must come of it.
struct Case {
    const char* name;
    User user;
    std::function<void(TempDir& dir)> prepare;
    int status;  // the save's exit status: 0, or the run-time error
    std::function<void(TempDir& dir, const struct stat& before)> check;
};

class Saves : public ::testing::TestWithParam<Case> {};

TEST_P(Saves, KeepThePromisesOfWritingInPlace) {
    const Case& c = GetParam();
    TempDir dir;
    const uid_t uid = testing::unprivilegedUid();
    const gid_t gid = testing::unprivilegedGid();
    // The directory belongs to whoever saves, unless a case says otherwise.
    own(dir.path(), c.user == User::Unprivileged ? uid : ::geteuid(),
        c.user == User::Unprivileged ? gid : ::getegid(), 0755);
    c.prepare(dir);
    if (::testing::Test::HasFatalFailure()) return;
    const struct stat before = statOf(dir.file(kName));
    const std::string path = dir.path();
    EXPECT_EQ(testing::inChildProcess(c.user, [&] { return save(path, kName); }), c.status)
        << testing::nameOf(c.user);
    c.check(dir, before);
}

// A file of the user who saves, with contents "old".
std::function<void(TempDir&)> oldFile(mode_t mode) {
    return [mode](TempDir& dir) {
        dir.write(kName, "old");
        own(dir.file(kName), testing::unprivilegedUid(), testing::unprivilegedGid(), mode);
    };
}

void expectReplaced(TempDir& dir, const struct stat& before, mode_t mode) {
    EXPECT_EQ(dir.read(kName), kNew);
    const struct stat after = statOf(dir.file(kName));
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place instead of replaced";
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(sortedNames(dir), std::vector<std::string>{kName});
}

void expectWrittenInPlace(TempDir& dir, const struct stat& before) {
    EXPECT_EQ(dir.read(kName), kNew);
    EXPECT_EQ(statOf(dir.file(kName)).st_ino, before.st_ino);
    EXPECT_EQ(statOf(dir.file(kName)).st_mode & 07777, before.st_mode & 07777);
}

void expectKept(TempDir& dir, const struct stat& before) {
    EXPECT_EQ(dir.read(kName), "old");
    EXPECT_EQ(statOf(dir.file(kName)).st_ino, before.st_ino);
    EXPECT_EQ(statOf(dir.file(kName)).st_mode & 07777, before.st_mode & 07777);
}

const Case kCases[] = {
    {"ARegularFileIsReplacedWithItsMode0644", User::AsTheTests, oldFile(0644), 0,
     [](TempDir& d, const struct stat& b) { expectReplaced(d, b, 0644); }},
    {"ModeIsKept0600", User::Unprivileged, oldFile(0600), 0,
     [](TempDir& d, const struct stat& b) { expectReplaced(d, b, 0600); }},
    {"ModeIsKept0664", User::Unprivileged, oldFile(0664), 0,
     [](TempDir& d, const struct stat& b) { expectReplaced(d, b, 0664); }},
    {"OwnerAndModeAreKeptWhenTheTestsSaveAnotherUsersFile", User::AsTheTests, oldFile(0640), 0,
     [](TempDir& d, const struct stat& b) { expectReplaced(d, b, 0640); }},
    {"AFileInADirectoryTheUserMayNotWriteIsWrittenInPlace", User::Unprivileged,
     [](TempDir& dir) {
         oldFile(0644)(dir);
         own(dir.path(), testing::unprivilegedUid(), testing::unprivilegedGid(), 0555);
     },
     0, [](TempDir& d, const struct stat& b) { expectWrittenInPlace(d, b); }},
    {"AWriteProtectedFileStopsWithError5AndStays", User::Unprivileged, oldFile(0444), 5,
     [](TempDir& d, const struct stat& b) { expectKept(d, b); }},
    {"AnUnreadableUnwritableFileStopsWithError5AndStays", User::Unprivileged, oldFile(0000), 5,
     [](TempDir& d, const struct stat& b) { expectKept(d, b); }},
    {"NoFileInADirectoryTheUserMayNotWriteStopsWithError5", User::Unprivileged,
     [](TempDir& dir) {
         own(dir.path(), testing::unprivilegedUid(), testing::unprivilegedGid(), 0555);
     },
     5, [](TempDir& d, const struct stat&) { EXPECT_EQ(d.names(), std::vector<std::string>{}); }},
    {"AFileWithTwoNamesIsWrittenInPlaceForBoth", User::Unprivileged,
     [](TempDir& dir) {
         oldFile(0644)(dir);
         fs::create_hard_link(dir.file(kName), dir.file("other name"));
     },
     0,
     [](TempDir& d, const struct stat& b) {
         expectWrittenInPlace(d, b);
         EXPECT_EQ(d.read("other name"), kNew);
         EXPECT_EQ(statOf(d.file(kName)).st_nlink, 2u);
     }},
    {"ALinkToADeviceWritesToTheDevice", User::AsTheTests,
     [](TempDir& dir) { fs::create_symlink("/dev/null", dir.file(kName)); }, 0,
     [](TempDir& d, const struct stat&) {
         EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode)) << "/dev/null was replaced";
         EXPECT_TRUE(fs::is_symlink(d.file(kName)));
         EXPECT_EQ(sortedNames(d), std::vector<std::string>{kName});
     }},
    {"ALinkToAPipeWithoutAReaderStopsAtOnceAndThePipeStays", User::AsTheTests,
     [](TempDir& dir) {
         ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
         fs::create_symlink(dir.file("pipe"), dir.file(kName));
     },
     kErrorDiskWrite,
     [](TempDir& d, const struct stat&) {
         EXPECT_TRUE(S_ISFIFO(statOf(d.file("pipe")).st_mode));
         EXPECT_TRUE(fs::is_symlink(d.file(kName)));
     }},
};

INSTANTIATE_TEST_SUITE_P(FileSystem, Saves, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A named pipe with a reader takes the bytes, and stays a pipe.
TEST(SavesToSpecialFiles, APipeWithAReaderReceivesTheFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0644), 0);
    fs::create_symlink(dir.file("pipe"), dir.file(kName));
    const int reader = ::open(dir.file("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string path = dir.path();
    EXPECT_EQ(testing::inChildProcess(User::AsTheTests, [&] { return save(path, kName); }), 0);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got), kNew);
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(statOf(dir.file("pipe")).st_mode));
}

// A link that another user planted in a sticky, world-writable directory is followed exactly as
// far as the kernel lets an open for writing follow it (not at all where fs.protected_symlinks
// is on): the save never goes around that check.
TEST(SavesThroughLinks, APlantedLinkInAStickyDirectoryGetsTheKernelsAnswer) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
    TempDir sticky, elsewhere;
    own(sticky.path(), 0, 0, 01777);
    elsewhere.write("victim", "old");
    own(elsewhere.path(), 0, 0, 0755);
    fs::create_symlink(elsewhere.file("victim"), sticky.file(kName));
    own(sticky.file(kName), testing::kNobodyUid, testing::kNobodyGid, 0);
    const int probe = ::open(sticky.file(kName).c_str(), O_WRONLY | O_NONBLOCK);
    const bool kernelFollows = probe >= 0;
    if (probe >= 0) ::close(probe);
    const std::string path = sticky.path();
    EXPECT_EQ(testing::inChildProcess(User::AsTheTests, [&] { return save(path, kName); }),
              kernelFollows ? 0 : kErrorAccessDenied);
    EXPECT_EQ(elsewhere.read("victim"), kernelFollows ? kNew : "old");
    EXPECT_TRUE(fs::is_symlink(sticky.file(kName)));
}

// The steps of a replacement, in order, with the new file created exclusively, given the old
// file's mode, flushed before the rename, and the directory flushed after it.
TEST(SaveSteps, CreateExclusivelyGiveTheModeFlushRenameAndFlushTheDirectory) {
    TempDir dir;
    dir.write(kName, "old");
    ::chmod(dir.file(kName).c_str(), 0640);
    FaultySystemCalls calls;
    ASSERT_EQ(save(dir.path(), kName, &calls), 0);
    const std::vector<std::string> expected = {
        "create", "new file exclusive", "mode 416", "write", "flush", "close",
        "rename", "flush directory",    "close"};
    EXPECT_EQ(calls.log(), expected);
    EXPECT_EQ(dir.read(kName), kNew);
}

// Where no new file can be made beside the old one, the save writes in place instead.
TEST(SaveSteps, WithoutRoomForANewFileTheSaveWritesInPlace) {
    for (const int err : {EACCES, EROFS, ENOSPC, EDQUOT, EEXIST}) {
        SCOPED_TRACE(err);
        TempDir dir;
        dir.write(kName, "old but longer");
        const ino_t inode = statOf(dir.file(kName)).st_ino;
        FaultySystemCalls calls;
        calls.inject(FileFault{FileStep::NewFile, 1, err});
        EXPECT_EQ(save(dir.path(), kName, &calls), 0);
        EXPECT_EQ(dir.read(kName), kNew);
        EXPECT_EQ(statOf(dir.file(kName)).st_ino, inode);
        EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
    }
}

// A failed flush of the directory is reported: the new file may not survive a crash.
TEST(SaveSteps, AFailedDirectoryFlushStopsWithItsError) {
    TempDir dir;
    dir.write(kName, "old");
    FaultySystemCalls calls;
    calls.inject(FileFault{FileStep::FlushDirectory, 1, EIO});
    EXPECT_EQ(save(dir.path(), kName, &calls), kErrorDiskWrite);
    EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
}

// New files that killed runs left behind are removed by the next save of the same file: only
// those, and never one that a running save still holds.
TEST(Leftovers, TheNextSaveRemovesOnlyTheLeftoversOfTheSameFile) {
    TempDir dir;
    dir.write(kName, "old");
    const std::vector<std::string> leftovers = {".hiscores.mvx.0123456789abcdef.new",
                                                ".hiscores.mvx.4242.0.tmp"};
    std::vector<std::string> others = {
        ".hiscores.mvx.0123456789abcdef.new.bak", ".hiscores.mvx.zz23456789abcdef.new",
        ".defkeys.mvx.0123456789abcdef.new",      "hiscores.mvx.0123456789abcdef.new",
        ".hiscores.mvx.held456789abcdef.new",     kName};
    for (const std::string& name : leftovers) dir.write(name, "partial");
    for (const std::string& name : others)
        if (name != kName) dir.write(name, "someone's");
    // Held: a save that is still running.
    others.push_back(".hiscores.mvx.fedcba9876543210.new");
    dir.write(others.back(), "in progress");
    const int held = ::open(dir.file(others.back()).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directory(dir.file(".hiscores.mvx.00000000000000aa.new"));
    others.push_back(".hiscores.mvx.00000000000000aa.new");

    ASSERT_EQ(save(dir.path(), kName), 0);
    ::close(held);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(sortedNames(dir), others);
    EXPECT_EQ(dir.read(kName), kNew);
}

// A run killed at any step of a save leaves the old file or the new one whole, never a mix; the
// next save leaves nothing but the file.
TEST(Leftovers, ARunKilledAtAnyStepLeavesAWholeFileAndTheNextSaveCleansUp) {
    for (const FileStep step :
         {FileStep::Create, FileStep::NewFile, FileStep::Write, FileStep::Flush, FileStep::Close,
          FileStep::Rename, FileStep::FlushDirectory}) {
        SCOPED_TRACE(testing::nameOf(step));
        TempDir dir;
        dir.write(kName, "old");
        const std::string path = dir.path();
        const int status = testing::inChildProcess(User::AsTheTests, [&] {
            FaultySystemCalls calls;
            calls.inject(FileFault{step, 1, 0});
            calls.killAtFault();
            return save(path, kName, &calls);
        });
        EXPECT_EQ(status, 1000 + SIGKILL);
        const std::string contents = dir.read(kName);
        const bool renamed = step == FileStep::FlushDirectory;
        EXPECT_EQ(contents, renamed ? kNew : "old");
        ASSERT_EQ(save(path, kName), 0);
        EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
    }
}

}  // namespace
}  // namespace morvex

namespace morvex {
namespace {

// A file written in place: the whole content in one call over the old, then cut to its length
// and flushed. The file is never emptied first, so a run killed before the write leaves the old
// file whole, and one killed after it the new.
TEST(InPlace, OneWriteOverTheOldThenCutToLengthAndFlushed) {
    TempDir dir;
    dir.write(kName, "old and longer than the new");
    // A second name keeps the file from being replaced.
    fs::create_hard_link(dir.file(kName), dir.file("other name"));
    FaultySystemCalls calls;
    ASSERT_EQ(save(dir.path(), kName, &calls), 0);
    EXPECT_EQ(calls.log(), (std::vector<std::string>{"create", "write", "flush", "close"}));
    EXPECT_EQ(dir.read(kName), kNew);
    EXPECT_EQ(dir.read("other name"), kNew);
}

TEST(InPlace, ARunKilledAtTheWriteLeavesTheOldFileWhole) {
    TempDir dir;
    dir.write(kName, "old");
    fs::create_hard_link(dir.file(kName), dir.file("other name"));
    const std::string path = dir.path();
    const int status = testing::inChildProcess(User::AsTheTests, [&] {
        FaultySystemCalls calls;
        calls.inject(FileFault{FileStep::Write, 1, 0});
        calls.killAtFault();
        return save(path, kName, &calls);
    });
    EXPECT_EQ(status, 1000 + SIGKILL);
    EXPECT_EQ(dir.read(kName), "old");
}

// Where the new file cannot go over the old one, the save writes the old one in place: the
// rename refused by a file bind-mounted on its own (EBUSY), by a file system that renames
// nothing over a file (EXDEV, EPERM, EACCES, ENOTSUP, EINVAL), by a sticky directory (EPERM);
// or no room to write a second copy (ENOSPC, EDQUOT). Any other failure stops the save.
TEST(Fallback, ARefusedRenameOrAFullDiskWritesInPlaceAndOtherFaultsStop) {
    const struct {
        FileStep step;
        int errnoValue;
        int status;  // 0: written in place
    } cases[] = {
        {FileStep::Rename, EBUSY, 0},
        {FileStep::Rename, EXDEV, 0},
        {FileStep::Rename, EPERM, 0},
        {FileStep::Rename, EACCES, 0},
        {FileStep::Rename, ENOTSUP, 0},
        {FileStep::Rename, EINVAL, 0},
        {FileStep::Write, ENOSPC, 0},
        {FileStep::Write, EDQUOT, 0},
        {FileStep::Rename, EIO, kErrorDiskWrite},
        {FileStep::Rename, ENOENT, kErrorFileNotFound},
        {FileStep::Rename, EROFS, kErrorAccessDenied},
        {FileStep::Write, EIO, kErrorDiskWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(testing::nameOf(c.step)) + " " + std::strerror(c.errnoValue));
        TempDir dir;
        dir.write(kName, "old but longer");
        const ino_t inode = statOf(dir.file(kName)).st_ino;
        FaultySystemCalls calls;
        calls.inject(FileFault{c.step, 1, c.errnoValue});
        EXPECT_EQ(save(dir.path(), kName, &calls), c.status);
        EXPECT_EQ(dir.read(kName), c.status == 0 ? kNew : "old but longer");
        EXPECT_EQ(statOf(dir.file(kName)).st_ino, inode);
        EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
    }
}

// A replacement that would take the file over from its owner, or lose its ACL or extended
// attributes, is not made: the file is written in place and keeps them. Where the owner and
// group can be given to the new file, they are.
TEST(Fallback, AFileTheNewOneCannotCarryIsWrittenInPlace) {
    const uid_t otherUid = 4242;
    const gid_t otherGid = 4343;
    const struct {
        const char* name;
        std::function<void(FaultySystemCalls&)> seam;
        bool replaced;
    } cases[] = {
        {"the saver's own file", [](FaultySystemCalls&) {}, true},
        {"another's file, given to him",
         [&](FaultySystemCalls& c) { c.seemOwnedBy(otherUid, otherGid); }, true},
        {"another's file, with the change of owner refused",
         [&](FaultySystemCalls& c) {
             c.seemOwnedBy(otherUid, ::getegid());
             c.refuseOwnerChanges(EPERM);
         },
         false},
        {"a file of another group, with the change of group refused",
         [&](FaultySystemCalls& c) {
             c.seemOwnedBy(::geteuid(), otherGid);
             c.refuseOwnerChanges(EPERM);
         },
         false},
        {"a file with an ACL",
         [](FaultySystemCalls& c) {
             c.seemToCarry({{"system.posix_acl_access", std::string("\x02\0\0\0", 4)}});
         },
         false},
        {"a file with an extended attribute",
         [](FaultySystemCalls& c) {
             c.seemToCarry({{"user.note", "kept"}});
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write(kName, "old");
        ::chmod(dir.file(kName).c_str(), 0640);
        const ino_t inode = statOf(dir.file(kName)).st_ino;
        FaultySystemCalls calls;
        c.seam(calls);
        ASSERT_EQ(save(dir.path(), kName, &calls), 0);
        EXPECT_EQ(dir.read(kName), kNew);
        EXPECT_EQ(statOf(dir.file(kName)).st_ino != inode, c.replaced);
        EXPECT_EQ(statOf(dir.file(kName)).st_mode & 07777, 0640u);
        EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
    }
}

// The owner and group of a replaced file as the saver gave them: root can give the new file
// any owner, so these are the real calls' result.
TEST(Fallback, AReplacementCarriesTheOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    TempDir dir;
    dir.write(kName, "old");
    ASSERT_EQ(::chown(dir.file(kName).c_str(), 4242, 4343), 0);
    const ino_t inode = statOf(dir.file(kName)).st_ino;
    ASSERT_EQ(save(dir.path(), kName), 0);
    const struct stat after = statOf(dir.file(kName));
    EXPECT_NE(after.st_ino, inode);
    EXPECT_EQ(after.st_uid, 4242u);
    EXPECT_EQ(after.st_gid, 4343u);
}

// The real thing: another user's table that the saver may write (0666, in a directory that the
// saver may write, sticky or not) is written in place and stays that user's, with its extended
// attribute. Root sets it up; the save runs as an unprivileged user.
TEST(Fallback, AnotherUsersWritableTableIsWrittenInPlaceAndStaysHis) {
    if (::geteuid() != 0) GTEST_SKIP() << "a table of another user takes root to set up";
    const struct {
        mode_t directoryMode;
        bool attribute;
    } cases[] = {{0777, false}, {01777, false}, {0777, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.directoryMode) + (c.attribute ? " with an attribute" : ""));
        TempDir dir;
        own(dir.path(), 0, 0, c.directoryMode);
        dir.write(kName, "old");
        own(dir.file(kName), 4242, 4343, 0666);
        if (c.attribute) {
            ASSERT_EQ(::setxattr(dir.file(kName).c_str(), "user.note", "his", 3, 0), 0)
                << std::strerror(errno);
        }
        const ino_t inode = statOf(dir.file(kName)).st_ino;
        const std::string path = dir.path();
        EXPECT_EQ(testing::inChildProcess(User::Unprivileged, [&] { return save(path, kName); }),
                  0);
        const struct stat after = statOf(dir.file(kName));
        EXPECT_EQ(dir.read(kName), kNew);
        EXPECT_EQ(after.st_ino, inode);
        EXPECT_EQ(after.st_uid, 4242u);
        EXPECT_EQ(after.st_gid, 4343u);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        if (c.attribute) {
            char value[8] = {};
            EXPECT_EQ(::getxattr(dir.file(kName).c_str(), "user.note", value, sizeof value), 3);
        }
        EXPECT_EQ(sortedNames(dir), std::vector<std::string>{kName});
    }
}

// An extended attribute on a file of the saver's own (ext4, xfs, tmpfs keep user attributes):
// replacing the file would drop it, so the file is written in place.
TEST(Fallback, AnExtendedAttributeIsKeptByWritingInPlace) {
    TempDir dir;
    dir.write(kName, "old");
    ASSERT_EQ(::setxattr(dir.file(kName).c_str(), "user.note", "kept", 4, 0), 0)
        << "the test directory's file system keeps no user attributes: " << std::strerror(errno);
    const ino_t inode = statOf(dir.file(kName)).st_ino;
    ASSERT_EQ(save(dir.path(), kName), 0);
    EXPECT_EQ(statOf(dir.file(kName)).st_ino, inode);
    char value[8] = {};
    EXPECT_EQ(::getxattr(dir.file(kName).c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
}

// The directory the new file goes in is the one that holds the file: where the file's path, as
// the system gives it, leads to another file of the same name, that one is not replaced and the
// file is written in place.
TEST(Leftovers, TheNewFileGoesOnlyWhereTheFileIs) {
    TempDir dir, elsewhere;
    dir.write(kName, "old");
    elsewhere.write(kName, "someone else's");
    const ino_t inode = statOf(dir.file(kName)).st_ino;
    FaultySystemCalls calls;
    calls.seemAt(elsewhere.file(kName));
    ASSERT_EQ(save(dir.path(), kName, &calls), 0);
    EXPECT_EQ(dir.read(kName), kNew);
    EXPECT_EQ(statOf(dir.file(kName)).st_ino, inode);
    EXPECT_EQ(elsewhere.read(kName), "someone else's");
    EXPECT_EQ(elsewhere.names(), std::vector<std::string>{kName});
}

// A leftover that is not the saver's own (another user's save of a shared table) stays.
TEST(Leftovers, AnotherUsersLeftoverStays) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user takes root to set up";
    TempDir dir;
    dir.write(kName, "old");
    const std::string theirs = ".hiscores.mvx.0123456789abcdef.new";
    const std::string ours = ".hiscores.mvx.fedcba9876543210.new";
    dir.write(theirs, "partial");
    dir.write(ours, "partial");
    ASSERT_EQ(::chown(dir.file(theirs).c_str(), testing::kNobodyUid, testing::kNobodyGid), 0);
    ASSERT_EQ(save(dir.path(), kName), 0);
    EXPECT_EQ(sortedNames(dir), (std::vector<std::string>{theirs, kName}));
}

// The new file is locked from its creation until it has been renamed, so another save's
// clean-up, run in the middle of this one, leaves it alone and the rename finds it.
TEST(Leftovers, TheNewFileStaysLockedUntilRenamedAndAnotherSaveLeavesIt) {
    TempDir dir;
    dir.write(kName, "old");
    FaultySystemCalls calls;
    int checked = 0;
    calls.onStep(FileStep::Rename, [&] {
        for (const std::string& name : dir.names()) {
            if (!FileWriter::isNewFileName(name, kName)) continue;
            const int fd = ::open(dir.file(name).c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << name << " is not locked";
            ::close(fd);
            ++checked;
        }
        // Another save of the same file, whole, cleaning up as it goes.
        EXPECT_EQ(save(dir.path(), kName), 0);
    });
    ASSERT_EQ(save(dir.path(), kName, &calls), 0);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(dir.read(kName), kNew);
    EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
}

// Saves of one file by several processes at once, each with its clean-up: none fails.
TEST(Leftovers, SavesAtTheSameMomentAllSucceed) {
    constexpr int kProcesses = 4;
    constexpr int kSavesEach = 100;
    TempDir dir;
    dir.write(kName, "old");
    const std::string path = dir.path();
    const std::vector<int> statuses = testing::inChildProcessesAtOnce(kProcesses, [&](int) {
        for (int n = 0; n < kSavesEach; ++n) {
            const int status = save(path, kName);
            if (status != 0) return status;
        }
        return 0;
    });
    for (const int status : statuses)
        EXPECT_EQ(status, 0) << "a save stopped with this run-time error";
    EXPECT_EQ(dir.read(kName), kNew);
    EXPECT_EQ(dir.names(), std::vector<std::string>{kName});
}

}  // namespace
}  // namespace morvex
