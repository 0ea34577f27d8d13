/*
 * Runs kavro-stats from command line to exit status. ParseArguments settles the period, the table
 * size and the logs before any file is opened. Each log then goes through ReadLogFile into one
 * LogCounter, which fills the Tally that the Report points to, so the tally must outlive the
 * report's use. Once all logs are read, the open ends of the period are closed from the days
 * found, and only then are the text and the optional page made. A log that fails part way is noted
 * and the run goes on, but the exit status is then 1.
 */
#include "stats/run_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/option_scan.h"
#include "platform/clock.h"
#include "stats/log_files.h"
#include "stats/report.h"

namespace kavro::stats {

const char* const kStatsUsage =
    "Usage: kavro-stats [--since DATE] [--until DATE | --days N] [--top N]\n"
    "                   [--html FILE] LOG...\n"
    "Counts what KAVRO's logs tell of the calls of a period: calls, distinct\n"
    "nodes, files and kilobytes sent, the most requested names, the busiest\n"
    "nodes and the refusals by kind. Rotated logs may be given too, compressed\n"
    "by gzip or not.\n"
    "  --since DATE  the first day counted, YYYY-MM-DD\n"
    "  --until DATE  the last day counted\n"
    "  --days N      the last N days, today included\n"
    "  --top N       rows of each table (default 10)\n"
    "  --html FILE   also writes the statistics as one web page with charts\n"
    "  --help        this text; --version: the version\n"
    "See kavro-stats(1).\n";

namespace {

// The messages in ParseArguments spell out both limits, so a change here needs one there too.
constexpr std::size_t kMaxTop = 1000;
constexpr std::uint32_t kMaxDays = 36500;
// The log writes two-digit years, 1970 to 2069: no day outside can be met.
const DayNumber kLastLogDay = DaysFromCivil({2069, 12, 31});

// These values index both kOptions and the scanned values, so the two lists must keep the same
// order.
enum Option : std::size_t { kSince, kUntil, kDays, kTop, kHtml, kOptionCount };
constexpr std::array<CommandOption, kOptionCount> kOptions = {
    CommandOption{.word = "--since", .once = true, .takesValue = true},
    CommandOption{.word = "--until", .once = true, .takesValue = true},
    CommandOption{.word = "--days", .once = true, .takesValue = true},
    CommandOption{.word = "--top", .once = true, .takesValue = true},
    CommandOption{.word = "--html", .once = true, .takesValue = true},
};

std::optional<std::uint32_t> Count(const std::optional<std::string>& text, std::uint32_t max) {
    if (!text) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The number must fill the whole text: "7d" stops before the end and fails, as do "0" and
    // anything above max. An absent option gives nothing as well, so callers test for it first.
    if (ec != std::errc{} || end != text->data() + text->size() || value == 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

DayNumber Today() {
    // The year counts from 1900 and the month from 0, hence the two additions.
    const LocalTime t = ToLocalTime(ClockNow());
    return DaysFromCivil({t.year + 1900, t.month + 1, t.day});
}

// The two flags tell an end the user set from one left at the Period's default; RunKavroStats
// closes only the latter from the logs.
struct Arguments {
    Period period;
    bool sinceGiven = false;
    bool untilGiven = false;
    std::size_t top = 10;
    std::optional<std::string> htmlPath;
    std::vector<std::string> logs;
};

// False, with the reason, for a command line that does not read.
bool ParseArguments(int argc, char** argv, Arguments& args, std::string& why) {
    CommandScan scan;
    if (!ScanCommandLine(argc, argv, kOptions,
                         CommandRules{.starts = "-", .operands = static_cast<std::size_t>(argc)},
                         scan)) {
        why = "an option unknown, given twice or without its value";
        return false;
    }
    const auto& v = scan.values;
    // --days sets both ends itself, so another end beside it would be overwritten below.
    if (v[kDays] && (v[kSince] || v[kUntil])) {
        why = "--days stands alone, without --since or --until";
        return false;
    }
    if (v[kSince]) {
        const std::optional<DayNumber> day = ParseIsoDate(*v[kSince]);
        if (!day) {
            why = "--since wants a date YYYY-MM-DD";
            return false;
        }
        args.period.first = *day;
        args.sinceGiven = true;
    }
    if (v[kUntil]) {
        const std::optional<DayNumber> day = ParseIsoDate(*v[kUntil]);
        if (!day) {
            why = "--until wants a date YYYY-MM-DD";
            return false;
        }
        args.period.last = *day;
        args.untilGiven = true;
    }
    if (v[kDays]) {
        const std::optional<std::uint32_t> days = Count(v[kDays], kMaxDays);
        if (!days) {
            why = "--days wants a number of days, 1 to 36500";
            return false;
        }
        args.period.last = Today();
        // Today is one of the days, hence the + 1: --days 7 on day 20000 covers 19994 to 20000.
        args.period.first = args.period.last - static_cast<DayNumber>(*days) + 1;
        args.sinceGiven = args.untilGiven = true;
    }
    if (v[kTop]) {
        const std::optional<std::uint32_t> top = Count(v[kTop], kMaxTop);
        if (!top) {
            why = "--top wants a number, 1 to 1000";
            return false;
        }
        args.top = *top;
    }
    // Equal ends pass and make a period of one day.
    if (args.period.first > args.period.last) {
        why = "the period ends before it begins";
        return false;
    }
    args.htmlPath = v[kHtml];
    args.logs = scan.operands;
    if (args.logs.empty()) {
        why = "no log named";
        return false;
    }
    return true;
}

// Writes the page beside its place and renames it there once whole, so a
// web server never hands out half of it. Nothing, or why not.
std::optional<std::string> WritePage(const std::string& path, const std::string& page) {
    // In the same folder the scratch file is on the same file system as a plain target, which
    // rename needs to replace it in one step.
    const std::string scratch = path + ".tmp";
    // O_TRUNC empties a scratch file left by a run that was broken off. O_NOFOLLOW makes the open
    // fail when the scratch name is a symbolic link, rather than write through it.
    const int fd =
        open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return scratch + ": " + std::strerror(errno);
    std::string_view rest = page;
    int error = 0;
    while (!rest.empty()) {
        const ssize_t n = write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so a full disk is reported in its stead. Short
            // writes are no error: the loop goes on with the rest.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // close can be the first to report a failed write, so it is checked before the rename. An
    // earlier error is kept, being nearer the cause.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(scratch.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        // The error was saved before this call, which may change errno. The page that stood at
        // path before is left as it was.
        unlink(scratch.c_str());
        return path + ": " + std::strerror(error);
    }
    return std::nullopt;
}

}  // namespace

int RunKavroStats(int argc, char** argv) {
    Arguments args;
    std::string why;
    if (!ParseArguments(argc, argv, args, why)) {
        std::fprintf(stderr, "kavro-stats: %s\n%s", why.c_str(), kStatsUsage);
        return 1;
    }

    Tally tally;
    LogCounter counter(args.period, tally);
    Report report;
    report.tally = &tally;
    report.top = args.top;
    const LineSink line = [&counter](std::string_view text) { counter.Line(text); };
    for (const std::string& path : args.logs) {
        const std::optional<std::string> fault = ReadLogFile(path, line);
        // Called after a fault too, since the lines before it were already counted and the next
        // log uses the same counter.
        counter.EndOfLog();
        report.logs.push_back(path);
        if (fault) {
            report.faults.push_back(path + ": " + *fault);
            std::fprintf(stderr, "kavro-stats: %s: %s\n", path.c_str(), fault->c_str());
        }
    }

    // An open end of the period closes at the logs' first or last day.
    // Without a day in the logs an open end closes at the other end.
    const DayNumber firstSeen =
        tally.days.empty() ? (args.untilGiven ? args.period.last : 0) : tally.days.begin()->first;
    // With --since 2027-01-05 alone and no day in the logs, both ends become 2027-01-05.
    const DayNumber lastSeen =
        tally.days.empty() ? (args.sinceGiven ? args.period.first : 0) : tally.days.rbegin()->first;
    report.first = args.sinceGiven ? args.period.first : firstSeen;
    report.last = args.untilGiven ? args.period.last : lastSeen;
    report.first = std::max<DayNumber>(report.first, 0);
    // A period wholly past the log's years ends up reversed: --since 2070-01-01 without a day
    // counted gets the last day 2069-12-31, so first is greater than last and anyDay is false.
    report.last = std::min(report.last, kLastLogDay);
    report.anyDay =
        (args.sinceGiven || args.untilGiven || !tally.days.empty()) && report.first <= report.last;

    const std::string text = TextReport(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // A log not read whole still gets its report, but the exit status tells scripts that the
    // counts are partial.
    bool whole = report.faults.empty();
    if (args.htmlPath) {
        if (const std::optional<std::string> fault =
                WritePage(*args.htmlPath, HtmlReport(report))) {
            std::fprintf(stderr, "kavro-stats: the page cannot be written: %s\n", fault->c_str());
            whole = false;
        }
    }
    // Buffered output may fail only when it is flushed, so the flush comes before the status is
    // settled.
    if (std::fflush(stdout) != 0) whole = false;
    return whole ? 0 : 1;
}

}  // namespace kavro::stats
