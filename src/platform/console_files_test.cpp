// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "platform/console_services.h"
#include "platform/program_exit.h"
#include "tests/faulty_system_calls.h"
#include "tests/read_file.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

using testing::FileFault;
using testing::FileStep;

struct Files : ::testing::Test {
    testing::TempDir dir;
    HeadlessHost host;
    testing::FaultySystemCalls calls;
    ConsoleServices console{host, dir.path(), &calls};

    // Runs f and returns the exit status it ended the program with, or -1 if it did not.
    template <typename F>
    int exitStatusOf(F f) {
        try {
            f();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
};

TEST_F(Files, ReadCharGives26AtEndWithoutAdvancing) {
    dir.write("f", "ab");
    console.openForReading("f");
    EXPECT_EQ(console.readChar(), 'a');
    EXPECT_EQ(console.readChar(), 'b');
    EXPECT_EQ(console.readChar(), 26);
    EXPECT_EQ(console.readChar(), 26);
    console.closeFile();
}

struct NumberCase {
    const char* bytes;
    std::vector<int32_t> numbers;
};

TEST_F(Files, ReadNumberSkipsBlanksAndLineEnds) {
    const NumberCase cases[] = {
        {"  42", {42}},
        {"\r\n\t-17 5", {-17, 5}},
        {"2147483647 -2147483648", {2147483647, INT32_MIN}},
        {"7", {7, 0}},  // the end of the file reads as 0
        {"  \x1a"
         "9",
         {0, 0}},  // a byte 26 stops the skip and reads as 0, without advancing
        {"", {0}},
    };
    for (const NumberCase& c : cases) {
        dir.write("n", c.bytes);
        console.openForReading("n");
        for (int32_t expected : c.numbers) EXPECT_EQ(console.readNumber(), expected) << c.bytes;
        console.closeFile();
    }
}

TEST_F(Files, ReadNumberStopsTheProgramWith106OnANonNumber) {
    for (const char* bytes : {"12x", "abc", "-", "2147483648", "99999999999999999999"}) {
        SCOPED_TRACE(bytes);
        dir.write("n", bytes);
        HeadlessHost ownHost;
        ConsoleServices own(ownHost, dir.path());
        own.openForReading("n");
        EXPECT_EQ(exitStatusOf([&] { own.readNumber(); }), 106);
        EXPECT_EQ(ownHost.output(), "Runtime error 106 at 0001:0158.\r\n");
    }
}

// skipLine ends a line at CR (with one LF right after it) or at an LF alone, and stops before a
// byte 26 or the end of the file.
struct SkipLineCase {
    const char* name;
    std::string bytes;
    std::string nextAfterEachSkip;  // the byte readChar gives after each skipLine
};

TEST_F(Files, SkipLineEndsAtCrLfCrOrLfAndStopsAt26) {
    const SkipLineCase cases[] = {
        {"CR LF", "ab\r\ncd\r\nef", "ce\x1a"},
        {"CR alone, then CR LF", "ab\rcd\r\nef", "ce"},
        {"LF alone", "ab\ncd\nef", "ce\x1a"},
        {"CR CR LF", "ab\r\r\nef", "\re"},
        {"LF CR", "ab\n\rcd", "\r\x1a"},
        {"byte 26", "ab\x1a\ncd",
         "\x1a"
         "c"},
        {"no line end", "abc", "\x1a"},
    };
    for (const SkipLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("s", c.bytes);
        console.openForReading("s");
        for (char expected : c.nextAfterEachSkip) {
            console.skipLine();
            EXPECT_EQ(console.readChar(), static_cast<uint8_t>(expected));
        }
        console.closeFile();
    }
}

TEST_F(Files, WritesExactlyTheBytesAsked) {
    console.createFile("w");
    console.writeText("name ");
    console.writeNumber(-305);
    console.writeLineEnd();
    console.writeChar(0);
    console.writeChar(255);
    console.closeFile();
    EXPECT_EQ(dir.read("w"), std::string("name -305\r\n\0\xff", 13));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"w"});
}

TEST_F(Files, ExistenceTestNeverFails) {
    EXPECT_FALSE(console.fileExists("missing"));
    dir.write("there", "x");
    EXPECT_TRUE(console.fileExists("there"));
    EXPECT_TRUE(host.output().empty());
}

TEST_F(Files, OpeningAMissingFileStopsWithError2) {
    EXPECT_EQ(exitStatusOf([&] { console.openForReading("missing"); }), 2);
    EXPECT_EQ(host.output(), "Runtime error 002 at 0001:0110.\r\n");
}

// Every step of a save failing leaves the old file byte for byte and no temporary file. A full
// disk stays full when the save tries again in place.
struct FaultCase {
    FileStep step;
    int times;
    int errnoValue;
    int status;
};

TEST_F(Files, AFailedSaveKeepsThePreviousFile) {
    const FaultCase cases[] = {
        {FileStep::Create, 1, EACCES, 5},  {FileStep::Create, 1, EROFS, 5},
        {FileStep::Write, 0, ENOSPC, 101}, {FileStep::Write, 1, EIO, 101},
        {FileStep::Flush, 1, ENOSPC, 101}, {FileStep::Close, 1, EIO, 101},
        {FileStep::Rename, 1, EIO, 101},   {FileStep::Rename, 1, EROFS, 5},
    };
    for (const FaultCase& c : cases) {
        dir.write("keep", "old contents");
        calls.inject(FileFault{c.step, 1, c.errnoValue, c.times});
        const int status = exitStatusOf([&] {
            console.createFile("keep");
            console.writeText("new");
            console.writeNumber(1);
            console.writeLineEnd();
            console.closeFile();
        });
        EXPECT_EQ(status, c.status) << static_cast<int>(c.step);
        EXPECT_EQ(dir.read("keep"), "old contents");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"keep"});
    }
    calls.inject(std::nullopt);
}

// A file kept elsewhere through a symbolic link is saved where the link points, and the link
// stays; through a dangling link the file is created where the link points, as writing it in
// place would.
TEST_F(Files, SavingThroughASymbolicLinkKeepsTheLink) {
    testing::TempDir elsewhere;
    elsewhere.write("kept", "old");
    std::filesystem::create_symlink(elsewhere.file("kept"), dir.file("linked"));
    std::filesystem::create_symlink(elsewhere.file("missing"), dir.file("dangling"));
    for (const char* name : {"linked", "dangling"}) {
        console.createFile(name);
        console.writeText("new");
        console.closeFile();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("linked")));
    EXPECT_EQ(elsewhere.read("kept"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling")));
    EXPECT_EQ(elsewhere.read("missing"), "new");
    std::vector<std::string> names = elsewhere.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "missing"}));
}

// An endless device reads as a file that ends, so a load always finishes.
TEST_F(Files, AnEndlessFileReadsAsEndingAfterSixteenMegabytes) {
    std::filesystem::create_symlink("/dev/zero", dir.file("endless"));
    ASSERT_TRUE(console.fileExists("endless"));
    console.openForReading("endless");
    EXPECT_EQ(console.readChar(), 0);
    EXPECT_EQ(console.readNumber(), 0);  // skipped zero bytes up to the end
    EXPECT_EQ(console.readChar(), 26);
    console.closeFile();
}

TEST_F(Files, AFullDiskEndsWith101AndTheMessage) {
    calls.inject(FileFault{FileStep::Write, 1, ENOSPC, 0});
    EXPECT_EQ(exitStatusOf([&] {
                  console.createFile("f");
                  console.writeChar('x');
                  console.closeFile();
              }),
              101);
    EXPECT_EQ(host.output(), "Runtime error 101 at 0001:0234.\r\n");
    EXPECT_FALSE(dir.exists("f"));
}

// A host that keeps the files elsewhere: it records each path it is given to store with what
// the file holds at that moment, and answers with storeError.
struct StoringHost : HeadlessHost {
    std::vector<std::string> stored;
    std::vector<std::string> contents;
    int storeError = 0;
    int storeFile(const std::string& path) override {
        stored.push_back(path);
        contents.push_back(testing::readFile(path));
        return storeError;
    }
};

struct StoredFiles : ::testing::Test {
    testing::TempDir dir;
    StoringHost host;
    testing::FaultySystemCalls calls;
    ConsoleServices console{host, dir.path(), &calls};

    int save(const char* name, const char* text) {
        try {
            console.createFile(name);
            console.writeText(text);
            console.closeFile();
        } catch (const ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
};

// The host is handed the file once it is there whole, and only after a save: a read is no save.
TEST_F(StoredFiles, TheHostStoresEachCompletedSaveOnce) {
    dir.write("a", "old");
    EXPECT_EQ(save("a", "one"), -1);
    EXPECT_EQ(save("b", "two"), -1);
    console.openForReading("a");
    console.closeFile();
    ASSERT_EQ(host.stored.size(), 2u);
    EXPECT_EQ(std::filesystem::path(host.stored[0]), std::filesystem::path(dir.file("a")));
    EXPECT_EQ(std::filesystem::path(host.stored[1]), std::filesystem::path(dir.file("b")));
    EXPECT_EQ(host.contents, (std::vector<std::string>{"one", "two"}));
}

TEST_F(StoredFiles, ASaveThatFailsBeforeItIsWholeIsNotStored) {
    for (const FileStep step : {FileStep::Write, FileStep::Flush, FileStep::Rename}) {
        calls.inject(FileFault{step, 1, ENOSPC, 0});
        EXPECT_EQ(save("a", "one"), 101) << nameOf(step);
    }
    EXPECT_TRUE(host.stored.empty());
}

TEST_F(StoredFiles, AStoreThatFailsEndsTheProgramAsAFailedWriteDoes) {
    const struct {
        int errnoValue;
        int status;
        const char* message;
    } cases[] = {
        {ENOSPC, 101, "Runtime error 101 at 0001:02E8.\r\n"},
        {EACCES, 5, "Runtime error 005 at 0001:02E8.\r\n"},
    };
    for (const auto& c : cases) {
        StoringHost failing;
        failing.storeError = c.errnoValue;
        ConsoleServices files{failing, dir.path()};
        int status = -1;
        try {
            files.createFile("a");
            files.closeFile();
        } catch (const ProgramExit& e) {
            status = e.status;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(failing.output(), c.message);
    }
}

}  // namespace
}  // namespace morvex
