// A generated system described in a small text file, so that the process
// that measures need not be the one that generated (whose memory peak would
// otherwise show in every child's peak: a child starts from its parent's
// resident set until it executes the program).
#pragma once

#include <string>

#include "file_base.h"

namespace kavro::bench {

// "key value" lines; a workload's lines follow its "workload" line.
void WriteManifest(const FileBase& base, const std::string& path);

// The system as written; throws std::runtime_error for an unreadable file.
FileBase ReadManifest(const std::string& path);

}  // namespace kavro::bench
