// The clock and local time.
#include "platform/clock.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace kavro {
namespace {

std::atomic<ClockSource> installedSource{nullptr};

std::int64_t SystemNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// What a time the host cannot convert gives: the start of 1970, a Thursday,
// so that every field still indexes the name tables.
constexpr LocalTime kEpoch = {70, 0, 1, 0, 0, 0, 4};

}  // namespace

std::int64_t ClockNow() {
    const ClockSource source = installedSource.load();
    return source != nullptr ? source() : SystemNow();
}

void SetClockSource(ClockSource source) {
    installedSource.store(source);
}

LocalTime ToLocalTime(std::int64_t t) {
    if (t < std::numeric_limits<std::time_t>::min() ||
        t > std::numeric_limits<std::time_t>::max()) {
        return kEpoch;
    }
    // localtime_r need not look at TZ again; tzset makes a changed TZ count.
    tzset();
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&when, &tm) == nullptr) return kEpoch;
    return LocalTime{tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,  tm.tm_sec, tm.tm_wday};
}

}  // namespace kavro
