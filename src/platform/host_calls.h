// Two host calls of the platform layer that sit in a file of their own: the
// stream made over a freshly opened descriptor, and the rename that puts a
// staged file in place. A test program links its own definitions in their
// place (testsupport/fault_injection.cpp) to make them fail on cue; the
// programs link these, which add nothing to the calls they make.
#pragma once

#include <cstdio>
#include <string_view>

namespace kavro {

// Makes a stream of fd (mode as fdopen takes it) for the file at dosPath;
// null on failure, with fd left open.
std::FILE* OpenStream(int fd, const char* mode, std::string_view dosPath);

// Renames the file at from over the one at to, as std::rename does: 0, or
// -1 with errno set.
int RenameOver(const char* from, const char* to);

}  // namespace kavro
