// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/program_fiber.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvex {
namespace {

// Takes a note when it goes out of scope: proof that a stack was unwound.
struct Note {
    // A reference, so that the text lands in the test's list and outlives the Note.
    std::vector<std::string>& notes;
    std::string text;
    ~Note() { notes.push_back(text); }
};

// A type of its own, so that the handler takes nothing but the test's own throw.
struct Stop {};

TEST(ProgramFiber, TakesTurnsWithItsCallerAndKeepsItsOwnStack) {
    std::vector<std::string> notes;
    // The body needs the fiber's address before the fiber exists. It captures this pointer by
    // reference, and the pointer is set before the first resume.
    ProgramFiber* self = nullptr;
    ProgramFiber fiber([&] {
        // Locals live on the fiber's stack across every turn.
        int count = 0;
        for (; count < 3; ++count) {
            notes.push_back("turn " + std::to_string(count));
            self->yield();
        }
        notes.push_back("end " + std::to_string(count));
    });
    self = &fiber;
    EXPECT_TRUE(notes.empty()) << "nothing runs before the first resume";
    for (int i = 0; i < 3; ++i) {
        fiber.resume();
        EXPECT_FALSE(fiber.ended());
        notes.push_back("caller " + std::to_string(i));
    }
    // The fourth resume returns from the third yield; count becomes 3, the loop ends and the body
    // returns.
    fiber.resume();
    EXPECT_TRUE(fiber.ended());
    fiber.resume();  // once ended, nothing more runs
    EXPECT_EQ(notes, (std::vector<std::string>{"turn 0", "caller 0", "turn 1", "caller 1", "turn 2",
                                               "caller 2", "end 3"}));
}

TEST(ProgramFiber, AnExceptionThrownInsideUnwindsItsStackThere) {
    std::vector<std::string> notes;
    ProgramFiber* self = nullptr;
    bool stop = false;
    ProgramFiber fiber([&] {
        try {
            Note outer{notes, "outer"};
            for (;;) {
                Note inner{notes, "inner"};
                self->yield();
                // Looked at after the yield, so the throw comes with both Notes alive on the
                // fiber's stack.
                if (stop) throw Stop{};
            }
        } catch (const Stop&) {
            notes.push_back("caught");
        }
    });
    self = &fiber;
    fiber.resume();
    fiber.resume();
    // The second resume ended the first pass, and with it one inner; the next inner is still
    // alive.
    EXPECT_EQ(notes, (std::vector<std::string>{"inner"}));
    stop = true;
    fiber.resume();
    EXPECT_TRUE(fiber.ended());
    // The throw unwinds the second inner, then outer, before the handler adds its note.
    EXPECT_EQ(notes, (std::vector<std::string>{"inner", "inner", "outer", "caught"}));
}

}  // namespace
}  // namespace morvex
