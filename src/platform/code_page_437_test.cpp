// SPDX-License-Identifier: GPL-2.0-or-later
// Typed text into the PC's character set.
#include "platform/code_page_437.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvex {
namespace {

struct TypedCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    std::string name;
    std::string utf8;
    std::string bytes;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TypedCase; a failure then shows the case's name.
void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class CodePage437 : public ::testing::TestWithParam<TypedCase> {};

// Both ways of dropping are covered: a well-formed character that the table lacks, as U+20AC, and
// a sequence that breaks off, as C3 before an x, where the x must survive.
TEST_P(CodePage437, EncodesWhatThePcCanShowAndDropsTheRest) {
    EXPECT_EQ(codePage437FromUtf8(GetParam().utf8), GetParam().bytes);
}

// One character from each row of the upper half, so a shifted row shows.
INSTANTIATE_TEST_SUITE_P(
    Typed, CodePage437,
    ::testing::Values(TypedCase{"Ascii", "Hi, 7 ~!", "Hi, 7 ~!"},
                      TypedCase{
                          "UpperHalfRows",
                          "\u00C7\u00A2\u00BF\u2502\u2500\u2588\u03C0\u00B0\u00B2\u00A0\u00FF",
                          "\x80\x9B\xA8\xB3\xC4\xDB\xE3\xF8\xFD\xFF\x98"},
                      TypedCase{"LettersOfEuropeanLayouts", "\u00E9\u00FC\u00DF\u00F1\u00C5",
                                "\x82\x81\xE1\xA4\x8F"},
                      TypedCase{"NoByteOnThePc", "a\u20AC\u00F0b\U0001F600c", "abc"},
                      TypedCase{"ControlCodesAreNotTyped", "\t\x7F\r", ""},
                      TypedCase{"MalformedSequences", "\xC3x\xE9y\xE2\x82z\x80", "xyz"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morvex
