// ToLocalTime asks the C library to read TZ again only when TZ has changed.
// Against a conversion that always does, over random changes of TZ (set,
// unset, empty, back to an earlier value), it must give the same times.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <random>
#include <string>

#include "platform/clock.h"
#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;

LocalTime AlwaysRereadingZone(std::int64_t t) {
    tzset();
    const auto when = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&when, &tm);
    return LocalTime{tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,  tm.tm_sec, tm.tm_wday};
}

TEST(ClockZone, ConversionsFollowEveryChangeOfTZ) {
    const std::optional<std::string> zones[] = {std::nullopt, "UTC",       "EST5", "EST5EDT",
                                                "",           "CET-1CEST", "JST-9"};
    ScopedEnv keep("TZ", std::nullopt);  // puts the caller's TZ back at the end
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) {
        const auto& zone = zones[rng() % std::size(zones)];
        if (zone) {
            setenv("TZ", zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        for (int k = 0; k < 3; ++k) {
            const std::int64_t t = static_cast<std::int64_t>(rng() % 2000000000u);
            const LocalTime got = ToLocalTime(t);
            const LocalTime want = AlwaysRereadingZone(t);
            ASSERT_EQ(got.year, want.year) << (zone ? *zone : "(unset)") << " " << t;
            ASSERT_EQ(got.month, want.month);
            ASSERT_EQ(got.day, want.day);
            ASSERT_EQ(got.hour, want.hour) << (zone ? *zone : "(unset)") << " " << t;
            ASSERT_EQ(got.minute, want.minute);
            ASSERT_EQ(got.second, want.second);
            ASSERT_EQ(got.weekday, want.weekday);
        }
    }
}

}  // namespace
}  // namespace kavro
