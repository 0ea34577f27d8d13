// Faults on cue for tests: streams and reads at places that fail as a
// failing disk's do, and renames that fail as they do in a sticky folder,
// without root or broken hardware; and a count of the reads at places. They live in the test
// programs only: testsupport's fault_injection.cpp defines the platform layer's replaceable host
// calls (platform/host_calls.h), and a test program links it in place of the programs' plain ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavro {

// Streams opened on a file whose last path component equals fileName
// (case-blind) pass the first goodBytes bytes read or written, and every
// read (errno EIO) or write (errno ENOSPC) that reaches beyond them fails.
// Reads at places (FileAtPlaces) of such a file pass the bytes that lie
// below goodBytes and fail (errno EIO) from there on.
struct InjectedFault {
    std::string fileName;
    std::uint64_t goodBytes = 0;
};

// Installs a fault for the streams opened from now on; replaces any other.
void InjectFault(const InjectedFault& fault);
// Removes the installed fault.
void ClearFault();

// How many reads at places (FileAtPlaces) this program has made so far of
// files whose last path component equals fileName (case-blind): a test
// takes the count before and after a stage.
std::uint64_t ReadsAtPlaces(const std::string& fileName);

// Every later mapping of a file part that starts at offset or beyond fails
// (errno ENOMEM), as it does where the address space is used up; UINT64_MAX
// ends it.
void FailMappingsFrom(std::uint64_t offset);

// The sizes of the file parts this program has mapped so far, in order: a
// test takes them before and after a stage.
std::vector<std::size_t> MappedPartSizes();

// Every later CommitFile onto a target whose last path component is name
// fails with EPERM, as a rename does in a sticky folder where another user
// owns the target. An empty name ends it.
void FailCommitsOnto(const std::string& name);

}  // namespace kavro
