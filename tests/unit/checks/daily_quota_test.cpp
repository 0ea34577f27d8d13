// The day's counts: kept per counter for today only, replaced whole, and
// held under a lock that a second call waits for.
#include "checks/daily_quota.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "harness.h"

namespace kavro {
namespace {

using testing::TempDir;

// 2027-01-05 12:00 UTC, and the next day.
constexpr std::int64_t kNoon = 1799150400;
// The zone is UTC, which has no clock changes, so 24 hours on is noon of the next date,
// 2027-01-06.
constexpr std::int64_t kNextDay = kNoon + 24 * 3600;

class DailyQuotaTest : public ::testing::Test {
  protected:
    // Pins the zone so that kNoon falls on 2027-01-05 on every host: in a zone 13 hours ahead it
    // is already 01:00 on the 6th.
    void SetUp() override { setenv("TZ", "UTC", 1); }
    std::string Path() const { return dir_.Path("quota"); }
    TempDir dir_;
};

TEST_F(DailyQuotaTest, CountsAddUpPerCounterWithinADay) {
    std::string err;
    {
        // The block ends this quota's life before the next Open of the same path, which would wait
        // for a lock still held here.
        DailyQuota quota;
        ASSERT_TRUE(quota.Open(Path(), kNoon, true, err)) << err;
        EXPECT_EQ(quota.Used("P 2:5020/1.0").files, 0);
        ASSERT_TRUE(quota.Add({"P 2:5020/1.0", "U *"}, {2, 300}, err)) << err;
    }
    {
        DailyQuota quota;
        ASSERT_TRUE(quota.Open(Path(), kNoon + 60, true, err)) << err;
        ASSERT_TRUE(quota.Add({"U 2:5020/1.0", "U *"}, {1, 5}, err)) << err;
    }
    DailyQuota quota;
    ASSERT_TRUE(quota.Open(Path(), kNoon + 120, false, err)) << err;
    EXPECT_EQ(quota.Used("P 2:5020/1.0").files, 2);
    EXPECT_EQ(quota.Used("P 2:5020/1.0").kbytes, 300);
    EXPECT_EQ(quota.Used("U 2:5020/1.0").files, 1);
    EXPECT_EQ(quota.Used("U *").files, 3);
    EXPECT_EQ(quota.Used("U *").kbytes, 305);
    // The whole text is compared, so the order of lines counts too: "U *" stands before "U
    // 2:5020/1.0", though the second Add names it last.
    EXPECT_EQ(dir_.Read("quota"),
              "; KAVRO daily quota: DATE KIND ADDRESS FILES KBYTES\n"
              "2027-01-05 P 2:5020/1.0 2 300\n"
              "2027-01-05 U * 3 305\n"
              "2027-01-05 U 2:5020/1.0 1 5\n");
}

TEST_F(DailyQuotaTest, ANewDayStartsAtZeroAndDropsTheOldLines) {
    std::string err;
    dir_.Write("quota", "2027-01-05 P 2:5020/1.0 9 900\n");
    DailyQuota quota;
    ASSERT_TRUE(quota.Open(Path(), kNextDay, true, err)) << err;
    EXPECT_EQ(quota.Used("P 2:5020/1.0").files, 0);
    ASSERT_TRUE(quota.Add({"U *"}, {1, 1}, err)) << err;
    EXPECT_EQ(dir_.Read("quota"),
              "; KAVRO daily quota: DATE KIND ADDRESS FILES KBYTES\n2027-01-06 U * 1 1\n");
}

TEST_F(DailyQuotaTest, UndoPutsBackTheCountsRead) {
    std::string err;
    dir_.Write("quota", "2027-01-05 U * 4 40\n");
    DailyQuota quota;
    ASSERT_TRUE(quota.Open(Path(), kNoon, true, err)) << err;
    // The counts stand at 6 files and 42 kilobytes until Undo brings back 4 and 40.
    ASSERT_TRUE(quota.Add({"U *"}, {2, 2}, err)) << err;
    ASSERT_TRUE(quota.Undo(err)) << err;
    EXPECT_EQ(dir_.Read("quota"),
              "; KAVRO daily quota: DATE KIND ADDRESS FILES KBYTES\n2027-01-05 U * 4 40\n");
}

TEST_F(DailyQuotaTest, ACountThatCannotBeKnownIsAnError) {
    std::string err;
    // A count that is no number, an unknown kind, a word too many and a negative count. All bear
    // kNoon's own date, so none can pass as an old day's line.
    const char* damaged[] = {"2027-01-05 U * four 40\n", "2027-01-05 X * 4 40\n",
                             "2027-01-05 U * 4 40 extra\n", "2027-01-05 U * -4 40\n"};
    for (const char* text : damaged) {
        dir_.Write("quota", text);
        DailyQuota quota;
        EXPECT_FALSE(quota.Open(Path(), kNoon, true, err)) << text;
        EXPECT_NE(err.find("line 1 is no count"), std::string::npos) << err;
    }
    DailyQuota inMissingFolder;
    EXPECT_FALSE(inMissingFolder.Open(dir_.Path("none/quota"), kNoon, true, err));
    EXPECT_NE(err.find("none/quota.lock"), std::string::npos) << err;
}

TEST_F(DailyQuotaTest, ALockHeldByAnotherCallIsWaitedFor) {
    const std::string lock = Path() + ".lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The other call: counts a file under the lock, then ends.
        const int own = open(lock.c_str(), O_RDWR | O_CREAT, 0600);
        // The lock is taken before the byte goes into the pipe, so the parent cannot reach Open
        // while the lock is still free.
        flock(own, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        // Keeps the lock while the parent comes to Open. The count is written only after this, so
        // an Open that did not wait would miss it.
        usleep(200 * 1000);
        dir_.Write("quota", "2027-01-05 U * 1 1\n");
        // Ends the child without running destructors, so its copy of dir_ is not torn down under
        // the parent. The exit also closes the descriptor, which frees the lock.
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::string err;
    DailyQuota quota;
    // Reads only once the holder has let go: its count is seen.
    EXPECT_TRUE(quota.Open(Path(), kNoon, true, err)) << err;
    EXPECT_EQ(quota.Used("U *").files, 1);
    int status = 0;
    waitpid(holder, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace kavro
