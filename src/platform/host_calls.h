// Host calls of the platform layer that sit in a file of their own: the
// stream made over a freshly opened descriptor, the read at a place of a
// file read without a stream, the read-only mapping of a part of a file,
// and the rename that puts a staged file in place. A test program links its
// own definitions in their place (testsupport/fault_injection.cpp) to make
// them fail on cue; the programs link these, which add nothing to the calls
// they make.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace kavro {

// Makes a stream of fd (mode as fdopen takes it) for the file at dosPath;
// null on failure, with fd left open.
std::FILE* OpenStream(int fd, const char* mode, std::string_view dosPath);

// Reads up to size bytes of fd at offset, as pread does: how many were
// read, or -1 with errno set.
ssize_t ReadAtOffset(int fd, void* buf, std::size_t size, std::uint64_t offset);

// Maps size bytes of fd from offset read-only and private, with the extra
// flags given, as mmap does: the address, or MAP_FAILED with errno set.
void* MapReadOnly(int fd, std::uint64_t offset, std::size_t size, int flags);

// Renames the file at from over the one at to, as std::rename does: 0, or
// -1 with errno set.
int RenameOver(const char* from, const char* to);

}  // namespace kavro
