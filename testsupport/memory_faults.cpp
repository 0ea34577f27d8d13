// Replacements of the global operator new that fail on cue (see
// memory_faults.h). They stand in the test program itself, so the program's
// every allocation reaches them; the operator new they hand requests on to
// is the next definition the dynamic loader finds behind the program.
#include "memory_faults.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kavro::testing {
namespace {

// Allocations still to pass; negative while no failure is asked for.
std::atomic<long long> passingLeft{-1};
std::atomic<std::size_t> asked{0};

// True when this allocation must fail; counts it while failures are on.
bool MustFail() {
    if (passingLeft.load(std::memory_order_relaxed) < 0) return false;
    asked.fetch_add(1, std::memory_order_relaxed);
    // Once at 0 it stays there: memory, once out, stays out.
    long long left = passingLeft.load(std::memory_order_relaxed);
    while (left > 0 && !passingLeft.compare_exchange_weak(left, left - 1)) {
    }
    return left == 0;
}

template <typename Function>
Function Next(const char* symbol) {
    void* found = dlsym(RTLD_NEXT, symbol);
    if (found == nullptr) std::abort();  // no operator new to hand on to
    return reinterpret_cast<Function>(found);
}

using PlainNew = void* (*)(std::size_t);
using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&) noexcept;

void* NextPlainNew(std::size_t size) {
    static const PlainNew next = Next<PlainNew>("_Znwm");
    return next(size);
}

void* NextNothrowNew(std::size_t size) noexcept {
    static const NothrowNew next = Next<NothrowNew>("_ZnwmRKSt9nothrow_t");
    return next(size, std::nothrow);
}

}  // namespace

void FailAllocationsAfter(std::size_t passing) {
    asked.store(0);
    passingLeft.store(static_cast<long long>(passing));
}

std::size_t EndAllocationFailures() {
    passingLeft.store(-1);
    return asked.load();
}

}  // namespace kavro::testing

void* operator new(std::size_t size) {
    if (kavro::testing::MustFail()) throw std::bad_alloc();
    return kavro::testing::NextPlainNew(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (kavro::testing::MustFail()) return nullptr;
    return kavro::testing::NextNothrowNew(size);
}
