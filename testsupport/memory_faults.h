// Memory that runs out on cue, for the tests of what a stage does when an
// allocation fails. A test program that uses these functions links the
// replacements of the global operator new (plain and nothrow forms) that
// memory_faults.cpp defines. While no failure is asked for they hand every
// request on to the operator new the program would have used otherwise (the
// C++ runtime's, or a sanitizer's), so nothing else in the program changes.
#pragma once

#include <cstddef>

namespace kavro::testing {

// From now on, the next `passing` allocations by operator new succeed and
// every later one fails, as when memory has run out: the plain form throws
// std::bad_alloc, the nothrow form gives null.
void FailAllocationsAfter(std::size_t passing);

// Ends the failures; the number of allocations asked for since
// FailAllocationsAfter, the failed ones included.
std::size_t EndAllocationFailures();

// Memory runs out after `passing` allocations while it lives.
class AllocationFailures {
  public:
    explicit AllocationFailures(std::size_t passing) { FailAllocationsAfter(passing); }
    ~AllocationFailures() {
        if (!ended_) EndAllocationFailures();
    }
    AllocationFailures(const AllocationFailures&) = delete;
    AllocationFailures& operator=(const AllocationFailures&) = delete;

    // As EndAllocationFailures.
    std::size_t End() {
        ended_ = true;
        return EndAllocationFailures();
    }

  private:
    bool ended_ = false;
};

}  // namespace kavro::testing
