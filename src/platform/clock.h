// The clock and local time, with English names from our own tables (never
// from the C locale).
#pragma once

#include <array>
#include <cstdint>

namespace kavro {

using ClockSource = std::int64_t (*)();

// Seconds since 1970-01-01 00:00 UTC from the installed source.
std::int64_t ClockNow();

// Installs another clock source (tests); null restores the system clock.
void SetClockSource(ClockSource source);

struct LocalTime {
    int year;     // years since 1900
    int month;    // 0 to 11
    int day;      // 1 to 31
    int hour;     // 0 to 23
    int minute;   // 0 to 59
    int second;   // 0 to 59 (60 on a leap second)
    int weekday;  // 0 (Sunday) to 6
};

// Local time (zone from TZ) of a calendar time.
LocalTime ToLocalTime(std::int64_t t);

inline constexpr std::array<const char*, 7> kDayAbbrev = {"Sun", "Mon", "Tue", "Wed",
                                                          "Thu", "Fri", "Sat"};
inline constexpr std::array<const char*, 12> kMonthAbbrev = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace kavro
