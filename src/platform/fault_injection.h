// A seam for tests: makes the streams that OpenFile opens on a named file
// fail on cue, as a failing disk would, without root or broken hardware.
// Nothing in the program installs a fault; a run without one opens plain
// streams.
#pragma once

#include <cstdint>
#include <string>

namespace kavro {

// Streams opened on a file whose last path component equals fileName
// (case-blind) pass the first goodBytes bytes read or written, and every
// read (errno EIO) or write (errno ENOSPC) that reaches beyond them fails.
struct InjectedFault {
    std::string fileName;
    std::uint64_t goodBytes = 0;
};

// Installs a fault for the streams opened from now on; replaces any other.
void InjectFault(const InjectedFault& fault);
// Removes the installed fault.
void ClearFault();

}  // namespace kavro
