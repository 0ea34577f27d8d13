// Tests of the compare function, ordered insertion and sorting.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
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

// Negation is enough because CmpRec returns only -1, 0 or 1. Equal keys still compare as 0, so a
// stable sort keeps their order in this direction too.
int CmpRecDescending(const void* item, const void* key) {
    return -CmpRec(item, key);
}

std::vector<std::pair<int, int>> Pairs(const RecList& recs) {
    std::vector<std::pair<int, int>> out;
    for (FlexNode* n = recs.list.head; n != nullptr; n = n->next) {
        const Rec r = ItemRec(FLitemOf(n));
        out.emplace_back(r.key, r.tag);
    }
    return out;
}

// Builds the expected order on a copy of the input. Only keys are compared, so equal keys stay in
// input order: {4,0}, {2,1}, {4,2} becomes {2,1}, {4,0}, {4,2}.
std::vector<std::pair<int, int>> StableSorted(std::vector<Rec> recs) {
    std::stable_sort(recs.begin(), recs.end(),
                     [](const Rec& a, const Rec& b) { return a.key < b.key; });
    std::vector<std::pair<int, int>> out;
    for (const Rec& r : recs) out.emplace_back(r.key, r.tag);
    return out;
}

TEST(FlexListOrder, InsertSortRefusals) {
    RecList recs;
    const Rec r{1, 0};
    EXPECT_EQ(FLinsSortD(&recs.list, &r), nullptr);  // no compare function
    FLsetCompare(&recs.list, CmpRec);
    EXPECT_EQ(FLinsSortD(&recs.list, nullptr), nullptr);  // even in a fixed list
    EXPECT_EQ(FLinsSortN(&recs.list, nullptr), nullptr);
    EXPECT_EQ(recs.list.count, 0);
}

TEST(FlexListOrder, EqualItemsGoBehindTheirEquals) {
    RecList recs;
    FLsetCompare(&recs.list, CmpRec);
    struct Step {
        Rec rec;
        std::uint16_t curIndex;
    };
    // curIndex is the 1-based place where the new item lands. The first 5 enters an empty list at
    // 1, 3 goes before it at 1, the second 5 goes behind 3 and the first 5 at 3, and 1 goes to the
    // front again.
    const Step steps[] = {{{5, 1}, 1}, {{3, 0}, 1}, {{5, 2}, 3}, {{1, 0}, 1}};
    for (const Step& s : steps) {
        void* item = FLinsSortD(&recs.list, &s.rec);
        ASSERT_NE(item, nullptr);
        // An ordered insertion also moves the cursor, so the returned pointer must be the item of
        // the current node.
        EXPECT_EQ(FLitemOf(recs.list.cur), item);
        EXPECT_EQ(recs.list.curIndex, s.curIndex);
        EXPECT_EQ(recs.list.sorted, 1);
        EXPECT_TRUE(LinksConsistent(recs.list));
    }
    EXPECT_EQ(Pairs(recs), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {5, 1}, {5, 2}}));
}

TEST(FlexListOrder, InsertSortIsStable) {
    // Besides mixed keys, these cover no insertion at all, one long run of equals, a descending
    // run where each item goes to the front, and an ascending run where each goes to the back.
    const std::vector<std::vector<int>> sequences = {
        {},
        {4, 4, 4, 4, 4},
        {9, 8, 7, 6, 5, 4, 3, 2, 1},
        {1, 2, 3, 4, 5, 6, 7},
        {3, 1, 3, 2, 1, 3, 2, 2, 1, 0, 3},
        {2, 0, 2, 0, 2, 0, 2, 0},
    };
    for (const auto& keys : sequences) {
        SCOPED_TRACE(::testing::PrintToString(keys));
        RecList recs;
        FLsetCompare(&recs.list, CmpRec);
        std::vector<Rec> inserted;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The tag is the insertion index, which makes any swap of equal keys show up in the
            // comparison with StableSorted.
            const Rec r{keys[i], static_cast<int>(i)};
            inserted.push_back(r);
            ASSERT_NE(FLinsSortD(&recs.list, &r), nullptr);
        }
        EXPECT_EQ(Pairs(recs), StableSorted(inserted));
        EXPECT_TRUE(LinksConsistent(recs.list));
    }
}

TEST(FlexListOrder, InsertSortNLinksCallerNode) {
    RecList recs;
    recs.AppendKeys({2, 4});
    // Appending needs no compare function, but FLinsSortN does. This sort hands CmpRec to the list
    // as well as ordering it.
    FLsort(&recs.list, CmpRec);
    // Links and item share one block, so the size is the link part plus one Rec. It has to come
    // from the heap because the list takes the node over.
    auto* node = static_cast<FlexNode*>(std::malloc(kFlexLinkSize + sizeof(Rec)));
    ASSERT_NE(node, nullptr);
    *static_cast<Rec*>(FLitemOf(node)) = Rec{3, 7};
    EXPECT_EQ(FLinsSortN(&recs.list, node), FLitemOf(node));
    EXPECT_EQ(recs.Keys(), (std::vector<int>{2, 3, 4}));
    // 3 lands between 2 and 4, so the linked node is second and has become the current one.
    EXPECT_EQ(recs.list.curIndex, 2);
    // The caller's node is freed with the others by FLclear.
}

TEST(FlexListOrder, SetCompareAgainResortsKeepingEqualOrder) {
    RecList recs;
    FLsetCompare(&recs.list, CmpRec);
    for (const Rec& r : {Rec{5, 1}, Rec{2, 1}, Rec{5, 2}}) FLinsSortD(&recs.list, &r);
    // Unordered additions, then the same function again.
    recs.Append({Rec{1, 1}, Rec{5, 3}, Rec{2, 2}});
    // Setting a compare function clears the sorted flag even when it is the one already in use.
    // The next ordered insertion therefore has to sort the whole list before it can look for a
    // place.
    EXPECT_EQ(FLsetCompare(&recs.list, CmpRec), 1);
    EXPECT_EQ(recs.list.sorted, 0);
    const Rec r{5, 4};
    ASSERT_NE(FLinsSortD(&recs.list, &r), nullptr);
    // Before the last insertion the links run 2.1, 5.1, 5.2, 1.1, 5.3, 2.2 (key.tag). The stable
    // sort gives 1.1, 2.1, 2.2, 5.1, 5.2, 5.3, and 5.4 then goes behind its equals at position 7.
    EXPECT_EQ(Pairs(recs), (std::vector<std::pair<int, int>>{
                               {1, 1}, {2, 1}, {2, 2}, {5, 1}, {5, 2}, {5, 3}, {5, 4}}));
    EXPECT_EQ(recs.list.curIndex, 7);
}

TEST(FlexListSort, WhenItReordersAndWhenNot) {
    struct Case {
        const char* name;
        bool sortedBefore;
        FlexCompare listCompare;
        FlexCompare given;
        int result;
        std::vector<int> keys;
    };
    // Each case starts from 3, 1, 2. With the flag set, a null or identical function leaves even
    // this order alone, while a different function forces a real sort. Without the flag, the given
    // function is used, or else the list's own; with neither, the call returns 0.
    const Case cases[] = {
        {"in order, null function", true, CmpRec, nullptr, 1, {3, 1, 2}},
        {"in order, same function", true, CmpRec, CmpRec, 1, {3, 1, 2}},
        {"in order, other function", true, CmpRec, CmpRecDescending, 1, {3, 2, 1}},
        {"no order, no function", false, nullptr, nullptr, 0, {3, 1, 2}},
        {"no order, list function", false, CmpRec, nullptr, 1, {1, 2, 3}},
        {"no order, given function", false, nullptr, CmpRecDescending, 1, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecList recs;
        recs.AppendKeys({3, 1, 2});
        // This has to come before the flag is written, since setting a compare function clears
        // sorted.
        FLsetCompare(&recs.list, c.listCompare);
        // The flag is only claimed here to see that a sort trusts it.
        recs.list.sorted = c.sortedBefore ? 1 : 0;
        // A cursor on item 2 makes both outcomes visible: success drops it to 0, even when nothing
        // was reordered, and failure leaves it at 2.
        FLmkcur(&recs.list, 2);
        EXPECT_EQ(FLsort(&recs.list, c.given), c.result);
        EXPECT_EQ(recs.Keys(), c.keys);
        if (c.result) {
            EXPECT_EQ(recs.list.curIndex, 0);
            EXPECT_EQ(recs.list.sorted, 1);
            // A function passed to the sort replaces the list's own, so later ordered insertions
            // follow it.
            if (c.given) {
                EXPECT_EQ(recs.list.compare, c.given);
            }
        } else {
            EXPECT_EQ(recs.list.curIndex, 2);
            EXPECT_EQ(recs.list.sorted, 0);
        }
        EXPECT_TRUE(LinksConsistent(recs.list));
    }
}

TEST(FlexListSort, StableAndItemPointersSurvive) {
    const std::vector<Rec> recsIn = {{4, 0}, {2, 1}, {4, 2}, {1, 3}, {2, 4}, {4, 5},
                                     {0, 6}, {2, 7}, {1, 8}, {4, 9}, {3, 10}};
    RecList recs;
    for (const Rec& r : recsIn) testing::AppendItem(&recs.list, &r);
    // Collected in link order before sorting, so before[i] belongs to recsIn[i].
    std::vector<void*> before;
    for (FlexNode* n = recs.list.head; n != nullptr; n = n->next) before.push_back(FLitemOf(n));

    EXPECT_EQ(FLsort(&recs.list, CmpRec), 1);
    EXPECT_EQ(Pairs(recs), StableSorted(recsIn));
    EXPECT_TRUE(LinksConsistent(recs.list));
    // Nodes were relinked, not copied: every old item pointer still holds its item.
    for (std::size_t i = 0; i < recsIn.size(); ++i)
        EXPECT_EQ(ItemRec(before[i]).tag, recsIn[i].tag);

    // This sort starts from the ascending result, not from the input. Each group of equal keys
    // must keep its tags in rising order, such as 0, 2, 5, 9 for key 4; simply reversing the list
    // would fail here.
    EXPECT_EQ(FLsort(&recs.list, CmpRecDescending), 1);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{4, 4, 4, 4, 3, 2, 2, 2, 1, 1, 0}));
    EXPECT_EQ(recs.Tags(), (std::vector<int>{0, 2, 5, 9, 10, 1, 4, 7, 3, 8, 6}));
}

// Setting the function leaves the flag at 0 even with no items, so it is the sort that must raise
// it to 1.
TEST(FlexListSort, EmptyListBecomesSorted) {
    RecList recs;
    FLsetCompare(&recs.list, CmpRec);
    EXPECT_EQ(FLsort(&recs.list, nullptr), 1);
    EXPECT_EQ(recs.list.sorted, 1);
}

}  // namespace
}  // namespace kavro
