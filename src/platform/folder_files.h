// Whether this process could make or write files at host paths, asked
// without making anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavro {

// Why this process could not make files in the folder at a host path (the
// system's reason), or nothing when it could. Nothing is made to find out.
std::optional<std::string> WhyFolderUnwritable(const std::string& hostDir);

// Why this process could not write the existing file at a host path, or
// nothing when it could.
std::optional<std::string> WhyFileUnwritable(const std::string& hostPath);

}  // namespace kavro
