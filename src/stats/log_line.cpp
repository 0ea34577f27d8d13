/*
 * Sorts one log line into a kind and takes its fields out by strict matching from the left.
 * ReadLogLine tries the start line first, as it bears no time stamp, then wants a stamp and tries
 * requester, summary and result in that order. The small Take helpers move a view forward past
 * what they matched, so each reader works through the line without copying it. The views in the
 * facts are therefore good only as long as the caller's line is.
 */
#include "stats/log_line.h"

#include <charconv>
#include <cstddef>

namespace kavro::stats {

namespace {

constexpr std::string_view kStartDashes = "----------  ";
constexpr std::string_view kRequester = "Requester: ";
constexpr std::string_view kSummary = "Summary: ";
constexpr std::string_view kOutcomeSeparator = " - ";
// The outcome words are short phrases of the program's own ("KByte limit",
// "No file(s)"); a longer tail or one of other characters is no outcome.
constexpr std::size_t kMaxOutcome = 40;

// Takes a decimal number from the front of text; nothing without a digit
// or past max.
std::optional<std::uint64_t> TakeNumber(std::string_view& text, std::uint64_t max) {
    // For an unsigned value from_chars takes neither a sign nor a leading blank, and reports
    // overflow in ec. "-1", " 3" and a number too big for 64 bits all fail, and text is then left
    // as it was.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end == text.data() || value > max) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
    // On a mismatch text does not move, so another prefix can be tried at the same place, as
    // ReadSummary does for the two session kinds.
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// "  HH:MM:SS  ": the seconds since midnight.
std::optional<std::int32_t> ReadStamp(std::string_view line) {
    // The length is tested first, which keeps the fixed positions below within the line: blanks at
    // 0 and 10, digits from 2, 5 and 8, colons at 4 and 7.
    if (line.size() < 12 || !line.starts_with("  ") || line.substr(10, 2) != "  " ||
        line[4] != ':' || line[7] != ':') {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    for (int p = 0; p < 3; ++p) {
        const char hi = line[static_cast<std::size_t>(2 + 3 * p)];
        const char lo = line[static_cast<std::size_t>(3 + 3 * p)];
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return std::nullopt;
        parts[p] = (hi - '0') * 10 + (lo - '0');
    }
    // Second 60 is let through for a leap second, so the result can reach 86400. "13:05:09" gives
    // 46800 + 300 + 9 = 47109.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 60) return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// "----------  Tue 05 Jan 27, KAVRO V1.00.0;"
bool ReadStart(std::string_view line, LogLineFacts& facts) {
    if (!TakePrefix(line, kStartDashes) || line.size() < 15 || line[3] != ' ' || line[6] != ' ' ||
        line[10] != ' ' || line.substr(13, 2) != ", ") {
        return false;
    }
    // Once the dashes are gone, the day stands at 4, the month at 7 and the year at 11, with the
    // program from 15 on. The weekday in front is not compared with the date.
    const std::optional<DayNumber> day =
        ParseLogDate(line.substr(4, 2), line.substr(7, 3), line.substr(11, 2));
    if (!day) return false;
    line.remove_prefix(15);
    const std::size_t version = line.find(" V");
    facts.kind = LineKind::Start;
    facts.day = *day;
    // Without " V" find gives npos, and the whole rest of the line becomes the program.
    facts.program = line.substr(0, version);
    return true;
}

// "Summary: 2:5020/1.0 protected, 3 files, 2 KB, 3 refused[, Name]"
bool ReadSummary(std::string_view text, LogLineFacts& facts) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::optional<NodeAddress> caller = ParseNodeAddress(text.substr(0, blank));
    if (!caller) return false;
    text.remove_prefix(blank + 1);
    if (TakePrefix(text, "protected, ")) {
        // Set before the counts are checked, so a false return can leave facts changed;
        // ReadLogLine then starts over with fresh facts.
        facts.protectedSession = true;
    } else if (!TakePrefix(text, "unprotected, ")) {
        return false;
    }
    // Counts no call can reach are no counts: a damaged line is passed over.
    constexpr std::uint64_t kMaxCount = 1'000'000'000'000ULL;
    const std::optional<std::uint64_t> files = TakeNumber(text, kMaxCount);
    if (!files || !TakePrefix(text, " files, ")) return false;
    const std::optional<std::uint64_t> kbytes = TakeNumber(text, kMaxCount);
    if (!kbytes || !TakePrefix(text, " KB, ")) return false;
    const std::optional<std::uint64_t> refused = TakeNumber(text, kMaxCount);
    if (!refused || !TakePrefix(text, " refused")) return false;
    // After " refused" comes either the end or ", " and a name. The name is all that remains,
    // commas included.
    if (!text.empty() && !TakePrefix(text, ", ")) return false;
    facts.kind = LineKind::Summary;
    facts.caller = *caller;
    facts.files = *files;
    facts.kbytes = *kbytes;
    facts.refused = *refused;
    facts.name = text;
    return true;
}

bool IsOutcomeText(std::string_view outcome) {
    if (outcome.empty() || outcome.size() > kMaxOutcome || outcome[0] < 'A' || outcome[0] > 'Z') {
        return false;
    }
    for (const char c : outcome) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != ' ' && c != '(' && c != ')' && c != '-' && c != '\'') {
            return false;
        }
    }
    return true;
}

// "NAME - Outcome.": the last " - " parts them, since a path may hold one.
// A line under a warning (the path, indented) is none.
bool ReadResult(std::string_view text, LogLineFacts& facts) {
    if (text.size() < 2 || text.back() != '.' || text.front() == ' ') return false;
    // In "A - B - Okay." the full stop goes first, then the last separator gives subject "A - B"
    // and outcome "Okay".
    text.remove_suffix(1);
    const std::size_t separator = text.rfind(kOutcomeSeparator);
    if (separator == std::string_view::npos || separator == 0) return false;
    const std::string_view outcome = text.substr(separator + kOutcomeSeparator.size());
    if (!IsOutcomeText(outcome)) return false;
    facts.kind = LineKind::Result;
    facts.subject = text.substr(0, separator);
    facts.outcome = outcome;
    return true;
}

}  // namespace

std::optional<NodeAddress> ParseNodeAddress(std::string_view text) {
    NodeAddress a;
    // The limit of 0xFFFF makes the casts to 16 bits lossless. All four parts are required and
    // nothing may follow: "2:5020/1.0" reads as 2, 5020, 1, 0, while "2:5020/1" fails for want of
    // the point.
    std::optional<std::uint64_t> part = TakeNumber(text, 0xFFFF);
    if (!part || !TakePrefix(text, ":")) return std::nullopt;
    a.zone = static_cast<std::uint16_t>(*part);
    if (!(part = TakeNumber(text, 0xFFFF)) || !TakePrefix(text, "/")) return std::nullopt;
    a.net = static_cast<std::uint16_t>(*part);
    if (!(part = TakeNumber(text, 0xFFFF)) || !TakePrefix(text, ".")) return std::nullopt;
    a.node = static_cast<std::uint16_t>(*part);
    if (!(part = TakeNumber(text, 0xFFFF)) || !text.empty()) return std::nullopt;
    a.point = static_cast<std::uint16_t>(*part);
    return a;
}

LogLineFacts ReadLogLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LogLineFacts facts;
    if (line.starts_with(kStartDashes)) {
        // The result can be ignored: ReadStart writes to facts only after every check has passed,
        // so a damaged start line stays Other.
        ReadStart(line, facts);
        return facts;
    }
    const std::optional<std::int32_t> seconds = ReadStamp(line);
    if (!seconds) return facts;
    facts.seconds = *seconds;
    std::string_view text = line.substr(12);
    if (TakePrefix(text, kRequester)) {
        if (const std::optional<NodeAddress> caller = ParseNodeAddress(text)) {
            facts.kind = LineKind::Requester;
            facts.caller = *caller;
        }
        return facts;
    }
    if (TakePrefix(text, kSummary)) {
        // Returning here also keeps a damaged summary from being tried as a result line.
        if (!ReadSummary(text, facts)) facts = LogLineFacts{};
        return facts;
    }
    ReadResult(text, facts);
    return facts;
}

}  // namespace kavro::stats
