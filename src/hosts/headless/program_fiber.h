// SPDX-License-Identifier: GPL-2.0-or-later
// A body of code that runs on a stack of its own and takes turns with its caller on one thread:
// resume() runs it until it yields or ends, yield() (from inside) hands back. The headless runner
// steps the program this way, so that a turn costs no thread switch.
#pragma once
#include <ucontext.h>

#include <cstddef>
#include <functional>

namespace morvex {

class ProgramFiber {
  public:
    explicit ProgramFiber(std::function<void()> body);
    ~ProgramFiber();
    ProgramFiber(const ProgramFiber&) = delete;
    ProgramFiber& operator=(const ProgramFiber&) = delete;

    // From the caller: runs the body until it yields or returns. Does nothing once it has ended.
    void resume();
    // From inside the body: back to the caller of resume().
    void yield();
    bool ended() const { return ended_; }
    bool inside() const { return inside_; }

  private:
    static void entry(unsigned high, unsigned low);
    void run();

    std::function<void()> body_;
    void* stack_ = nullptr;
    size_t stackBytes_ = 0;
    ucontext_t fiber_{};
    ucontext_t caller_{};
    bool started_ = false;
    bool ended_ = false;
    bool inside_ = false;
    // The address sanitizer's record of the stack each side runs on.
    void* fakeStack_ = nullptr;
    const void* callerStackBottom_ = nullptr;
    size_t callerStackBytes_ = 0;
};

}  // namespace morvex
