// The wildcard limit: which requests of a list it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "add_candidates.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using kavro::testing::TestConfig;

struct Case {
    const char* what;
    std::uint16_t limit;
    std::vector<std::string> requests;
    std::vector<int> refused;  // positions, from 0
};

// Copies of a served pattern stay served; a new pattern beyond the limit is
// refused wherever it stands, and so are its later copies; plain names never
// count; 0 lifts the limit.
TEST(LimitWildcards, RefusesNewPatternsBeyondTheLimit) {
    const Case cases[] = {
        {"under the limit", 3, {"*.ZIP", "A?", "B.ZIP"}, {}},
        {"copies are free", 1, {"*.ZIP", "*.ZIP", "FILE.ZIP", "*.ZIP"}, {}},
        {"beyond", 2, {"*.ZIP", "A?", "B*", "*.ZIP", "C*", "B*", "PLAIN"}, {2, 4, 5}},
        {"no limit", 0, {"*.ZIP", "A?", "B*", "C*"}, {}},
        {"empty list", 1, {}, {}},
        {"limit one", 1, {"A*", "B*", "A*"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestConfig cfg;
        std::vector<ReqInfo*> reqs;
        for (const std::string& r : c.requests) reqs.push_back(cfg.AddRequest(r));
        cfg->wildcardLimit = c.limit;
        ASSERT_EQ(LimitWildcards(cfg.get()), 1);
        std::vector<int> refused;
        for (std::size_t i = 0; i < reqs.size(); ++i) {
            if (reqs[i]->status == WildcardLimit) {
                refused.push_back(static_cast<int>(i));
            } else {
                EXPECT_EQ(reqs[i]->status, NoFiles);
            }
        }
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(LimitWildcards, TheDefaultServesSixtyFourPatterns) {
    TestConfig cfg;
    EXPECT_EQ(cfg->wildcardLimit, kDefaultWildcardLimit);
    EXPECT_GE(kDefaultWildcardLimit, 64);
    std::vector<ReqInfo*> reqs;
    for (int i = 0; i < 70; ++i) reqs.push_back(cfg.AddRequest("*" + std::to_string(i) + "*"));
    ASSERT_EQ(LimitWildcards(cfg.get()), 1);
    for (int i = 0; i < 70; ++i) {
        EXPECT_EQ(reqs[static_cast<std::size_t>(i)]->status, i < 64 ? NoFiles : WildcardLimit) << i;
    }
}

// A refused request matches no name, by the list's compare function too.
TEST(LimitWildcards, RefusedRequestsMatchNothing) {
    TestConfig cfg;
    cfg->wildcardLimit = 1;
    cfg.AddRequest("A*");
    cfg.AddRequest("*.ZIP");
    ASSERT_EQ(LimitWildcards(cfg.get()), 1);
    FLsetCompare(cfg->reqList, CmpReqInfoToStr);
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    ASSERT_EQ(AddCandidates(cfg.get(), "A.ZIP", "C:\\A.ZIP", 1, 1), 1);
    EXPECT_EQ(cfg->rspList->count, 1);
}

}  // namespace
}  // namespace kavro
