// Tests of reading the BBS's master file index into candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "fault_injection.h"
#include "formats/master_index.h"
#include "harness.h"
#include "log_lines.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using formats::IndexEntry;
using formats::IndexFileBytes;

// (path, area, file number) of a candidate.
using Found = std::tuple<std::string, int, int>;

class LoadIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("KAVRO_DRIVE_C", dir_.root().c_str(), 1);
        cfg_->indexPath = "C:\\MAX\\MAXFILES.IDX";
    }
    void TearDown() override { unsetenv("KAVRO_DRIVE_C"); }

    void WriteIndex(const std::string& bytes) { dir_.Write("MAX/MAXFILES.IDX", bytes); }

    std::vector<Found> Candidates() const {
        std::vector<Found> out;
        for (const RspInfo* rsp : cfg_.Candidates()) {
            out.emplace_back(rsp->path, rsp->areaNum, rsp->fileNum);
        }
        return out;
    }

    testing::TempDir dir_;
    testing::TestConfig cfg_;
};

TEST_F(LoadIndexTest, EveryWholeRecordIsOfferedAndAPartialOneIgnored) {
    // Two records and 8 bytes of a third that would name a file.
    std::string bytes = IndexFileBytes({{"ALPHA.ZIP", 3, 7}, {"TWELVECHARS1", 0x1234, 0xFEDC}});
    bytes += IndexFileBytes({{"PART.ZIP", 1, 1}}).substr(0, 8);
    ASSERT_EQ(bytes.size(), 40u);
    WriteIndex(bytes);
    cfg_.AddRequest("*");

    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    // The list descends by area; the 12-character name has no terminator.
    EXPECT_EQ(Candidates(),
              (std::vector<Found>{{"TWELVECHARS1", 0x1234, 0xFEDC}, {"ALPHA.ZIP", 3, 7}}));
}

// An index of more records than one piece of the reading holds: the records
// on either side of a piece's end, the last whole one and a pattern across
// the end are all found, and the partial record at the end is still no file.
TEST_F(LoadIndexTest, RecordsOnEitherSideOfAPiecesEndAreOffered) {
    constexpr int kRecords = 140000;  // 2 MiB of records is 131072
    std::vector<IndexEntry> entries;
    entries.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        entries.push_back({"F" + std::to_string(i) + ".Z", static_cast<std::uint16_t>(i % 3),
                           static_cast<std::uint16_t>(i % 65536)});
    }
    std::string bytes = IndexFileBytes(entries);
    bytes += IndexFileBytes({{"F131071.Y", 9, 9}}).substr(0, 15);
    WriteIndex(bytes);
    for (const char* name : {"F131071.Z", "F131072.Z", "F139999.Z", "F0.Z"}) cfg_.AddRequest(name);
    ReqInfo* across = cfg_.AddRequest("F13107?.*");

    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    EXPECT_EQ(across->matches, 10);
    std::vector<Found> found = Candidates();
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<Found> expected{{"F0.Z", 0, 0}};
    for (int i = 131070; i < 131080; ++i)
        expected.emplace_back("F" + std::to_string(i) + ".Z", i % 3, i % 65536);
    expected.emplace_back("F139999.Z", 139999 % 3, 139999 % 65536);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

// Where the host will not map a part of the index (no room left in the
// address space), the rest is read through the stream from that part on:
// every record is offered once, whichever part the mapping stops at, also
// where more records pass than one scan copies at a time.
TEST_F(LoadIndexTest, PartsTheHostWillNotMapAreRead) {
    constexpr int kRecords = 300000;  // three parts of 2 MiB, the last not full
    std::vector<IndexEntry> entries;
    entries.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        entries.push_back({"F" + std::to_string(i) + ".Z", static_cast<std::uint16_t>(i % 7),
                           static_cast<std::uint16_t>(i % 65536)});
    }
    WriteIndex(IndexFileBytes(entries));
    // Names on either side of each part's end, and a pattern across the first.
    const std::vector<std::string> names = {"F0.Z",      "F131071.Z", "F131072.Z",
                                            "F262143.Z", "F262144.Z", "F299999.Z"};
    std::vector<Found> expected;
    for (const std::string& name : names) {
        const int i = std::stoi(name.substr(1));
        expected.emplace_back(name, i % 7, i % 65536);
    }
    for (int i = 131070; i < 131080; ++i)
        expected.emplace_back("F" + std::to_string(i) + ".Z", i % 7, i % 65536);
    // More names than one scan of the index holds before they are offered.
    for (int i = 20000; i < 30000; ++i)
        expected.emplace_back("F" + std::to_string(i) + ".Z", i % 7, i % 65536);
    std::sort(expected.begin(), expected.end());

    constexpr std::uint64_t kPart = std::uint64_t{2} << 20;
    for (const std::uint64_t failFrom : {UINT64_MAX, 2 * kPart, kPart, std::uint64_t{0}}) {
        SCOPED_TRACE(failFrom);
        kavro::testing::TestConfig cfg;
        cfg->indexPath = "C:\\MAX\\MAXFILES.IDX";
        for (const std::string& name : names) cfg.AddRequest(name);
        cfg.AddRequest("F13107?.*");
        cfg.AddRequest("F2????.Z");
        FailMappingsFrom(failFrom);
        const int loaded = LoadIndex(cfg.get());
        FailMappingsFrom(UINT64_MAX);
        ASSERT_EQ(loaded, 1);
        std::vector<Found> found;
        for (const RspInfo* rsp : cfg.Candidates())
            found.emplace_back(rsp->path, rsp->areaNum, rsp->fileNum);
        // Each once for each request that matches it, none offered twice.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }
}

// Only whole parts of the index are mapped; what is left short of one (its
// end, or all of a small index) is read, and every record is still offered.
TEST_F(LoadIndexTest, OnlyWholePartsAreMapped) {
    constexpr std::size_t kPart = std::size_t{2} << 20;
    for (const int records : {1000, 131072, 300000}) {
        SCOPED_TRACE(records);
        std::vector<IndexEntry> entries;
        entries.reserve(static_cast<std::size_t>(records));
        for (int i = 0; i < records; ++i) {
            entries.push_back({"F" + std::to_string(i) + ".Z", 1, static_cast<std::uint16_t>(i)});
        }
        WriteIndex(IndexFileBytes(entries));
        kavro::testing::TestConfig cfg;
        cfg->indexPath = "C:\\MAX\\MAXFILES.IDX";
        const std::string last = "F" + std::to_string(records - 1) + ".Z";
        cfg.AddRequest("F0.Z");
        cfg.AddRequest(last);
        const std::size_t mappedBefore = MappedPartSizes().size();

        ASSERT_EQ(LoadIndex(cfg.get()), 1);
        const std::vector<std::size_t> mapped = MappedPartSizes();
        EXPECT_EQ(std::vector<std::size_t>(
                      mapped.begin() + static_cast<std::ptrdiff_t>(mappedBefore), mapped.end()),
                  std::vector<std::size_t>(static_cast<std::size_t>(records) * 16 / kPart, kPart));
        std::vector<std::string> found;
        for (const RspInfo* rsp : cfg.Candidates()) found.emplace_back(rsp->path);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, (std::vector<std::string>{"F0.Z", last}));
    }
}

TEST_F(LoadIndexTest, NamesAreMatchedAsStored) {
    WriteIndex(IndexFileBytes({{"lower.zip", 2, 0}, {"UPPER.ZIP", 1, 0}, {"OTHER.ARJ", 1, 1}}));
    ReqInfo* lower = cfg_.AddRequest("LOWER.ZIP");
    ReqInfo* zips = cfg_.AddRequest("*.ZIP");
    ReqInfo* any = cfg_.AddRequest("*");

    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    // The lower-case name is met only by "*"; its candidate path is upper-cased.
    EXPECT_EQ(lower->status, NoFiles);
    EXPECT_EQ(zips->matches, 1);
    EXPECT_EQ(any->matches, 3);
    EXPECT_EQ(
        Candidates(),
        (std::vector<Found>{
            {"LOWER.ZIP", 2, 0}, {"UPPER.ZIP", 1, 0}, {"UPPER.ZIP", 1, 0}, {"OTHER.ARJ", 1, 1}}));
}

TEST_F(LoadIndexTest, MatchLimitKeepsTheFirstRecordInIndexOrder) {
    WriteIndex(IndexFileBytes({{"A1.ZIP", 0, 0}, {"A2.ZIP", 5, 0}, {"A3.ZIP", 9, 0}}));
    cfg_->matchLimit = 1;
    ReqInfo* req = cfg_.AddRequest("A?.ZIP");

    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    EXPECT_EQ(req->status, MatchLimit);
    EXPECT_EQ(Candidates(), (std::vector<Found>{{"A1.ZIP", 0, 0}}));
}

TEST_F(LoadIndexTest, EmptyIndexGivesNoCandidate) {
    WriteIndex("");
    ReqInfo* req = cfg_.AddRequest("*");
    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    EXPECT_TRUE(Candidates().empty());
    EXPECT_EQ(req->status, NoFiles);
}

TEST_F(LoadIndexTest, MissingIndexEndsTheRun) {
    testing::LogCapture log;
    EXPECT_EQ(LoadIndex(cfg_.get()), 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to open index file:",
                                                      "       C:\\MAX\\MAXFILES.IDX."}));
}

TEST_F(LoadIndexTest, AbsentIndexPathIsReportedAsNull) {
    cfg_->indexPath.reset();
    testing::LogCapture log;
    EXPECT_EQ(LoadIndex(cfg_.get()), 0);
    EXPECT_EQ(log.Finish(),
              (std::vector<std::string>{"Error: Unable to open index file:", "       (null)."}));
}

// A read error is not the index's end: the names behind it could have
// matched, so the index counts as not opened.
TEST_F(LoadIndexTest, AReadErrorIsAnOpenFailure) {
    std::vector<IndexEntry> entries;
    for (int i = 0; i < 10000; ++i) entries.push_back({"F" + std::to_string(i) + ".ZIP", 0, 0});
    WriteIndex(IndexFileBytes(entries));
    cfg_.AddRequest("F9999.ZIP");
    testing::LogCapture log;
    InjectFault({"MAXFILES.IDX", 16 * 5000});
    const int result = LoadIndex(cfg_.get());
    ClearFault();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Finish(), (std::vector<std::string>{"Error: Unable to open index file:",
                                                      "       C:\\MAX\\MAXFILES.IDX."}));
}

// A name that leaves its area's folder is no file of the area: skipped as a
// record of the aliases' area is, and reported once.
TEST_F(LoadIndexTest, NamesThatLeaveTheirAreaAreSkipped) {
    WriteIndex(IndexFileBytes({{"..\\SYSOP.BAR", 0, 0},
                               {"../SYSOP.BAR", 0, 1},
                               {"D:SYSOP.BAR", 0, 2},
                               {"..", 0, 3},
                               {"\\SYSOP.BAR", 0, 4},
                               {"SYSOP.BAR", 0, 5},
                               {"...BAR", 0, 6},
                               {"..X", 0, 7}}));
    cfg_.AddRequest("*");
    testing::LogCapture log;
    EXPECT_EQ(LoadIndex(cfg_.get()), 1);
    EXPECT_EQ(Candidates(),
              (std::vector<Found>{{"SYSOP.BAR", 0, 5}, {"...BAR", 0, 6}, {"..X", 0, 7}}));
    EXPECT_EQ(log.Finish(),
              (std::vector<std::string>{"Warning: Skipped damaged record in index file:",
                                        "         C:\\MAX\\MAXFILES.IDX."}));
}

}  // namespace
}  // namespace kavro
