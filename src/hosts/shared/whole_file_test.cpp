// SPDX-License-Identifier: GPL-2.0-or-later
// A file the programs read is a regular file, read whole up to its cap; anything else is refused
// at once, with a reason, without waiting and without growing.
#include "hosts/shared/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/whole_file_test_support.h"
#include "tests/temp_dir.h"

namespace morvex {
namespace {

constexpr unsigned kLimitSeconds = 5;

struct ReadCase {
    const char* name;
    std::string path;
    size_t capBytes;
    bool read;
    const char* found;  // the bytes read, or a piece of the reason
};

TEST(WholeFile, ReadsARegularFileUpToItsCapAndRefusesAllElseWithoutWaiting) {
    testing::TempDir dir;
    dir.write("three", "abc");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    const ReadCase cases[] = {
        {"a file within its cap", dir.file("three"), 10, true, "abc"},
        {"a file of exactly its cap", dir.file("three"), 3, true, "abc"},
        {"a file over its cap", dir.file("three"), 2, false, "larger than 2 bytes"},
        {"no file", dir.file("none"), 10, false, "No such file"},
        {"a directory", dir.file("folder"), 10, false, "not a regular file"},
        // Opened for reading without a writer, a FIFO's open would wait for one.
        {"a FIFO without a writer", dir.file("fifo"), 10, false, "not a regular file"},
        // Read to its end, it would never end.
        {"an endless device", "/dev/zero", 1 << 20, false, "not a regular file"},
        {"an empty device", "/dev/null", 10, false, "not a regular file"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> result = testing::resultWithin(kLimitSeconds, [&] {
            std::string bytes, reason;
            const bool read = readWholeFile(c.path, bytes, c.capBytes, reason);
            const std::string& seen = read ? bytes : reason;
            if (read != c.read || seen.find(c.found) == std::string::npos ||
                (!read && (!bytes.empty() || reason.find(c.path) == std::string::npos))) {
                std::fprintf(stderr, "%s: read %d, bytes '%s', reason '%s'\n", c.name, read,
                             bytes.c_str(), reason.c_str());
                return 1;
            }
            return 0;
        });
        ASSERT_TRUE(result.has_value()) << "the read did not return within its time limit";
        EXPECT_EQ(*result, 0);
    }
}

}  // namespace
}  // namespace morvex
