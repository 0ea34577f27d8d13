// Tests of the cursor: positioning, walking, and insertion and removal at
// the cursor.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(FlexListCursor, WalkBackwardWrapsAfterTheStart) {
    RecList recs;
    recs.AppendKeys({P, Q, R});
    Rec out{};
    std::vector<int> seen;
    std::vector<int> positions;
    while (FLprevD(&recs.list, &out) != nullptr) {
        seen.push_back(out.key);
        positions.push_back(recs.list.curIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{R, Q, P}));
    EXPECT_EQ(positions, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(recs.list.cur, nullptr);
    ASSERT_NE(FLprevD(&recs.list, &out), nullptr);
    EXPECT_EQ(out.key, R);
    EXPECT_EQ(recs.list.curIndex, 3);

    RecList empty;
    EXPECT_EQ(FLnextD(&empty.list, &out), nullptr);
    EXPECT_EQ(FLprevD(&empty.list, &out), nullptr);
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

TEST(FlexListCursor, DeleteFallsBackToThePreviousNode) {
    struct Case {
        std::uint16_t at;
        std::vector<int> left;
        std::uint16_t curIndex;
        int next;  // what FLnextD yields afterwards
    };
    const Case cases[] = {
        {1, {Q, R}, 0, Q},
        {2, {P, R}, 1, R},
        {3, {P, Q}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        RecList recs;
        recs.AppendKeys({P, Q, R});
        FLmkcur(&recs.list, c.at);
        Rec out{};
        ASSERT_EQ(FLdelD(&recs.list, &out), 1);
        EXPECT_EQ(out.key, static_cast<int>(c.at));
        EXPECT_EQ(recs.Keys(), c.left);
        EXPECT_EQ(recs.list.curIndex, c.curIndex);
        EXPECT_TRUE(LinksConsistent(recs.list));
        void* next = FLnextD(&recs.list, &out);
        if (c.next < 0) {
            EXPECT_EQ(next, nullptr);
        } else {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(out.key, c.next);
        }
    }
}

TEST(FlexListCursor, DeleteWhileWalking) {
    // Remove every item the predicate picks during one forward walk; the walk
    // must still visit every item once.
    struct Case {
        const char* name;
        bool (*drop)(int);
    };
    const Case cases[] = {
        {"evens", [](int k) { return k % 2 == 0; }},
        {"odds", [](int k) { return k % 2 == 1; }},
        {"all", [](int) { return true; }},
        {"none", [](int) { return false; }},
        {"runs", [](int k) { return k < 3 || k > 6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecList recs;
        recs.AppendKeys({1, 2, 3, 4, 5, 6, 7, 8});
        std::vector<int> visited, expected;
        FLmkcur(&recs.list, 0);
        Rec out{};
        while (FLnextD(&recs.list, &out) != nullptr) {
            visited.push_back(out.key);
            if (c.drop(out.key)) {
                ASSERT_EQ(FLdelD(&recs.list, nullptr), 1);
                ASSERT_TRUE(LinksConsistent(recs.list));
            } else {
                expected.push_back(out.key);
            }
        }
        EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(recs.Keys(), expected);
    }
}

TEST(FlexListCursor, DelNHandsBackTheNode) {
    RecList recs;
    recs.AppendKeys({P, Q, R});
    EXPECT_EQ(FLdelN(&recs.list), nullptr);  // no current node
    EXPECT_EQ(FLdelD(&recs.list, nullptr), 0);
    FLmkcur(&recs.list, 3);
    FlexNode* node = FLdelN(&recs.list);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
    EXPECT_EQ(ItemRec(FLitemOf(node)).key, R);
    EXPECT_EQ(recs.list.curIndex, 2);
    EXPECT_EQ(recs.list.tail, recs.list.cur);
    // Linked in again at the cursor, it becomes current.
    FLmkcur(&recs.list, 0);
    EXPECT_EQ(FLinsN(&recs.list, node), FLitemOf(node));
    EXPECT_EQ(recs.Keys(), (std::vector<int>{R, P, Q}));
    EXPECT_EQ(recs.list.curIndex, 1);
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
