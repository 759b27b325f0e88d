// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file and the settings by name: what each line sets, and which lines are refused.
#include "hosts/shared/desktop_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/child_process_as.h"
#include "tests/temp_dir.h"

namespace morvex {

// Checks the settings code from three sides, each with a table of cases: text goes into the
// parser, paths of many kinds go to the file reader, and whole files go through loading to see the
// report it writes. Parser cases compare the settings and the refused line numbers together, so a
// bad line has to be named and also leave no trace. The single tests after the tables pin down the
// exact wording of reports. The PrintTo functions let GoogleTest show a readable value when a case
// fails; this one stands outside the unnamed namespace, beside its type, so that lookup by
// argument type finds it.
void PrintTo(const DesktopSettings& s, std::ostream* os) {
    *os << "{fullscreen " << s.fullscreen << ", scale " << static_cast<int>(s.scale) << ", volume "
        << s.volumePercent << ", key-repeat " << static_cast<int>(s.keyRepeat) << "}";
}

namespace {

// Starts from the default settings and changes just what the case names, so the expected value
// also proves that the other fields kept their defaults.
DesktopSettings with(void (*change)(DesktopSettings&)) {
    DesktopSettings s;
    change(s);
    return s;
}

struct FileCase {
    std::string name;
    std::string text;
    DesktopSettings expected;
    // Counted from 1, in the order of the text.
    std::vector<int> badLines;
};
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(SettingsFile, SetsWhatItsGoodLinesSayAndNamesTheBadOnes) {
    DesktopSettings settings;
    const std::vector<SettingsProblem> problems = applySettingsFile(settings, GetParam().text);
    EXPECT_EQ(settings, GetParam().expected);
    std::vector<int> lines;
    for (const SettingsProblem& p : problems) {
        lines.push_back(p.line);
        EXPECT_FALSE(p.message.empty());
    }
    // Comparing whole vectors fails on a line reported twice or out of order, as well as on a
    // missing one.
    EXPECT_EQ(lines, GetParam().badLines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsFile,
    ::testing::Values(
        FileCase{"EmptyKeepsTheOriginalsWays", "", DesktopSettings{}, {}},
        FileCase{"EverySetting",
                 "fullscreen = yes\nscale = integer\nvolume = 40\nkey-repeat = desktop\n",
                 {true, ScaleMode::Integer, 40, KeyRepeatMode::Desktop},
                 {}},
        FileCase{"CommentsBlanksSpacesAndCarriageReturns",
                 "# mine\n\n   volume=0  \r\n\t# key-repeat = off\nkey-repeat =off",
                 with([](DesktopSettings& s) {
                     // The two spaces and the carriage return after the 0 are no part of the
                     // value, and the last line counts although no newline ends it.
                     s.volumePercent = 0;
                     s.keyRepeat = KeyRepeatMode::Off;
                 }),
                 {}},
        FileCase{"CommentsAtTheEndOfALine",
                 "fullscreen = yes   # yes or no\nscale = integer# crisp\n",
                 with([](DesktopSettings& s) {
                     // A # ends the value even with no space before it: "integer# crisp" reads as
                     // integer.
                     s.fullscreen = true;
                     s.scale = ScaleMode::Integer;
                 }),
                 {}},
        FileCase{"TheLastOfTwoLinesCounts",
                 "volume = 10\nvolume = 100\n",
                 with([](DesktopSettings& s) { s.volumePercent = 100; }),
                 {}},
        FileCase{"BadLinesAreLeftOutTheRestCounts",
                 "volume = 101\nfullscreen\nloud = yes\nscale = integer\nvolume = -1\n"
                 "volume = 3x\nfullscreen = true\nkey-repeat = PC\nvolume =\n",
                 with([](DesktopSettings& s) { s.scale = ScaleMode::Integer; }),
                 {1, 2, 3, 5, 6, 7, 8, 9}},
        FileCase{"ABadValueKeepsTheEarlierOne",
                 "volume = 30\nvolume = loud\n",
                 with([](DesktopSettings& s) { s.volumePercent = 30; }),
                 {2}}),
    [](const auto& info) { return info.param.name; });

// What a settings file reads as, for each kind of thing its path can name. Each read runs in a
// child process with an alarm of its own, so that an open or a read that waits fails the test
// instead of hanging it.
struct PlaceCase {
    std::string name;
    // Runs in the test's own process, before the child starts, in a directory made fresh for the
    // case.
    std::function<std::string(const testing::TempDir&)> make;  // returns the path to read
    SettingsFileText::Outcome outcome;
    // A reader with root's rights passes over the permission bits, so the case about permissions
    // has to name an unprivileged user.
    testing::User user = testing::User::AsTheTests;
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// The alarm's signal ends a process that does not handle it, so a stuck read costs at most this
// long.
constexpr unsigned kReadTimeLimitSeconds = 5;

class SettingsFilePlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsFilePlaces, AreReadOnlyWhenTheyAreASmallRegularFileAndNeverWaitedFor) {
    // The directory is opened to everyone because a child running as another user must pass
    // through it to reach the file.
    testing::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = GetParam().make(dir);
    // The outcome travels back as the child's exit status. A child ended by a signal gives 1000
    // plus the signal's number instead, which matches no outcome.
    const int status = testing::inChildProcess(GetParam().user, [&path] {
        ::alarm(kReadTimeLimitSeconds);
        return static_cast<int>(readSettingsFileText(path).outcome);
    });
    EXPECT_EQ(status, static_cast<int>(GetParam().outcome))
        << "1000 + " << SIGALRM << " is a read that waited";
}

// Sets the mode outright, so that the umask of whoever runs the tests cannot decide whether the
// file is readable.
std::string written(const testing::TempDir& dir, const std::string& bytes) {
    dir.write("morvex.conf", bytes);
    ::chmod(dir.file("morvex.conf").c_str(), 0644);
    return dir.file("morvex.conf");
}

using Outcome = SettingsFileText::Outcome;
// The cap is inclusive: a file of exactly kMaxSettingsFileBytes is read, one byte more is refused.
// Absent covers a missing name and also a path that runs through a regular file; whatever exists
// but cannot be used is Refused.
INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFilePlaces,
    ::testing::Values(
        PlaceCase{"ARegularFile", [](const auto& d) { return written(d, "volume = 3\n"); },
                  Outcome::Read},
        PlaceCase{"OneAtTheCap",
                  [](const auto& d) { return written(d, std::string(kMaxSettingsFileBytes, '#')); },
                  Outcome::Read},
        PlaceCase{
            "OnePastTheCap",
            [](const auto& d) { return written(d, std::string(kMaxSettingsFileBytes + 1, '#')); },
            Outcome::Refused},
        PlaceCase{"NothingThere", [](const auto& d) { return d.file("morvex.conf"); },
                  Outcome::Absent},
        PlaceCase{"UnderAFile", [](const auto& d) { return written(d, "") + "/morvex.conf"; },
                  Outcome::Absent},
        PlaceCase{"ADirectory", [](const auto& d) { return d.path(); }, Outcome::Refused},
        PlaceCase{"AFifoWithNoWriter",
                  [](const auto& d) {
                      ::mkfifo(d.file("morvex.conf").c_str(), 0644);
                      // A plain open of a fifo for reading waits until some writer opens it, and
                      // here none ever does.
                      return d.file("morvex.conf");
                  },
                  Outcome::Refused},
        PlaceCase{"ALinkToDevZero",
                  [](const auto& d) {
                      ::symlink("/dev/zero", d.file("morvex.conf").c_str());
                      // The device gives zero bytes without end, so a reader going on to the end
                      // of the file would never stop.
                      return d.file("morvex.conf");
                  },
                  Outcome::Refused},
        PlaceCase{"AFileItsReaderMayNotRead",
                  [](const auto& d) {
                      // Mode 0200 leaves the owner the right to write and nobody the right to
                      // read.
                      const std::string path = written(d, "volume = 3\n");
                      ::chmod(path.c_str(), 0200);
                      return path;
                  },
                  Outcome::Refused, testing::User::Unprivileged}),
    [](const auto& info) { return info.param.name; });

TEST(SettingsFileRead, HoldsTheWholeFile) {
    testing::TempDir dir;
    // 16 + 5000 + 11 = 5027 bytes with no newline at the end, so a text cut short or tidied on the
    // way would differ.
    const std::string text = "scale = integer\n" + std::string(5000, '#') + "\nvolume = 7";
    const SettingsFileText file = readSettingsFileText(written(dir, text));
    EXPECT_EQ(file.text, text);
    EXPECT_TRUE(file.reason.empty());
}

// The report of a file of bad lines: how many it names one by one, and the count of the rest.
struct ReportCase {
    std::string name;
    int badLines;
    // Without the "morvex: " and path in front, which the test adds once the temporary directory
    // is known.
    std::vector<std::string> expected;
};
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

// A newline ends a line and starts no empty one after it: "a\n" gives one line, and an empty text
// gives none. For a last line without a newline, the oversized length is cut by substr to what is
// left.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class SettingsReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(SettingsReports, NameTheFirstFewBadLinesAndCountTheRest) {
    testing::TempDir dir;
    std::string text = "volume = 5\n";
    for (int i = 0; i < GetParam().badLines; ++i) text += "loud\n";
    std::string report;
    const DesktopSettings settings = loadSettingsFile(written(dir, text), report);
    EXPECT_EQ(settings.volumePercent, 5);
    std::vector<std::string> expected;
    for (const std::string& line : GetParam().expected)
        expected.push_back("morvex: " + dir.file("morvex.conf") + line);
    EXPECT_EQ(linesOf(report), expected);
}

// What a line without an equals sign, such as "loud", is told.
const std::string kBad = ": expected name = value (line ignored)";
// Five bad lines are named at most. Six give those five and "1 more bad line" in the singular;
// 10000 give the same five and 10000 - 5 = 9995 more.
INSTANTIATE_TEST_SUITE_P(
    Counts, SettingsReports,
    ::testing::Values(ReportCase{"None", 0, {}}, ReportCase{"One", 1, {":2" + kBad}},
                      ReportCase{"AsManyAsAreShown",
                                 5,
                                 {":2" + kBad, ":3" + kBad, ":4" + kBad, ":5" + kBad, ":6" + kBad}},
                      ReportCase{"OneMore",
                                 6,
                                 {":2" + kBad, ":3" + kBad, ":4" + kBad, ":5" + kBad, ":6" + kBad,
                                  ": and 1 more bad line, ignored too"}},
                      ReportCase{"ThousandsMore",
                                 10000,
                                 {":2" + kBad, ":3" + kBad, ":4" + kBad, ":5" + kBad, ":6" + kBad,
                                  ": and 9995 more bad lines, ignored too"}}),
    [](const auto& info) { return info.param.name; });

TEST(SettingsReport, ShowsNoControlByteOfTheFileOrItsPath) {
    // Printed raw, these bytes would be taken by a terminal as commands, not as text.
    const std::string path = "/home/\x1b]0;owned\x07/morvex.conf";
    const std::vector<SettingsProblem> problems = [] {
        DesktopSettings settings;
        return applySettingsFile(settings,
                                 "scale = \x1b[2J\x1b[31mred\r\x9b\nno\x1b[1m = 1\nvolume \x07\n");
    }();
    ASSERT_EQ(problems.size(), 3u);
    const std::string report = settingsProblemReport(path, problems);
    // Each control byte appears as \x and two hex digits, the high byte 9b among them. The
    // carriage return is kept as \x0d because another byte of the value follows it. The third
    // message quotes nothing of its line, so its control byte does not appear.
    EXPECT_EQ(report,
              "morvex: /home/\\x1b]0;owned\\x07/morvex.conf:1: scale is fit or integer, not "
              "'\\x1b[2J\\x1b[31mred\\x0d\\x9b' (line ignored)\n"
              "morvex: /home/\\x1b]0;owned\\x07/morvex.conf:2: no setting is called "
              "'no\\x1b[1m' (line ignored)\n"
              "morvex: /home/\\x1b]0;owned\\x07/morvex.conf:3: expected name = value (line "
              "ignored)\n");
}

TEST(SettingsReport, ShowsOnlyTheStartOfALongValue) {
    DesktopSettings settings;
    // Ten thousand nines also overflow any built-in integer, and must be refused rather than
    // wrapped into the range. The message quotes the first 40 and puts dots for the rest.
    const std::vector<SettingsProblem> problems =
        applySettingsFile(settings, "volume = " + std::string(10000, '9'));
    // An ASSERT, since the next check reads the first element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].message,
              "volume is a whole number from 0 to 100, not '" + std::string(40, '9') + "...'");
}

TEST(SettingsReport, NamesAFileThatIsNoSettingsFile) {
    testing::TempDir dir;
    std::string report;
    const DesktopSettings settings = loadSettingsFile(dir.path(), report);
    // A path that cannot be read leaves the defaults, and its one report line carries no line
    // number.
    EXPECT_EQ(settings, DesktopSettings{});
    EXPECT_EQ(report, "morvex: " + dir.path() + ": not a regular file (not read)\n");
}

}  // namespace
}  // namespace morvex
