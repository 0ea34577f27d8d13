// The session information file as binkd writes it, for tests: one keyword
// and its value a line, from the record kavro-srif reads it into.
#pragma once

#include <string>

#include "srif/srif_file.h"

namespace kavro::srif {

// "Sysop", every "AKA", "Baud", "Time", "RequestList", "ResponseList" (each
// that is set) and "RemoteStatus PROTECTED" or "UNPROTECTED", LF lines.
std::string SrifText(const SrifInfo& info);

}  // namespace kavro::srif
