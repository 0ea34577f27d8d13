// The clock and local time.
#include "platform/clock.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>

namespace kavro {
namespace {

std::atomic<ClockSource> installedSource{nullptr};

std::int64_t SystemNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// localtime_r need not look at TZ again; tzset makes a changed TZ count.
// tzset is called only when TZ differs from what it was at the last call:
// with TZ unset it would look at the system's zone file every time, and a
// run converts a time for every line of its log.
void FollowZone() {
    static std::mutex lock;
    static bool known = false;
    static std::optional<std::string> last;
    const std::lock_guard<std::mutex> guard(lock);
    const char* tz = std::getenv("TZ");
    if (known && (tz == nullptr ? !last : last && *last == tz)) return;
    tzset();
    try {
        last = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
        known = true;
    } catch (const std::bad_alloc&) {
        known = false;  // tzset again next time
    }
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
    FollowZone();
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm tm{};
    if (localtime_r(&when, &tm) == nullptr) return kEpoch;
    return LocalTime{tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,  tm.tm_sec, tm.tm_wday};
}

}  // namespace kavro
