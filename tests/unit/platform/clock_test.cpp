/*
 * Checks the replaceable time source behind ClockNow and the conversion of Unix seconds to local
 * calendar fields. The source is shared state, so the test that installs one also clears it.
 * Conversions get fixed times and a scoped TZ, so the host's own zone does not matter.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <string>

#include "scoped_env.h"

namespace kavro {
namespace {

using testing::ScopedEnv;

std::int64_t FixedClock() {
    return 755963130;
}  // 1993-12-15 13:45:30 UTC

TEST(ClockTest, InstalledSourceReplacesTheSystemClock) {
    SetClockSource(&FixedClock);
    EXPECT_EQ(ClockNow(), 755963130);
    // Null brings back the system clock, whose reading can only be bounded by time() before and
    // after.
    SetClockSource(nullptr);
    const std::int64_t before = std::time(nullptr);
    const std::int64_t now = ClockNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<std::int64_t>(std::time(nullptr)));
}

std::string Stamp(const LocalTime& t) {
    char buf[64];
    // Years count from 1900 and months from 0: year 93 prints as 1993, month 11 as Dec.
    std::snprintf(buf, sizeof buf, "%s %02d %s %04d %02d:%02d:%02d", kDayAbbrev.at(t.weekday),
                  t.day, kMonthAbbrev.at(t.month), t.year + 1900, t.hour, t.minute, t.second);
    return buf;
}

TEST(ClockTest, LocalTimeFollowsTZ) {
    {
        ScopedEnv tz("TZ", std::string("UTC"));
        EXPECT_EQ(Stamp(ToLocalTime(755963130)), "Wed 15 Dec 1993 13:45:30");
        EXPECT_EQ(Stamp(ToLocalTime(951868799)), "Tue 29 Feb 2000 23:59:59");
        EXPECT_EQ(Stamp(ToLocalTime(0)), "Thu 01 Jan 1970 00:00:00");
    }
    {
        // A zone set after an earlier conversion still counts.
        ScopedEnv tz("TZ", std::string("EST5"));
        // EST5 is five hours behind UTC, so 13:45:30 becomes 08:45:30.
        EXPECT_EQ(Stamp(ToLocalTime(755963130)), "Wed 15 Dec 1993 08:45:30");
    }
}

TEST(ClockTest, TimesBeyondTheHostStillIndexTheTables) {
    ScopedEnv tz("TZ", std::string("UTC"));
    // These years overflow an int, so only the table indexes are checked.
    for (std::int64_t t :
         {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        const LocalTime lt = ToLocalTime(t);
        EXPECT_GE(lt.weekday, 0);
        EXPECT_LE(lt.weekday, 6);
        EXPECT_GE(lt.month, 0);
        EXPECT_LE(lt.month, 11);
    }
}

}  // namespace
}  // namespace kavro
