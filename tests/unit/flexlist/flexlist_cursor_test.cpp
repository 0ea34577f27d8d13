// Tests of the cursor: positioning, walking, and insertion at the cursor.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"
#include "list_append.h"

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

// The walks by the links: every record from the head, or from the current
// node, in order; a visit that returns true ends the walk on its record; the
// cursor never moves.
TEST(FlexListCursor, WalksByTheLinksLeaveTheCursor) {
    enum class From { Head, Cursor };
    struct Case {
        From from;
        std::uint16_t cursorAt;  // 0: no current node
        int stopAt;              // key whose visit ends the walk; 0: none
        std::vector<int> visited;
        int given;  // key of the record the walk gives; 0: null
    };
    const std::vector<Case> cases = {
        {From::Head, 0, 0, {1, 2, 3, 4}, 0}, {From::Head, 3, 0, {1, 2, 3, 4}, 0},
        {From::Head, 2, 3, {1, 2, 3}, 3},    {From::Head, 4, 1, {1}, 1},
        {From::Cursor, 0, 0, {}, 0},         {From::Cursor, 1, 0, {1, 2, 3, 4}, 0},
        {From::Cursor, 3, 0, {3, 4}, 0},     {From::Cursor, 2, 3, {2, 3}, 3},
        {From::Cursor, 4, 9, {4}, 0},
    };
    Rec records[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(::testing::Message() << "case " << i);
        FlexList list;
        FLfixed(&list, sizeof(Rec*));
        for (Rec& r : records) {
            Rec* pointer = &r;
            testing::AppendItem(&list, &pointer);
        }
        FLmkcur(&list, c.cursorAt);
        std::vector<int> visited;
        auto visit = [&](Rec* r) {
            visited.push_back(r->key);
            return r->key == c.stopAt;
        };
        const Rec* given =
            c.from == From::Head ? FLeach<Rec>(&list, visit) : FLeachFromCursor<Rec>(&list, visit);
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(given != nullptr ? given->key : 0, c.given);
        EXPECT_EQ(list.curIndex, c.cursorAt);
        EXPECT_TRUE(LinksConsistent(list));
        FLclear(&list);
    }
}

TEST(FlexListCursor, WalksByTheLinksOfNoList) {
    int visits = 0;
    auto visit = [&](Rec*) { ++visits; };
    EXPECT_EQ(FLeach<Rec>(nullptr, visit), nullptr);
    EXPECT_EQ(FLeachFromCursor<Rec>(nullptr, visit), nullptr);
    FlexList empty;
    FLfixed(&empty, sizeof(Rec*));
    EXPECT_EQ(FLeach<Rec>(&empty, visit), nullptr);
    EXPECT_EQ(visits, 0);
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
