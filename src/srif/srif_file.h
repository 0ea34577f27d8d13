// The session information file a Unix mailer (binkd) hands to an external
// request processor: one keyword and its value a line. Read here into a plain
// record; what the run makes of it lies in srif_run.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

namespace kavro::srif {

// Bounds that keep a damaged or hostile file from costing more than a real
// one ever could: a real file is a few hundred bytes, its longest line a path.
inline constexpr std::size_t kMaxSrifBytes = 64 * 1024;
inline constexpr std::size_t kMaxSrifLine = 4096;

struct SrifInfo {
    std::optional<std::string> sysop{};         // "Sysop": the caller's operator, spaces kept
    std::vector<std::string> akas{};            // "AKA": the caller's addresses, in order
    std::optional<std::int32_t> baud{};         // "Baud": connect speed
    std::optional<std::int32_t> minutes{};      // "Time": minutes left, -1 for no limit
    std::optional<std::string> requestList{};   // "RequestList": the caller's request file
    std::optional<std::string> responseList{};  // "ResponseList": where our answer goes
    bool protectedSession = false;              // "RemoteStatus PROTECTED"
};

// What reading a SRIF gave: the record, or a short fixed phrase saying why
// there is none.
struct SrifRead {
    std::optional<SrifInfo> info;
    std::string error;
};

// Parses the text of a SRIF. Keywords are case-blind and may come in any
// order; unknown ones are skipped; of a keyword given twice the first counts
// (AKA collects every line). Refused as a whole: a NUL byte, a line longer
// than kMaxSrifLine, and a file without AKA, RequestList or ResponseList or
// whose first AKA is not an address.
SrifRead ParseSrif(std::string_view text);

// Reads and parses the SRIF at path (a host path).
SrifRead ReadSrif(const std::string& path);

}  // namespace kavro::srif
