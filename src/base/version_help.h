// The two words every program answers alone on its command line, before its
// own option handling sees anything: "--version" and "--help".
#pragma once

#include <cstdio>
#include <optional>

namespace kavro {

// When the command line is exactly "PROGRAM --version", writes
// "PROGRAM (KAVRO) VERSION"; when it is exactly "PROGRAM --help", writes the
// usage text. Either goes to out (standard output), and the result is the
// exit status 0. Any other command line gives nothing: the program's own
// parser takes it as it always has, errors and all.
std::optional<int> AnswerVersionOrHelp(int argc, const char* const* argv, const char* program,
                                       const char* usage, std::FILE* out = stdout);

}  // namespace kavro
