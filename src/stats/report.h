// What kavro-stats prints for a period, as text for the terminal and as one
// self-contained web page with its charts drawn in SVG.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "stats/tally.h"

namespace kavro::stats {

struct Report {
    const Tally* tally = nullptr;
    // The days shown: the period asked for, an open end closed at the first
    // or last day the logs hold (never wider than the log's dates can be).
    DayNumber first = 0;
    DayNumber last = 0;
    bool anyDay = false;              // false: the logs hold no day in the period
    std::vector<std::string> logs;    // the files read
    std::vector<std::string> faults;  // "path: why" for each not read whole
    std::size_t top = 10;             // rows of each table
};

std::string TextReport(const Report& report);

// One page: no script, nothing fetched, every text from a log escaped.
std::string HtmlReport(const Report& report);

// The text as HTML: &, <, >, " and ' as references, control bytes and bytes
// that are no UTF-8 as U+FFFD (a DOS log's names are in a code page).
std::string EscapeHtml(std::string_view text);

// 1536 KB as "1.5 MB": KB below 10 MB, then MB, GB.
std::string KbytesText(std::uint64_t kbytes);
// A node's kilobytes, or "-" for a node whose calls' log gives no sizes.
std::string NodeKbytesText(const NodeCounts& counts);

// A chart's bars: one a day, or one a month when the days are too many for
// a bar each to be seen (at most 1200 months: the log's years are 1970
// to 2069).
struct ChartBar {
    std::string label;  // "2027-01-05" or "2027-01"
    std::uint64_t calls = 0;
    std::uint64_t kbytes = 0;
};
inline constexpr std::size_t kMaxDailyBars = 400;
std::vector<ChartBar> ChartBars(const Report& report);

}  // namespace kavro::stats
