// Where kavro-index writes a file that KAVRO opens through the upper-cased
// text of a configuration line (the index, the areas file).
#pragma once

#include <optional>
#include <string>

namespace kavro::indexer {

// The host path for the DOS path written, as the configuration writes it:
// the file KAVRO's mapping finds for the upper-cased path when there is one
// (so a rebuild replaces the file KAVRO reads, never makes a case twin of
// it); else a new name in the folder that mapping finds, spelt as written,
// which the case-blind look-up then finds. Nothing when there is no such
// folder.
std::optional<std::string> BaseFileHost(const std::string& written);

}  // namespace kavro::indexer
