/*
 * Turns dates into day numbers and back, and refuses dates that do not exist. Both parsers first
 * check the shape of the text, then hand year, month and day to one range check, which alone leads
 * them to the conversion. The conversion itself checks nothing, so a caller with a date from
 * elsewhere must know that it is real. No state is kept between calls.
 */
#include "stats/calendar.h"

#include <array>
#include <cstdio>

#include "platform/clock.h"

namespace kavro::stats {

namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Needs a month from 1 to 12, since month - 1 is the index. Checked tests the month first, and its
// || stops before this call.
int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The digits of text as a number; nothing unless it is all digits, 1 to 4.
std::optional<int> Digits(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<DayNumber> Checked(int year, int month, int day) {
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    return DaysFromCivil({year, month, day});
}

}  // namespace

// The days of the proleptic Gregorian calendar counted in eras of 400 years.
DayNumber DaysFromCivil(const CivilDate& date) {
    // The year is taken to begin in March, which puts the leap day last: January 1970 counts as
    // month 10 of 1969.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    // Division rounds toward zero, so negative years are shifted to round down.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970, era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(DayNumber days) {
    const int z = days + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes the leap days out of doe, so that what is left divides evenly into years of 365 days.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int day = doy - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<DayNumber> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::optional<int> year = Digits(text.substr(0, 4));
    const std::optional<int> month = Digits(text.substr(5, 2));
    const std::optional<int> day = Digits(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    return Checked(*year, *month, *day);
}

std::string IsoDate(DayNumber days) {
    const CivilDate d = CivilFromDays(days);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

std::optional<DayNumber> ParseLogDate(std::string_view day, std::string_view month,
                                      std::string_view year) {
    if (day.size() != 2 || year.size() != 2) return std::nullopt;
    const std::optional<int> d = Digits(day);
    const std::optional<int> y = Digits(year);
    if (!d || !y) return std::nullopt;
    // The names the log's writer uses.
    for (std::size_t m = 0; m < kMonthAbbrev.size(); ++m) {
        if (month == kMonthAbbrev[m]) {
            // 69 becomes 2069 and 70 becomes 1970.
            return Checked(*y < 70 ? 2000 + *y : 1900 + *y, static_cast<int>(m) + 1, *d);
        }
    }
    return std::nullopt;
}

}  // namespace kavro::stats
