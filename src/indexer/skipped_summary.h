// What kavro-index tells of the names it left out: by default one line per
// folder and reason, with a count and the first few names, so that an area
// of 70,000 files gives one line, not 4,464; every name on its own line on
// request.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "indexer/area_scan.h"

namespace kavro::indexer {

// How many names a summary line shows before "and N more".
inline constexpr std::size_t kSkippedNamesShown = 3;

// One line per folder and reason, in the order each was first reported:
// "4464 names in /srv/big/: the area holds 65536 files before it: a.zip,
// b.zip, c.zip and 4461 more". A name's control bytes are shown as \xNN, so
// the line stays one line of the terminal.
std::vector<std::string> SummariseSkipped(const std::vector<SkippedName>& skipped,
                                          std::size_t shown = kSkippedNamesShown);

// One line per name: "PATH: REASON", control bytes as above.
std::vector<std::string> ListSkipped(const std::vector<SkippedName>& skipped);

}  // namespace kavro::indexer
