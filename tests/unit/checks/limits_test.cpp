// Tests of the limits of a call: existence, update condition, and the file,
// kilobyte and minute limits taken in list order.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "harness.h"
#include "request/request.h"
#include "scoped_env.h"
#include "test_config.h"

namespace kavro {
namespace {

constexpr std::int64_t KB = 1024;
constexpr std::int64_t kMissing = -1;       // no file on disk
constexpr std::int32_t kTime = 750000000;   // an update time T
constexpr std::int64_t kOlder = 700000000;  // modified well before T

struct Candidate {
    std::int64_t size;            // bytes, or kMissing
    std::uint8_t status = Okay;   // as the earlier stages left it
    std::int32_t since = 0;       // the request's update time
    std::int64_t mtime = kOlder;  // the file's modification time
};

struct LimitCase {
    const char* name;
    std::uint8_t fileLimit;
    std::uint16_t kbyteLimit;
    std::uint16_t timeLimit;
    std::int32_t baudRate;
    std::vector<Candidate> candidates;  // in list order
    std::vector<int> expected;          // statuses afterwards
};

// Names the case instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

Candidate Refused(std::uint8_t status, std::int64_t size = KB) {
    return {size, status};
}
Candidate Dated(std::int32_t since, std::int64_t mtime) {
    return {KB, Okay, since, mtime};
}

const LimitCase kCases[] = {
    // 1023 bytes are no kilobyte: they count as a file, never as kilobytes or minutes.
    {"PartKilobyteAgainstKilobytes",
     0,
     1,
     0,
     0,
     {{1 * KB}, {1023}, {1023}, {1 * KB}},
     {Okay, Okay, Okay, ByteLimit}},
    {"PartKilobyteAgainstFiles", 2, 0, 0, 0, {{1023}, {1023}, {1023}}, {Okay, Okay, FileLimit}},
    {"PartKilobyteAgainstMinutes",
     0,
     0,
     1,
     171,  // 1 kilobyte a minute
     {{1 * KB}, {1023}, {1 * KB}},
     {Okay, Okay, TimeLimit}},

    // A refusal gives back what it added, so a later, smaller file fits.
    {"KilobytesGivenBack",
     0,
     100,
     0,
     0,
     {{80 * KB}, {50 * KB}, {10 * KB}},
     {Okay, ByteLimit, Okay}},
    {"TotalEqualToLimitAdmitted",
     0,
     100,
     0,
     0,
     {{60 * KB}, {40 * KB}, {1 * KB}},
     {Okay, Okay, ByteLimit}},

    // 2400 bits per second are 14 kilobytes a minute: 153 / 14 = 10, 154 / 14 = 11.
    {"MinutesAtLimitAdmitted", 0, 0, 10, 2400, {{153 * KB}}, {Okay}},
    {"MinutesOverLimitRefused", 0, 0, 10, 2400, {{154 * KB}, {153 * KB}}, {TimeLimit, Okay}},
    {"MinutesCountTheRunningTotal",
     0,
     0,
     10,
     2400,
     {{100 * KB}, {53 * KB}, {1 * KB}},
     {Okay, Okay, TimeLimit}},

    {"FileLimitFirstComeFirstAdmitted",
     2,
     0,
     0,
     0,
     {{1 * KB}, {1 * KB}, {1 * KB}, {1 * KB}},
     {Okay, Okay, FileLimit, FileLimit}},
    {"FileFreedByKilobyteRefusal",
     2,
     100,
     0,
     0,
     {{10 * KB}, {200 * KB}, {10 * KB}, {10 * KB}},
     {Okay, ByteLimit, Okay, FileLimit}},

    // The first test that refuses decides: files, then kilobytes, then minutes.
    {"FileTestBeforeKilobytes", 1, 10, 0, 0, {{5 * KB}, {20 * KB}}, {Okay, FileLimit}},
    {"KilobyteTestBeforeMinutes", 0, 100, 1, 2400, {{150 * KB}}, {ByteLimit}},

    // Update times: +T admits files modified at or before T, -T only after T.
    {"UpdateAtOrBefore",
     0,
     0,
     0,
     0,
     {Dated(kTime, kTime - 1), Dated(kTime, kTime), Dated(kTime, kTime + 1)},
     {Okay, Okay, NoUpdate}},
    {"UpdateAfter",
     0,
     0,
     0,
     0,
     {Dated(-kTime, kTime - 1), Dated(-kTime, kTime), Dated(-kTime, kTime + 1)},
     {NoUpdate, NoUpdate, Okay}},
    // The magnitude of the most negative time lies beyond every modification time.
    {"UpdateAfterMostNegativeTime",
     0,
     0,
     0,
     0,
     {Dated(INT32_MIN, 0), Dated(INT32_MIN, INT32_MAX)},
     {NoUpdate, NoUpdate}},
    {"UpdateAtOrBeforeLargestTime", 0, 0, 0, 0, {Dated(INT32_MAX, INT32_MAX)}, {Okay}},

    // Only candidates still to be sent are examined and counted.
    {"EarlierRefusalsNotExamined",
     1,
     0,
     0,
     0,
     {Refused(NoPrivilege, kMissing), Refused(BadPassword), {1 * KB}},
     {NoPrivilege, BadPassword, Okay}},
    {"MissingAndNoUpdateNotCounted",
     1,
     10,
     0,
     0,
     {{kMissing}, {50 * KB, Okay, kTime, kTime + 1}, {5 * KB}},
     {Missing, NoUpdate, Okay}},
    {"NoLimits",
     0,
     0,
     0,
     0,
     {{3000 * KB}, {0}, {kMissing}, {200 * KB}},
     {Okay, Okay, Missing, Okay}},

    // Files beyond 2 GiB (sparse) count by their true size: 5 GiB at 115200
    // bits per second (675 kilobytes a minute) take 7767 minutes, not the
    // 3106 of 2 GiB.
    {"TimeOfAFileBeyond2GiB",
     0,
     0,
     5000,
     115200,
     {{5 * KB * KB * KB}, {1 * KB}},
     {TimeLimit, Okay}},
    {"KilobytesOfAFileBeyond2GiB",
     0,
     65535,
     0,
     0,
     {{3 * KB * KB * KB}, {63 * KB * KB}},
     {ByteLimit, Okay}},
    {"FileBeyond2GiBWithinTheLimits", 0, 0, 8000, 115200, {{5 * KB * KB * KB}}, {Okay}},

    // Without a usable speed the minutes cannot be reckoned: no time test.
    {"NoSpeedNoTimeTest", 0, 0, 1, 0, {{500 * KB}}, {Okay}},
    {"SpeedBelowOneKilobyteAMinute", 0, 0, 1, 170, {{500 * KB}}, {Okay}},
    {"NegativeSpeed", 0, 0, 1, -9600, {{500 * KB}}, {Okay}},
    {"MostNegativeSpeed", 0, 0, 1, INT32_MIN, {{500 * KB}}, {Okay}},
    // Speeds whose product with 6 leaves 32 bits keep their true rate.
    {"LargestSpeed", 0, 0, 1, INT32_MAX, {{500 * KB}}, {Okay}},
    {"SpeedBeyond32BitProduct", 0, 0, 1, 715830000, {{500 * KB}}, {Okay}},
};

class CheckLimitsTable : public ::testing::TestWithParam<LimitCase> {
  protected:
    void SetUp() override { setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1); }
    void TearDown() override { unsetenv("KAVRO_DRIVE_C"); }

    testing::TempDir dir_;
};

TEST_P(CheckLimitsTable, Statuses) {
    const LimitCase& c = GetParam();
    testing::TestConfig cfg;
    cfg->fileLimit = c.fileLimit;
    cfg->kbyteLimit = c.kbyteLimit;
    cfg->timeLimit = c.timeLimit;
    cfg->baudRate = c.baudRate;
    for (std::size_t i = 0; i < c.candidates.size(); ++i) {
        const Candidate& f = c.candidates[i];
        const std::string name = "F" + std::to_string(i) + ".BIN";
        if (f.size != kMissing) {
            dir_.Write("FILES/" + name, "");
            std::filesystem::resize_file(dir_.Path("FILES/" + name),
                                         static_cast<std::uintmax_t>(f.size));
            dir_.SetMtime("FILES/" + name, f.mtime);
        }
        ReqInfo* req = cfg.AddRequest(name, std::nullopt, f.since);
        cfg.AddCandidate("C:\\FILES\\" + name, req, 7, static_cast<std::uint16_t>(i))->status =
            static_cast<RspStatus>(f.status);
    }

    EXPECT_EQ(CheckLimits(cfg.get()), 1);

    std::vector<int> statuses;
    for (const RspInfo* rsp : cfg.Candidates()) statuses.push_back(rsp->status);
    EXPECT_EQ(statuses, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckLimitsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro

namespace kavro {
namespace {

// Each file is admitted once per call: the candidates after the first for
// the same file stay Okay, marked again, and take nothing from the limits.
class CheckLimitsAgain : public ::testing::Test {
  protected:
    CheckLimitsAgain()
        : driveC_("KAVRO_DRIVE_C", dir_.root()), driveD_("KAVRO_DRIVE_D", dir_.Path("FILES")) {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            dir_.Write(std::string("FILES/") + name, std::string(2048, 'x'));
            dir_.SetMtime(std::string("FILES/") + name, kOlder);
        }
    }

    struct Outcome {
        int status;
        bool again;
        bool operator==(const Outcome&) const = default;
    };

    std::vector<Outcome> Check(const std::vector<std::string>& paths,
                               const std::vector<std::uint8_t>& statuses = {},
                               std::int32_t since = 0) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            ReqInfo* req = cfg_.AddRequest("X", std::nullopt, i + 1 == paths.size() ? since : 0);
            RspInfo* rsp = cfg_.AddCandidate(paths[i], req, 7, static_cast<std::uint16_t>(i));
            if (i < statuses.size()) rsp->status = static_cast<RspStatus>(statuses[i]);
        }
        EXPECT_EQ(CheckLimits(cfg_.get()), 1);
        std::vector<Outcome> out;
        for (const RspInfo* rsp : cfg_.Candidates()) out.push_back({rsp->status, rsp->again});
        return out;
    }

    testing::TempDir dir_;
    testing::ScopedEnv driveC_;
    testing::ScopedEnv driveD_;
    testing::TestConfig cfg_;
};

TEST_F(CheckLimitsAgain, CopiesCostNothingAgainstTheLimits) {
    cfg_->fileLimit = 2;
    EXPECT_EQ(Check({"C:\\FILES\\A.TXT", "C:\\FILES\\A.TXT", "C:\\FILES\\B.TXT"}),
              (std::vector<Outcome>{{Okay, false}, {Okay, true}, {Okay, false}}));
}

TEST_F(CheckLimitsAgain, OneFileUnderEverySpelling) {
    cfg_->kbyteLimit = 4;  // two files of 2 KiB
    EXPECT_EQ(Check({"C:\\FILES\\A.TXT", "c:/files/a.txt", "D:\\A.TXT", "C:\\FILES\\.\\A.TXT",
                     "C:\\FILES\\B.TXT", "C:\\FILES\\C.TXT"}),
              (std::vector<Outcome>{{Okay, false},
                                    {Okay, true},
                                    {Okay, true},
                                    {Okay, true},
                                    {Okay, false},
                                    {ByteLimit, false}}));
}

TEST_F(CheckLimitsAgain, ARefusalAdmitsNothing) {
    cfg_->fileLimit = 1;
    // Refused by its password, then by the limit: a later candidate is the
    // first admission of its file.
    EXPECT_EQ(Check({"C:\\FILES\\A.TXT", "C:\\FILES\\B.TXT", "C:\\FILES\\A.TXT"}, {BadPassword}),
              (std::vector<Outcome>{{BadPassword, false}, {Okay, false}, {FileLimit, false}}));
}

TEST_F(CheckLimitsAgain, TheUpdateConditionIsStillTested) {
    EXPECT_EQ(Check({"C:\\FILES\\A.TXT", "C:\\FILES\\A.TXT"}, {}, -kTime),
              (std::vector<Outcome>{{Okay, false}, {NoUpdate, false}}));
}

TEST_F(CheckLimitsAgain, ALinkUnderAnotherNameIsAnotherFile) {
    std::filesystem::create_hard_link(dir_.Path("FILES/A.TXT"), dir_.Path("FILES/HARD.TXT"));
    std::filesystem::create_symlink(dir_.Path("FILES/A.TXT"), dir_.Path("FILES/SOFT.TXT"));
    EXPECT_EQ(Check({"C:\\FILES\\A.TXT", "C:\\FILES\\HARD.TXT", "C:\\FILES\\SOFT.TXT"}),
              (std::vector<Outcome>{{Okay, false}, {Okay, false}, {Okay, false}}));
}

}  // namespace
}  // namespace kavro
