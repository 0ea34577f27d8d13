// Tests of where the candidates live: records in slots of shared blocks,
// released in any order, lists of candidates made alone and made by a
// source, and every step of the offering with memory running out at each
// allocation in turn.
#include "request/candidate_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "memory_faults.h"
#include "request/candidate_batch.h"
#include "request/compiled_requests.h"
#include "request/request.h"
#include "test_config.h"

namespace kavro {
namespace {

using testing::AllocationFailures;
using testing::TestConfig;

std::string LongPath(std::size_t i) {
    return "c:\\files\\area\\f" + std::to_string(i) + ".zip";  // beyond a string's own room
}

// Records of one source spread over several blocks stay whole whatever is
// released around them, and every block goes once its last record and the
// source are gone (a sanitizer build sees a block freed early or never).
TEST(CandidateSlotsTest, RecordsOutliveTheirNeighboursAndTheirSource) {
    std::vector<RspInfo*> records;
    {
        SlotSource source(4);
        for (std::size_t i = 0; i < 10; ++i) {
            records.push_back(source.Place(LongPath(i), nullptr, static_cast<std::uint16_t>(i),
                                           static_cast<std::uint16_t>(100 + i)));
            ASSERT_NE(records.back(), nullptr);
        }
        for (std::size_t i = 0; i < records.size(); i += 2) ReleaseRspInfo(records[i]);
    }
    for (std::size_t i = 1; i < records.size(); i += 2) {
        EXPECT_EQ(records[i]->path, "C:\\FILES\\AREA\\F" + std::to_string(i) + ".ZIP");
        EXPECT_EQ(records[i]->areaNum, i);
        EXPECT_EQ(records[i]->fileNum, 100 + i);
        EXPECT_EQ(records[i]->status, Okay);
        EXPECT_FALSE(records[i]->desc.has_value());
    }
    for (std::size_t i = records.size() - 1; i < records.size(); i -= 2) {
        ReleaseRspInfo(records[i]);
    }
}

// A record's path is upper-cased eight bytes at a step where it can: every
// byte value at every place of paths of every length up to three steps, and
// only the letters a to z change.
TEST(CandidateSlotsTest, PathsAreUpperCasedByteForByte) {
    SlotSource source(64);
    for (std::size_t length = 1; length <= 24; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string path(length, 'q');
                path[at] = static_cast<char>(value);
                RspInfo* rsp = source.Place(path, nullptr, 0, 0);
                ASSERT_NE(rsp, nullptr);
                const char want = value >= 'a' && value <= 'z' ? static_cast<char>(value - 0x20)
                                                               : static_cast<char>(value);
                std::string expected(length, 'Q');
                expected[at] = want;
                ASSERT_EQ(rsp->path, expected) << "length " << length << " at " << at;
                ReleaseRspInfo(rsp);
            }
        }
        // Every byte beside many others.
        for (int start = 0; start < 256; ++start) {
            std::string path(length, ' ');
            std::string expected(length, ' ');
            for (std::size_t k = 0; k < length; ++k) {
                const int value = (start + 37 * static_cast<int>(k)) % 256;
                path[k] = static_cast<char>(value);
                expected[k] =
                    static_cast<char>(value >= 'a' && value <= 'z' ? value - 0x20 : value);
            }
            RspInfo* rsp = source.Place(path, nullptr, 0, 0);
            ASSERT_NE(rsp, nullptr);
            ASSERT_EQ(rsp->path, expected) << "length " << length << " from " << start;
            ReleaseRspInfo(rsp);
        }
    }
}

// A list holds candidates made alone (each linked by a node of its own) and
// candidates of a source (linked by the node of their slot); clearing it
// releases both kinds, and the list takes candidates again afterwards.
TEST(CandidateSlotsTest, ClearingAListReleasesBothKindsOfCandidates) {
    TestConfig cfg;
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    ReqInfo* req = cfg.AddRequest("*");
    cfg.AddCandidate(LongPath(1), req, 9, 1);
    {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg.get());
        std::vector<std::uint32_t> groups;
        for (std::uint16_t i = 0; i < 5; ++i) {
            reqs.MatchGroups("F.ZIP", 5, groups);
            ASSERT_TRUE(batch.Offer(reqs, groups, LongPath(i).c_str(), i, i));
        }
        batch.Finish();
    }
    cfg.AddCandidate("A.ZIP", req, 0, 2);
    ASSERT_EQ(cfg->rspList->count, 7);

    ClearRspList(cfg->rspList);
    EXPECT_EQ(cfg->rspList->count, 0);
    EXPECT_EQ(cfg->rspList->head, nullptr);
    EXPECT_EQ(cfg->rspList->tail, nullptr);
    EXPECT_EQ(cfg->rspList->sorted, 1);

    cfg.AddCandidate("B.ZIP", req);
    EXPECT_EQ(cfg->rspList->count, 1);
}

TEST(CandidateSlotsTest, ARecordMadeAloneFailsWholeWhenMemoryRunsOut) {
    for (std::size_t passing = 0;; ++passing) {
        SCOPED_TRACE(passing);
        const std::string path = LongPath(7);
        RspInfo* rsp = reinterpret_cast<RspInfo*>(&passing);  // must be cleared
        AllocationFailures failures(passing);
        const int made = CreateRspInfo(&rsp, path, nullptr, 1, 2);
        const std::size_t asked = failures.End();
        if (asked <= passing) {
            ASSERT_EQ(made, 1);
            EXPECT_EQ(rsp->path, "C:\\FILES\\AREA\\F7.ZIP");
            DestroyRspInfo(rsp);
            break;
        }
        EXPECT_EQ(made, 0);
        EXPECT_EQ(rsp, nullptr);
    }
}

// ---- Offering while memory runs out ---------------------------------------------

// A candidate as a list holds it; made is the order in which the source
// made it (the name's place in the offering, then its request's place in
// the request list).
struct Held {
    std::uint16_t area;
    std::uint16_t fileNum;
    std::string path;
    std::size_t request;
    RspStatus status;

    std::tuple<std::uint16_t, std::size_t> Made() const { return {fileNum, request}; }
    bool operator==(const Held&) const = default;
};

struct Outcome {
    bool offered = true;
    std::vector<Held> list;
};

constexpr const char* kRequests[] = {"*", "*.ZIP", "F1*"};
// Above every offered name's number: the candidates in the list before the
// offering began.
constexpr std::uint16_t kEarlier = 60000;

// Offers names 0 to count - 1 to the requests after two earlier candidates
// as a loader does (a failed offering ends it; Finish links what was made),
// memory running out after `passing` allocations when given; asked gets
// the allocations asked for meanwhile.
Outcome OfferNames(std::size_t count, bool longPaths, std::optional<std::size_t> passing,
                   std::size_t* asked) {
    TestConfig cfg;
    FLsetCompare(cfg->rspList, CmpRspInfoToRspInfo);
    for (const char* name : kRequests) cfg.AddRequest(name);
    cfg.AddCandidate(LongPath(0), cfg.Requests()[0], kAliasArea, kEarlier);
    cfg.AddCandidate("E.ZIP", cfg.Requests()[1], 2, kEarlier + 1);

    // Areas that the sort must order by both of their bytes.
    constexpr std::uint16_t kAreas[] = {0x0102, 3, 0x0201, kAliasArea, 0, 0x0103};
    std::vector<std::string> names;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        names.push_back("F" + std::to_string(i) + (i % 3 == 0 ? ".ARJ" : ".ZIP"));
        paths.push_back(longPaths ? LongPath(i) : names.back());
    }
    Outcome out;
    {
        CompiledRequests reqs(cfg->reqList);
        CandidateBatch batch(cfg.get());
        std::vector<std::uint32_t> groups;
        std::optional<AllocationFailures> failures;
        if (passing) failures.emplace(*passing);
        try {
            for (std::size_t i = 0; i < count && out.offered; ++i) {
                reqs.MatchGroups(names[i].c_str(), names[i].size(), groups);
                out.offered =
                    batch.Offer(reqs, groups, paths[i].c_str(), kAreas[i % std::size(kAreas)],
                                static_cast<std::uint16_t>(i));
            }
        } catch (const std::bad_alloc&) {
            out.offered = false;
        }
        batch.Finish();
        if (failures) *asked = failures->End();
    }
    const std::vector<ReqInfo*> requests = cfg.Requests();
    for (const RspInfo* rsp : cfg.Candidates()) {
        const auto request = std::find(requests.begin(), requests.end(), rsp->req);
        out.list.push_back({rsp->areaNum, rsp->fileNum, rsp->path,
                            static_cast<std::size_t>(request - requests.begin()), rsp->status});
    }
    return out;
}

// The list when the source made only its first `made` candidates: the full
// list without the later ones, each area's in the order made.
std::vector<Held> FirstMade(const std::vector<Held>& full, std::size_t made) {
    std::vector<Held> byMaking;
    for (const Held& h : full) {
        if (h.fileNum < kEarlier) byMaking.push_back(h);
    }
    std::sort(byMaking.begin(), byMaking.end(),
              [](const Held& a, const Held& b) { return a.Made() < b.Made(); });
    byMaking.resize(std::min(made, byMaking.size()));
    std::vector<Held> out;
    for (const Held& h : full) {
        const bool kept =
            h.fileNum >= kEarlier ||
            std::any_of(byMaking.begin(), byMaking.end(), [&](const Held& m) { return m == h; });
        if (kept) out.push_back(h);
    }
    return out;
}

// Memory runs out at the first allocation of the offering, then at the
// second, and so on until the offering needs no more: the source reports
// the failure (or gets by without the memory, as the sort does), and the
// list holds the candidates made before it in their right places, whole.
TEST(CandidateSlotsTest, OfferingWhileMemoryRunsOutAtEachAllocation) {
    struct Row {
        const char* what;
        std::size_t names;
        bool longPaths;
    };
    const Row rows[] = {
        {"index names, each in its record", 300, false},
        {"alias paths, each of its own memory", 140, true},
        {"a few names", 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::size_t unused = 0;
        const Outcome full = OfferNames(row.names, row.longPaths, std::nullopt, &unused);
        ASSERT_TRUE(full.offered);
        ASSERT_GT(full.list.size(), row.names);
        for (std::size_t passing = 0;; ++passing) {
            SCOPED_TRACE(passing);
            std::size_t asked = 0;
            const Outcome out = OfferNames(row.names, row.longPaths, passing, &asked);
            if (asked <= passing) {
                EXPECT_TRUE(out.offered);
                EXPECT_EQ(out.list, full.list);
                break;
            }
            const std::size_t made = out.list.size() - 2;
            EXPECT_EQ(out.list, FirstMade(full.list, made));
            if (made < full.list.size() - 2) {
                EXPECT_FALSE(out.offered);
            }
            ASSERT_LT(passing, 1000u) << "the offering never gets what it needs";
        }
    }
}

}  // namespace
}  // namespace kavro
