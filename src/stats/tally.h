// The counts over a period, gathered line by line from any number of logs.
// Every table is bounded, so a year of logs (or a hostile one) costs a
// bounded amount of memory: past its bound a table counts the rest as
// "others" and says it was full, and the report says so too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stats/calendar.h"
#include "stats/log_line.h"

namespace kavro::stats {

inline constexpr std::size_t kMaxNodes = 100'000;
inline constexpr std::size_t kMaxNames = 250'000;
inline constexpr std::size_t kMaxOutcomes = 64;
// Longer names are cut where they are kept; the log holds no longer ones.
inline constexpr std::size_t kMaxNameBytes = 255;

// The days counted, first and last included.
struct Period {
    DayNumber first = 0;
    DayNumber last = 0x7FFFFFFF;
    [[nodiscard]] bool Holds(DayNumber day) const { return day >= first && day <= last; }
};

struct DayCounts {
    std::uint64_t calls = 0;
    std::uint64_t files = 0;
    std::uint64_t kbytes = 0;
};

struct NodeCounts {
    std::uint64_t calls = 0;
    std::uint64_t files = 0;
    std::uint64_t kbytes = 0;
    std::uint64_t summaries = 0;  // calls whose summary line gives the kilobytes
    std::string name;             // the last one a summary line gave
};

struct NameCounts {
    std::uint64_t requested = 0;  // result lines naming it
    std::uint64_t sent = 0;       // of them "Okay"
};

struct Tally {
    std::uint64_t calls = 0;            // requester lines
    std::uint64_t files = 0;            // files sent
    std::uint64_t kbytes = 0;           // kilobytes sent, where the log says
    std::uint64_t summaries = 0;        // calls whose summary line gives the sizes
    std::uint64_t protectedCalls = 0;   // of the summaries, protected sessions
    std::uint64_t linesRead = 0;        // every line of every log
    std::uint64_t linesWithoutDay = 0;  // stamped lines before any start line of their file
    std::map<DayNumber, DayCounts> days;
    std::unordered_map<std::uint64_t, NodeCounts> nodes;  // by NodeAddress::Key
    bool nodesFull = false;
    std::unordered_map<std::string, NameCounts> names;
    bool namesFull = false;
    NameCounts otherNames;
    std::map<std::string, std::uint64_t, std::less<>> refusals;  // by outcome
    bool refusalsFull = false;
};

// The state of the run being read (LogCounter's own).
struct CountedRun {
    DayNumber day = 0;
    std::int32_t lastSeconds = 0;
    bool srif = false;
    std::optional<NodeAddress> requester;
    DayNumber requesterDay = 0;
    std::uint64_t okays = 0;
};

// Files by "Okay" lines, by day and by node (LogCounter's own).
struct FilesByLines {
    std::uint64_t total = 0;
    std::map<DayNumber, std::uint64_t> days;
    std::unordered_map<std::uint64_t, std::uint64_t> nodes;
};

// Reads the lines of one log after another into a tally, counting only what
// falls in the period. A run's date is its start line's; a stamp that goes
// back by more than half a day is the next day (a call across midnight).
// The figures of a kavro-srif call come from its summary line alone, as the
// lines of calls running side by side may stand between each other's; a
// kavro call gives its files by its "Okay" lines, and so do the kavro-srif
// calls of a log that holds no summary line at all (one written before
// kavro-srif wrote them).
class LogCounter {
  public:
    LogCounter(const Period& period, Tally& tally) : period_(period), tally_(tally) {}
    void Line(std::string_view line);
    // The end of one log: its last run is closed and nothing carries over.
    void EndOfLog();

  private:
    void EndRun();
    void AddFiles(const FilesByLines& files);
    DayNumber DayOf(std::int32_t seconds);
    NodeCounts* Node(const NodeAddress& address);
    void CountResult(DayNumber day, const LogLineFacts& facts);

    Period period_;
    Tally& tally_;
    std::optional<CountedRun> run_;
    // The kavro-srif calls' files by their lines, kept until the end of the
    // log tells whether it holds summary lines.
    FilesByLines srifLines_;
    bool logSummarised_ = false;
};

// The n largest entries of a table by a measure, largest first, ties in the
// order of their keys.
std::vector<std::pair<std::string, NameCounts>> TopNames(const Tally& tally, std::size_t n);
std::vector<std::pair<NodeAddress, NodeCounts>> TopNodes(const Tally& tally, std::size_t n);
std::vector<std::pair<std::string, std::uint64_t>> RefusalsByCount(const Tally& tally);

// "2:5020/1", with ".P" only for a point.
std::string NodeText(const NodeAddress& address);

}  // namespace kavro::stats
