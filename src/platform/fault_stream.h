// Inside the platform layer: the stream of a freshly opened descriptor,
// through the installed fault when it names this file.
#pragma once

#include <cstdio>
#include <string_view>

namespace kavro {

// Makes a stream of fd (mode as fdopen takes it); null on failure, with fd
// left open.
std::FILE* OpenStream(int fd, const char* mode, std::string_view dosPath);

}  // namespace kavro
