// Candidate records, the compare functions of the two lists, and the offer
// of one file name to every request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "add_candidates.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using kavro::testing::TestConfig;

// Builds candidate records by hand, checks the two lists' compare functions alone, then offers
// file names through AddCandidates to a fresh configuration. The path under test runs from a name
// through the request patterns to one new record per matching request, placed in the candidate
// list by area. The later tests read both results of that path: the order of the list, and the
// status and match count left on each request.
TEST(RspInfo, CreateStoresAnUpperCasedCopyAndStartsOkay) {
    ReqInfo req{};
    RspInfo* rsp = nullptr;
    ASSERT_EQ(CreateRspInfo(&rsp, "c:\\files\\Nodelist.zip", &req, 7, 12), 1);
    ASSERT_NE(rsp, nullptr);
    EXPECT_EQ(rsp->path, "C:\\FILES\\NODELIST.ZIP");
    EXPECT_FALSE(rsp->desc.has_value());
    // The record points at the request instead of copying it, so the request must outlive any use
    // of this field.
    EXPECT_EQ(rsp->req, &req);
    EXPECT_EQ(rsp->areaNum, 7);
    EXPECT_EQ(rsp->fileNum, 12);
    EXPECT_EQ(rsp->status, Okay);
    DestroyRspInfo(rsp);
    DestroyRspInfo(nullptr);
}

TEST(RspList, DestroyReleasesEveryRecordAndAcceptsNull) {
    RspList* list = nullptr;
    ASSERT_EQ(CreateRspList(&list), 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dataSize, sizeof(RspInfo*));
    for (const char* path : {"A", "B"}) {
        RspInfo* rsp = nullptr;
        ASSERT_EQ(CreateRspInfo(&rsp, path, nullptr, 1, 1), 1);
        // The list's items are record pointers, so the insert takes the address of the pointer,
        // not the record itself.
        ASSERT_NE(FLinsD(list, &rsp), nullptr);
    }
    DestroyRspList(list);  // leaks would show under a sanitizer build
    DestroyRspList(nullptr);
}

// Compare functions receive pointers to list items, each a record pointer.
int CompareAreas(std::uint16_t a, std::uint16_t b) {
    RspInfo left{};
    RspInfo right{};
    left.areaNum = a;
    right.areaNum = b;
    const RspInfo* pa = &left;
    const RspInfo* pb = &right;
    return CmpRspInfoToRspInfo(&pa, &pb);
}

// A result of 1 puts the left record behind the right one: area 3 against 7 gives 1, so 7 leads.
// Read as signed 16-bit numbers, 65535 would be -1 and sort last instead of first.
TEST(CmpRspInfoToRspInfo, HigherAreasComeFirst) {
    EXPECT_EQ(CompareAreas(3, 7), 1);
    EXPECT_EQ(CompareAreas(7, 3), -1);
    EXPECT_EQ(CompareAreas(5, 5), 0);
    EXPECT_EQ(CompareAreas(65535, 0), -1);  // unsigned: aliases lead
    EXPECT_EQ(CompareAreas(0, 65535), 1);
}

// The result is a yes or no for searching, 0 for a match and -1 otherwise, and gives no order to
// sort by.
TEST(CmpReqInfoToStr, MatchesTheRequestPatternAgainstTheName) {
    ReqInfo req{};
    req.name = "*.ZIP";
    const ReqInfo* item = &req;
    EXPECT_EQ(CmpReqInfoToStr(&item, "NODELIST.ZIP"), 0);
    EXPECT_EQ(CmpReqInfoToStr(&item, "NODELIST.ARC"), -1);
    EXPECT_EQ(CmpReqInfoToStr(&item, "nodelist.zip"), -1);  // case counts
}

TEST(CmpRspInfoToPath, FindsTheTextAnywhereInThePath) {
    RspInfo rsp{};
    rsp.path = "C:\\SECRET\\AB.ZIP";
    const RspInfo* item = &rsp;
    EXPECT_EQ(CmpRspInfoToPath(&item, "AB.ZIP"), 0);
    EXPECT_EQ(CmpRspInfoToPath(&item, "B.ZIP"), 0);    // the tail of a longer name
    EXPECT_EQ(CmpRspInfoToPath(&item, "SECRET"), 0);   // a directory part
    EXPECT_EQ(CmpRspInfoToPath(&item, "ab.zip"), -1);  // case counts
    EXPECT_EQ(CmpRspInfoToPath(&item, "ABC.ZIP"), -1);
}

// A Config with the compare functions installed as the loaders install them.
class AddCandidatesTest : public ::testing::Test {
  protected:
    // The two functions can't be swapped: one compares a request with a plain file name, the other
    // a candidate with another candidate.
    void SetUp() override {
        FLsetCompare(cfg->reqList, CmpReqInfoToStr);
        FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    }

    struct Seen {
        std::string path;
        std::uint16_t area;
        const ReqInfo* req;
        // Requests compare by address, so candidates of two requests with the same pattern still
        // count as different.
        bool operator==(const Seen&) const = default;
    };

    std::vector<Seen> List() const {
        std::vector<Seen> out;
        for (const RspInfo* rsp : cfg.Candidates())
            out.push_back({rsp->path, rsp->areaNum, rsp->req});
        return out;
    }

    TestConfig cfg;
};

TEST_F(AddCandidatesTest, KeepsAreasDescendingAndEqualAreasInArrivalOrder) {
    ReqInfo* req = cfg.AddRequest("*");
    ASSERT_EQ(AddCandidates(cfg.get(), "A", "2A", 2, 0), 1);
    ASSERT_EQ(AddCandidates(cfg.get(), "B", "ALIAS", kAliasArea, kAliasArea), 1);
    ASSERT_EQ(AddCandidates(cfg.get(), "C", "5", 5, 0), 1);
    ASSERT_EQ(AddCandidates(cfg.get(), "D", "2B", 2, 1), 1);
    // The list grows as 2A; ALIAS, 2A; ALIAS, 5, 2A. Then 2B ties with 2A on area 2 and goes
    // behind it.
    EXPECT_EQ(List(),
              (std::vector<Seen>{
                  {"ALIAS", kAliasArea, req}, {"5", 5, req}, {"2A", 2, req}, {"2B", 2, req}}));
    EXPECT_EQ(req->matches, 4);
    EXPECT_EQ(req->status, Matched);
}

TEST_F(AddCandidatesTest, EveryMatchingRequestGetsItsOwnCandidateInRequestOrder) {
    ReqInfo* zip = cfg.AddRequest("*.ZIP");
    ReqInfo* other = cfg.AddRequest("*.TXT");
    ReqInfo* exact = cfg.AddRequest("FILES.ZIP");
    ASSERT_EQ(AddCandidates(cfg.get(), "FILES.ZIP", "c:\\files.zip", 3, 9), 1);
    // Both records have area 3, so only the order of the requests decides which comes first.
    EXPECT_EQ(List(), (std::vector<Seen>{{"C:\\FILES.ZIP", 3, zip}, {"C:\\FILES.ZIP", 3, exact}}));
    EXPECT_EQ(other->status, NoFiles);
    EXPECT_EQ(other->matches, 0);
    EXPECT_EQ(zip->status, Matched);
    EXPECT_EQ(exact->status, Matched);
}

TEST_F(AddCandidatesTest, ANameMatchingNoRequestChangesNothing) {
    ReqInfo* req = cfg.AddRequest("*.ZIP");
    // The result is 1 although nothing matched, so callers can't read it as a sign that a
    // candidate was added.
    ASSERT_EQ(AddCandidates(cfg.get(), "README.TXT", "C:\\README.TXT", 1, 0), 1);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(req->status, NoFiles);
    EXPECT_EQ(req->matches, 0);
}

TEST_F(AddCandidatesTest, MatchLimitOneKeepsTheFirstCandidateAndMarksTheRequest) {
    cfg->matchLimit = 1;
    ReqInfo* req = cfg.AddRequest("*.ZIP");
    ASSERT_EQ(AddCandidates(cfg.get(), "A.ZIP", "A.ZIP", 1, 0), 1);
    // Reaching the limit leaves the status at Matched; only a further match, refused below, turns
    // it into MatchLimit, and the count stays at 1.
    EXPECT_EQ(req->status, Matched);
    ASSERT_EQ(AddCandidates(cfg.get(), "B.ZIP", "B.ZIP", 1, 1), 1);
    ASSERT_EQ(AddCandidates(cfg.get(), "C.ZIP", "C.ZIP", 0, 0), 1);
    EXPECT_EQ(List(), (std::vector<Seen>{{"A.ZIP", 1, req}}));
    EXPECT_EQ(req->status, MatchLimit);
    EXPECT_EQ(req->matches, 1);
}

TEST_F(AddCandidatesTest, MatchLimitZeroMeansNoLimit) {
    ReqInfo* req = cfg.AddRequest("*");
    for (int i = 0; i < 5; ++i) {
        const std::string name = "F" + std::to_string(i);
        ASSERT_EQ(AddCandidates(cfg.get(), name.c_str(), name.c_str(), 1, 0), 1);
    }
    EXPECT_EQ(List().size(), 5u);
    EXPECT_EQ(req->matches, 5);
    EXPECT_EQ(req->status, Matched);
}

TEST_F(AddCandidatesTest, AFullCandidateListRefusesTheRestAndSaysSo) {
    ReqInfo* first = cfg.AddRequest("*");
    ReqInfo* second = cfg.AddRequest("*");
    ASSERT_EQ(FLsetMaxNodes(cfg->rspList, 1), 1);
    EXPECT_EQ(AddCandidates(cfg.get(), "A", "A", 1, 0), 1);
    EXPECT_EQ(AddCandidates(cfg.get(), "B", "B", 1, 0), 1);
    // The first request got its candidate before the list ran full; every
    // later match is refused and says so.
    EXPECT_EQ(List(), (std::vector<Seen>{{"A", 1, first}}));
    EXPECT_EQ(first->status, TooManyMatches);
    EXPECT_EQ(first->matches, 1);
    EXPECT_EQ(second->status, TooManyMatches);
    EXPECT_EQ(second->matches, 0);
}

// Each request without a file keeps a place for its first: a further file
// of another request takes only the places beyond those.
TEST_F(AddCandidatesTest, TheFirstFileOfEveryRequestHasAPlaceKept) {
    ReqInfo* all = cfg.AddRequest("*");
    ReqInfo* z = cfg.AddRequest("Z");
    ASSERT_EQ(FLsetMaxNodes(cfg->rspList, 3), 1);
    for (const char* name : {"A", "B", "C", "Z"}) {
        EXPECT_EQ(AddCandidates(cfg.get(), name, name, 1, 0), 1);
    }
    EXPECT_EQ(List(), (std::vector<Seen>{{"A", 1, all}, {"B", 1, all}, {"Z", 1, z}}));
    EXPECT_EQ(all->status, TooManyMatches);
    EXPECT_EQ(z->status, Matched);
}

}  // namespace
}  // namespace kavro
