// Tests of the searches: by halving in lists in order, item by item in
// others, and where each leaves the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"
#include "list_append.h"

namespace kavro {
namespace {

using testing_flex::CmpRec;
using testing_flex::ItemRec;
using testing_flex::LinksConsistent;
using testing_flex::Rec;
using testing_flex::RecList;

enum class Op { First, Next, Mkcur };

struct Step {
    Op op;
    int key;       // the search key, or the position for Mkcur
    int tag;       // tag of the item found; -1 when the search must fail
    int curIndex;  // where the cursor must be afterwards
};

void RunSteps(RecList& recs, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i << " key " << s.key);
        const Rec key{s.key, 0};
        void* item = nullptr;
        switch (s.op) {
            case Op::First:
                item = FLfindFirstD(&recs.list, &key);
                break;
            case Op::Next:
                item = FLfindNextD(&recs.list, &key);
                break;
            case Op::Mkcur:
                item = FLmkcur(&recs.list, static_cast<std::uint16_t>(s.key));
                break;
        }
        if (s.op != Op::Mkcur) {
            if (s.tag < 0) {
                EXPECT_EQ(item, nullptr);
            } else {
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(ItemRec(item).key, s.key);
                EXPECT_EQ(ItemRec(item).tag, s.tag);
                EXPECT_EQ(FLitemOf(recs.list.cur), item);
            }
        }
        EXPECT_EQ(recs.list.curIndex, s.curIndex);
        ASSERT_TRUE(LinksConsistent(recs.list));
    }
}

// 1, 3, 5a, 5b, 7 built by ordered insertion; 5a has tag 1, 5b tag 2.
void FillSorted(RecList& recs) {
    FLsetCompare(&recs.list, CmpRec);
    for (const Rec& r : {Rec{5, 1}, Rec{7, 0}, Rec{1, 0}, Rec{5, 2}, Rec{3, 0}})
        FLinsSortD(&recs.list, &r);
    ASSERT_EQ(recs.Keys(), (std::vector<int>{1, 3, 5, 5, 7}));
    ASSERT_EQ(recs.list.sorted, 1);
}

TEST(FlexListFind, SortedList) {
    const std::vector<std::vector<Step>> runs = {
        {{Op::First, 5, 1, 3}, {Op::Next, 5, 2, 4}, {Op::Next, 5, -1, 5}},
        {{Op::First, 4, -1, 2}},
        {{Op::First, 0, -1, 0}},
        {{Op::First, 8, -1, 5}},
        {{Op::First, 1, 0, 1}, {Op::Next, 1, -1, 2}},
        {{Op::First, 7, 0, 5}, {Op::Next, 7, -1, 0}},
        // A search does not depend on where the cursor was.
        {{Op::Mkcur, 5, 0, 5}, {Op::First, 5, 1, 3}},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "run " << r);
        RecList recs;
        FillSorted(recs);
        RunSteps(recs, runs[r]);
        EXPECT_EQ(recs.list.sorted, 1);
    }
}

TEST(FlexListFind, UnsortedList) {
    const std::vector<std::vector<Step>> runs = {
        {{Op::First, 5, 1, 1}, {Op::Next, 5, 2, 3}, {Op::Next, 5, 3, 5}, {Op::Next, 5, -1, 0}},
        {{Op::Mkcur, 4, 0, 4}, {Op::First, 5, 1, 1}},
        {{Op::Mkcur, 3, 0, 3}, {Op::First, 9, -1, 0}},
        {{Op::Mkcur, 2, 0, 2}, {Op::Next, 5, 2, 3}},
        {{Op::Next, 2, 0, 4}},
        {{Op::First, 1, 0, 2}, {Op::Next, 1, -1, 0}},
    };
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "run " << r);
        RecList recs;
        recs.Append({Rec{5, 1}, Rec{1, 0}, Rec{5, 2}, Rec{2, 0}, Rec{5, 3}});
        FLsetCompare(&recs.list, CmpRec);
        RunSteps(recs, runs[r]);
        EXPECT_EQ(recs.list.sorted, 0);
    }
}

// Every key against lists in order of every small length with runs of equal
// keys and gaps: the halving search agrees with a plain search.
TEST(FlexListFind, HalvingAgreesWithPlainSearch) {
    for (int n = 0; n <= 13; ++n) {
        std::vector<int> keys;
        for (int i = 0; i < n; ++i) keys.push_back(2 * (i / 3));
        for (int key = -1; key <= 2 * (n / 3) + 2; ++key) {
            SCOPED_TRACE(::testing::Message() << n << " items, key " << key);
            RecList recs;
            FLsetCompare(&recs.list, CmpRec);
            for (int i = 0; i < n; ++i) {
                const Rec r{keys[i], i};
                FLinsSortD(&recs.list, &r);
            }
            const auto lb = std::lower_bound(keys.begin(), keys.end(), key) - keys.begin();
            const auto ub = std::upper_bound(keys.begin(), keys.end(), key) - keys.begin();
            const Rec k{key, 0};

            void* first = FLfindFirstD(&recs.list, &k);
            if (lb < ub) {
                ASSERT_NE(first, nullptr);
                EXPECT_EQ(ItemRec(first).tag, lb);
                EXPECT_EQ(recs.list.curIndex, lb + 1);
                int visits = 1;
                while (FLfindNextD(&recs.list, &k) != nullptr) ++visits;
                EXPECT_EQ(visits, ub - lb);
            } else {
                EXPECT_EQ(first, nullptr);
                EXPECT_EQ(recs.list.curIndex, lb);
            }

            ASSERT_TRUE(LinksConsistent(recs.list));
        }
    }
}

TEST(FlexListFind, NeedsKeyAndCompare) {
    RecList recs;
    recs.AppendKeys({1, 2});
    const Rec key{1, 0};
    FLmkcur(&recs.list, 2);
    EXPECT_EQ(FLfindFirstD(&recs.list, &key), nullptr);
    EXPECT_EQ(FLfindNextD(&recs.list, &key), nullptr);
    EXPECT_EQ(recs.list.curIndex, 2);  // refused before moving
    FLsetCompare(&recs.list, CmpRec);
    EXPECT_EQ(FLfindFirstD(&recs.list, nullptr), nullptr);
    EXPECT_EQ(recs.list.curIndex, 2);
}

// A search function of the program's kind: 0 for a match, else -1; here a
// record whose tag is the key's.
int CmpTag(const void* item, const void* key) {
    return ItemRec(item).tag == static_cast<const Rec*>(key)->tag ? 0 : -1;
}

// A search under a named compare function finds what the list's own search
// finds after FLsetCompare installs that function, with the cursor in the
// same places; the list keeps its compare function and its sorted flag.
TEST(FlexListScan, NamedCompareSearchesAsAnInstalledOne) {
    enum class ScanOp { First, Next, Mkcur };
    struct ScanStep {
        ScanOp op;
        int value;  // the tag searched for, or the position for Mkcur
    };
    const std::vector<std::vector<ScanStep>> runs = {
        {{ScanOp::First, 0}, {ScanOp::Next, 0}, {ScanOp::Next, 0}, {ScanOp::Next, 0}},
        {{ScanOp::First, 2}, {ScanOp::Next, 2}, {ScanOp::Next, 2}},
        {{ScanOp::First, 9}, {ScanOp::Next, 0}},
        {{ScanOp::Mkcur, 3}, {ScanOp::Next, 0}, {ScanOp::First, 1}},
        {{ScanOp::Mkcur, 5}, {ScanOp::Next, 0}, {ScanOp::Next, 0}},
    };
    for (const bool inOrder : {true, false}) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            SCOPED_TRACE(::testing::Message()
                         << (inOrder ? "in order" : "as added") << ", run " << r);
            RecList named;
            RecList installed;
            for (RecList* recs : {&named, &installed}) {
                if (inOrder) {
                    FillSorted(*recs);
                } else {
                    recs->Append({Rec{5, 1}, Rec{7, 0}, Rec{1, 0}, Rec{5, 2}, Rec{3, 0}});
                }
            }
            const FlexCompare order = named.list.compare;
            const std::int16_t sorted = named.list.sorted;
            FLsetCompare(&installed.list, CmpTag);
            for (const ScanStep& s : runs[r]) {
                const Rec key{0, s.value};
                void* found = nullptr;
                void* expected = nullptr;
                switch (s.op) {
                    case ScanOp::First:
                        found = FLscanFirstD(&named.list, CmpTag, &key);
                        expected = FLfindFirstD(&installed.list, &key);
                        break;
                    case ScanOp::Next:
                        found = FLscanNextD(&named.list, CmpTag, &key);
                        expected = FLfindNextD(&installed.list, &key);
                        break;
                    case ScanOp::Mkcur:
                        FLmkcur(&named.list, static_cast<std::uint16_t>(s.value));
                        FLmkcur(&installed.list, static_cast<std::uint16_t>(s.value));
                        break;
                }
                ASSERT_EQ(found == nullptr, expected == nullptr);
                if (found != nullptr) {
                    EXPECT_EQ(ItemRec(found).key, ItemRec(expected).key);
                    EXPECT_EQ(ItemRec(found).tag, ItemRec(expected).tag);
                }
                EXPECT_EQ(named.list.curIndex, installed.list.curIndex);
                ASSERT_TRUE(LinksConsistent(named.list));
            }
            EXPECT_EQ(named.list.compare, order);
            EXPECT_EQ(named.list.sorted, sorted);
        }
    }
}

// After a search by another relation, a list built in order goes on in
// order: the next ordered insertion needs no sorting first.
TEST(FlexListScan, OrderStaysForTheNextInsertion) {
    RecList recs;
    FillSorted(recs);
    const Rec key{0, 2};
    ASSERT_NE(FLscanFirstD(&recs.list, CmpTag, &key), nullptr);
    EXPECT_EQ(recs.list.sorted, 1);
    const Rec r{4, 9};
    ASSERT_NE(FLinsSortD(&recs.list, &r), nullptr);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{1, 3, 4, 5, 5, 7}));
    EXPECT_EQ(recs.Tags(), (std::vector<int>{0, 0, 9, 1, 2, 0}));
}

TEST(FlexListScan, NeedsListCompareAndKey) {
    RecList recs;
    recs.AppendKeys({1, 2});
    const Rec key{0, 0};
    FLmkcur(&recs.list, 2);
    EXPECT_EQ(FLscanFirstD(nullptr, CmpTag, &key), nullptr);
    EXPECT_EQ(FLscanNextD(nullptr, CmpTag, &key), nullptr);
    EXPECT_EQ(FLscanFirstD(&recs.list, nullptr, &key), nullptr);
    EXPECT_EQ(FLscanNextD(&recs.list, nullptr, &key), nullptr);
    EXPECT_EQ(FLscanFirstD(&recs.list, CmpTag, nullptr), nullptr);
    EXPECT_EQ(FLscanNextD(&recs.list, CmpTag, nullptr), nullptr);
    EXPECT_EQ(recs.list.curIndex, 2);  // refused before moving
}

// A full list of 65535 items in order: probes near the top make low + high
// exceed 16 bits.
TEST(FlexListFind, HalvingInAFullList) {
    FlexList list;
    FLfixed(&list, sizeof(std::uint32_t));
    FLsetCompare(&list, [](const void* item, const void* key) {
        std::uint32_t a, b;
        std::memcpy(&a, item, sizeof a);
        std::memcpy(&b, key, sizeof b);
        return (a > b) - (a < b);
    });
    // Items 2, 4, ..., 131070 appended in order; building them by ordered
    // insertion would walk the chain quadratically, so the flag is claimed.
    for (std::uint32_t i = 1; i <= 65535; ++i) {
        const std::uint32_t v = 2 * i;
        ASSERT_NE(testing::AppendItem(&list, &v), nullptr);
    }
    list.sorted = 1;
    struct Case {
        std::uint32_t key;
        bool found;
        std::uint16_t curIndex;
    };
    for (const Case c : {Case{131070, true, 65535}, Case{131068, true, 65534},
                         Case{131069, false, 65534}, Case{131071, false, 65535},
                         Case{98304, true, 49152}, Case{2, true, 1}, Case{1, false, 0}}) {
        SCOPED_TRACE(c.key);
        void* first = FLfindFirstD(&list, &c.key);
        EXPECT_EQ(first != nullptr, c.found);
        EXPECT_EQ(list.curIndex, c.curIndex);
    }
    EXPECT_TRUE(LinksConsistent(list));
    EXPECT_EQ(FLclear(&list), 1);
}

}  // namespace
}  // namespace kavro
