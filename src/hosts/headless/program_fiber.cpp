// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/program_fiber.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MORVEX_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVEX_ASAN_FIBERS 1
#endif
#endif

#ifdef MORVEX_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace morvex {

namespace {

// As much as a thread's stack gets by default; pages are only taken as the program reaches them.
constexpr size_t kStackBytes = 8u << 20;
constexpr size_t kGuardBytes = 64u << 10;

// The sanitizer must hear of every change of stack, or it takes one stack for the other.
void startSwitch(void** fakeStackSave, const void* bottom, size_t bytes) {
#ifdef MORVEX_ASAN_FIBERS
    __sanitizer_start_switch_fiber(fakeStackSave, bottom, bytes);
#else
    (void)fakeStackSave, (void)bottom, (void)bytes;
#endif
}

void finishSwitch(void* fakeStack, const void** oldBottom, size_t* oldBytes) {
#ifdef MORVEX_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldBytes);
#else
    (void)fakeStack, (void)oldBottom, (void)oldBytes;
#endif
}

}  // namespace

ProgramFiber::ProgramFiber(std::function<void()> body) : body_(std::move(body)) {
    stackBytes_ = kStackBytes + kGuardBytes;
    stack_ = ::mmap(nullptr, stackBytes_, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (stack_ == MAP_FAILED) throw std::bad_alloc();
    // The lowest pages stay unmapped for reading and writing, so that an overflow faults.
    ::mprotect(stack_, kGuardBytes, PROT_NONE);
}

ProgramFiber::~ProgramFiber() {
    ::munmap(stack_, stackBytes_);
}

void ProgramFiber::entry(unsigned high, unsigned low) {
    auto* self = reinterpret_cast<ProgramFiber*>((static_cast<uintptr_t>(high) << 32) |
                                                 static_cast<uintptr_t>(low));
    self->run();
}

void ProgramFiber::run() {
    finishSwitch(nullptr, &callerStackBottom_, &callerStackBytes_);
    body_();
    ended_ = true;
    inside_ = false;
    // This stack is done with: the sanitizer may drop its record of it.
    startSwitch(nullptr, callerStackBottom_, callerStackBytes_);
    ::setcontext(&caller_);
}

void ProgramFiber::resume() {
    if (ended_ || inside_) return;
    if (!started_) {
        started_ = true;
        ::getcontext(&fiber_);
        fiber_.uc_stack.ss_sp = static_cast<char*>(stack_) + kGuardBytes;
        fiber_.uc_stack.ss_size = kStackBytes;
        fiber_.uc_link = nullptr;
        const auto address = reinterpret_cast<uintptr_t>(this);
        ::makecontext(&fiber_, reinterpret_cast<void (*)()>(&ProgramFiber::entry), 2,
                      static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
    }
    inside_ = true;
    void* callerFake = nullptr;
    startSwitch(&callerFake, static_cast<char*>(stack_) + kGuardBytes, kStackBytes);
    ::swapcontext(&caller_, &fiber_);
    finishSwitch(callerFake, nullptr, nullptr);
}

void ProgramFiber::yield() {
    if (!inside_) return;
    inside_ = false;
    startSwitch(&fakeStack_, callerStackBottom_, callerStackBytes_);
    ::swapcontext(&fiber_, &caller_);
    finishSwitch(fakeStack_, &callerStackBottom_, &callerStackBytes_);
}

}  // namespace morvex
