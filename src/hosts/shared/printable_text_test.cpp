// SPDX-License-Identifier: GPL-2.0-or-later
// Text made printable: which bytes pass as they are, how the others are shown, and the cut.
#include "hosts/shared/printable_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvex {
namespace {

struct PrintableCase {
    std::string name;
    std::string text;
    size_t maxChars;
    std::string expected;
};
void PrintTo(const PrintableCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr size_t kAll = std::string::npos;

class Printable : public ::testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsEveryByteOutsidePrintableAsciiByItsCode) {
    const std::string shown = printable(GetParam().text, GetParam().maxChars);
    EXPECT_EQ(shown, GetParam().expected);
    // Printable text passes as it is, so a second pass changes nothing.
    EXPECT_EQ(printable(shown), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    ::testing::Values(PrintableCase{"Empty", "", kAll, ""},
                      PrintableCase{"PrintableAsciiAsItIs", " ~az09'\"\\#=", kAll, " ~az09'\"\\#="},
                      PrintableCase{"AnEscapeSequence", "\x1b[2Jx", kAll, "\\x1b[2Jx"},
                      PrintableCase{"ControlBytesAndDelete", std::string("\0\t\n\r\x7f", 5), kAll,
                                    "\\x00\\x09\\x0a\\x0d\\x7f"},
                      PrintableCase{"HighBytes", "\xc3\xa9\x9b\xff", kAll, "\\xc3\\xa9\\x9b\\xff"},
                      PrintableCase{"CutAfterMaxChars", "abcdef", 4, "abcd..."},
                      PrintableCase{"NotCutAtMaxChars", "abcd", 4, "abcd"},
                      PrintableCase{"CutBeforeAnEscapedByte", "ab\x1b", 2, "ab..."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
