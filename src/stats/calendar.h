// Calendar days as numbers (days since 1 January 1970), so that a period is
// two numbers and a day's bar has its place; the log's dates and the
// command line's are read into them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavro::stats {

using DayNumber = std::int32_t;

struct CivilDate {
    int year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

DayNumber DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(DayNumber days);

// "YYYY-MM-DD" of a real day (years 1970 to 9999); nothing for anything else.
std::optional<DayNumber> ParseIsoDate(std::string_view text);
std::string IsoDate(DayNumber days);

// The date of a log's start line, "Tue 05 Jan 27": a two-digit year is
// 1970 to 2069. Nothing unless the day exists.
std::optional<DayNumber> ParseLogDate(std::string_view day, std::string_view month,
                                      std::string_view year);

}  // namespace kavro::stats
