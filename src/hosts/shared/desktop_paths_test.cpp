// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop program keeps its files, from the XDG variables and the home directory.
#include "hosts/shared/desktop_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <ostream>
#include <string>

#include "tests/temp_dir.h"

namespace morvex {
namespace {

// Checks the path functions against made-up environments and makeDirectories against a real
// temporary directory. Each PathCase row holds the variables and the two paths expected from them;
// the parameterised test turns the map into an Environment and asks for both. The tests after it
// cover the fallback to the user database, the mode of new directories and a file in the way.
struct PathCase {
    std::string name;
    std::map<std::string, std::string> environment;
    std::string dataDir;
    std::string settingsFile;
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class DesktopPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(DesktopPaths, FollowTheXdgRules) {
    const auto& vars = GetParam().environment;
    // The pointers returned point into the row's own map, which outlives the calls. A variable
    // mapped to "" comes back as set but empty, unlike a missing one.
    const Environment environment = [&vars](const char* name) -> const char* {
        const auto found = vars.find(name);
        return found == vars.end() ? nullptr : found->second.c_str();
    };
    EXPECT_EQ(standardDataDirectory(environment), GetParam().dataDir);
    EXPECT_EQ(settingsFilePath(environment), GetParam().settingsFile);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, DesktopPaths,
    ::testing::Values(
        PathCase{"UnderHome",
                 {{"HOME", "/home/p"}},
                 "/home/p/.local/share/morvex",
                 "/home/p/.config/morvex/morvex.conf"},
        PathCase{"XdgVariables",
                 {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}},
                 "/d/morvex",
                 "/c/morvex/morvex.conf"},
        PathCase{"RelativeXdgVariablesAreIgnored",
                 {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "d"}, {"XDG_CONFIG_HOME", ""}},
                 "/home/p/.local/share/morvex",
                 "/home/p/.config/morvex/morvex.conf"}),
    [](const auto& info) { return info.param.name; });

// Needs a user database entry with an absolute home for whoever runs the test.
TEST(DesktopPaths, WithoutHomeTheUsersEntryGivesIt) {
    const std::string dir = standardDataDirectory([](const char*) { return nullptr; });
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    // The tail compared is 20 characters long.
    EXPECT_EQ(dir.substr(dir.size() - 20), "/.local/share/morvex");
}

TEST(MakeDirectories, MakesEveryMissingParentPrivate) {
    testing::TempDir top;
    const std::string path = top.file("a/b/morvex");
    EXPECT_EQ(makeDirectories(path), "");
    for (const std::string& dir : {top.file("a"), top.file("a/b"), path}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << dir;
        // An exact match, so the umask of the run must leave the owner's bits alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    EXPECT_EQ(makeDirectories(path), "") << "a directory that is there already is fine";
}

TEST(MakeDirectories, SaysWhyWhenAFileStandsInTheWay) {
    testing::TempDir top;
    top.write("file", "x");
    // Here mkdir reports EEXIST and the directory check refuses the file; in the next line mkdir
    // itself fails below the file.
    EXPECT_NE(makeDirectories(top.file("file")), "");
    EXPECT_NE(makeDirectories(top.file("file/morvex")), "");
}

}  // namespace
}  // namespace morvex
