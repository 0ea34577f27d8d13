// One line of KAVRO's log as the statistics read it: the start line of a
// run, and of the stamped messages the requester line, kavro-srif's summary
// line and the result lines of requests and files. Any other line, and any
// line that does not read as the program writes it, is Other: a damaged or
// foreign line is passed over, never guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stats/calendar.h"

namespace kavro::stats {

// A caller's address, zone:net/node.point.
struct NodeAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;

    [[nodiscard]] std::uint64_t Key() const {
        return (std::uint64_t{zone} << 48) | (std::uint64_t{net} << 32) |
               (std::uint64_t{node} << 16) | point;
    }
    static NodeAddress FromKey(std::uint64_t key) {
        return {static_cast<std::uint16_t>(key >> 48), static_cast<std::uint16_t>(key >> 32),
                static_cast<std::uint16_t>(key >> 16), static_cast<std::uint16_t>(key)};
    }
};

enum class LineKind { Other, Start, Requester, Summary, Result };

// What a line says; the texts point into the line.
struct LogLineFacts {
    LineKind kind = LineKind::Other;
    // Start: the run's day and the program named ("KAVRO", "KAVRO-SRIF").
    DayNumber day = 0;
    std::string_view program;
    // Stamped lines: seconds since midnight.
    std::int32_t seconds = 0;
    // Requester and Summary: the caller.
    NodeAddress caller;
    // Summary: the session kind, what was sent, and the caller's name (may
    // be empty).
    bool protectedSession = false;
    std::uint64_t files = 0;
    std::uint64_t kbytes = 0;
    std::uint64_t refused = 0;
    std::string_view name;
    // Result: the request's name or the file's path, and the outcome
    // ("Okay", "Missing", "No file(s)", ...).
    std::string_view subject;
    std::string_view outcome;
};

// One line without its line end (a CR before the LF is dropped here).
LogLineFacts ReadLogLine(std::string_view line);

// "Z:N/F.P" with 16-bit decimal parts, as the requester line writes it.
std::optional<NodeAddress> ParseNodeAddress(std::string_view text);

}  // namespace kavro::stats
