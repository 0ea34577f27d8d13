// Tests of the cursor: positioning, walking, and insertion at the cursor.
#include <gtest/gtest.h>

#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"

namespace kavro {
namespace {

using testing_flex::ItemRec;
using testing_flex::LinksConsistent;
using testing_flex::Rec;
using testing_flex::RecList;

constexpr int P = 1, Q = 2, R = 3, X = 9;

TEST(FlexListCursor, WalkForwardWrapsAfterTheEnd) {
    RecList recs;
    for (int k : {P, Q, R}) {
        const Rec r{k, 0};
        ASSERT_NE(FLinsD(&recs.list, &r), nullptr);
        EXPECT_EQ(recs.CurKey(), k);  // the cursor rests on the newest item
    }
    EXPECT_EQ(recs.Keys(), (std::vector<int>{P, Q, R}));

    FLmkcur(&recs.list, 0);
    Rec out{};
    std::vector<int> seen;
    while (FLnextD(&recs.list, &out) != nullptr) seen.push_back(out.key);
    EXPECT_EQ(seen, (std::vector<int>{P, Q, R}));
    EXPECT_EQ(out.key, R);  // the failing call copies nothing
    EXPECT_EQ(recs.list.curIndex, 0);
    ASSERT_NE(FLnextD(&recs.list, &out), nullptr);
    EXPECT_EQ(out.key, P);
    EXPECT_EQ(recs.list.curIndex, 1);
}

TEST(FlexListCursor, InsertAfterClearedCursorGoesFirst) {
    RecList recs;
    recs.AppendKeys({P, Q, R});
    FLmkcur(&recs.list, 0);
    const Rec x{X, 0};
    ASSERT_NE(FLinsD(&recs.list, &x), nullptr);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{X, P, Q, R}));
    EXPECT_EQ(recs.list.curIndex, 1);
    EXPECT_EQ(recs.CurKey(), X);

    // Behind the tail, the new node becomes the tail.
    FLmkcur(&recs.list, 4);
    ASSERT_NE(FLinsD(&recs.list, &x), nullptr);
    EXPECT_EQ(recs.list.tail, recs.list.cur);
    EXPECT_EQ(recs.list.curIndex, 5);
    EXPECT_TRUE(LinksConsistent(recs.list));
}

// Every start (no cursor or each position) to every target (0 to count + 1)
// in lists of every small length: the walk lands on the right node.
TEST(FlexListCursor, MakeCurrentFromEveryStartToEveryTarget) {
    for (int count = 0; count <= 11; ++count) {
        for (int start = 0; start <= count; ++start) {
            for (int target = 0; target <= count + 1; ++target) {
                SCOPED_TRACE(::testing::Message()
                             << count << " items, " << start << " -> " << target);
                RecList recs;
                for (int k = 1; k <= count; ++k) recs.AppendKeys({k});
                FLmkcur(&recs.list, static_cast<std::uint16_t>(start));
                ASSERT_EQ(recs.list.curIndex, start);
                void* item = FLmkcur(&recs.list, static_cast<std::uint16_t>(target));
                if (target == 0 || target > count) {
                    EXPECT_EQ(item, nullptr);
                    EXPECT_EQ(recs.list.curIndex, 0);
                } else {
                    ASSERT_NE(item, nullptr);
                    EXPECT_EQ(ItemRec(item).key, target);
                    EXPECT_EQ(recs.list.curIndex, target);
                }
                ASSERT_TRUE(LinksConsistent(recs.list));
            }
        }
    }
}

}  // namespace
}  // namespace kavro
