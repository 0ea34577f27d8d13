// Tests of the list constructor, clearing, the node limit and the queue
// operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flexlist/flexlist.h"
#include "flexlist_testing.h"

namespace kavro {
namespace {

using testing_flex::CmpRec;
using testing_flex::ItemRec;
using testing_flex::LinksConsistent;
using testing_flex::Rec;
using testing_flex::RecList;

// Field by field, so padding bytes inside the header cannot disturb the comparison. A header that
// FLfixed refuses must pass this.
bool AllZero(const FlexList& list) {
    return list.head == nullptr && list.cur == nullptr && list.tail == nullptr &&
           list.curIndex == 0 && list.count == 0 && list.maxNodes == 0 && list.dataSize == 0 &&
           list.nodeSize == 0 && list.sorted == 0 && list.compare == nullptr;
}

// No field starts at zero here, and the pointers are junk. A field that FLfixed forgets to set
// therefore shows up, both in the AllZero check after a refusal and in the checks after a success.
FlexList Garbage() {
    FlexList list;
    std::memset(&list, 0xA5, sizeof list);
    return list;
}

TEST(FlexListFixed, ItemSizeLimits) {
    struct Case {
        std::uint16_t size;
        bool accepted;
    };
    // The sizes sit on both sides of each limit: 0 and 1 at the bottom, 65511 and 65512 at the
    // top, then 65535 as the largest value the 16-bit parameter can carry.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{65511, true}, Case{65512, false},
                         Case{65535, false}}) {
        SCOPED_TRACE(c.size);
        FlexList list = Garbage();
        FlexList* made = FLfixed(&list, c.size);
        if (!c.accepted) {
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(AllZero(list));
            // A refused header must still be a legal argument: insertion into it fails with null
            // and does not follow junk pointers. No node was made, so the case can move on without
            // clearing the list.
            EXPECT_EQ(FLinsD(&list, nullptr), nullptr);
            continue;
        }
        ASSERT_EQ(made, &list);
        EXPECT_EQ(list.dataSize, c.size);
        EXPECT_EQ(list.nodeSize, kFlexLinkSize + c.size);
        EXPECT_EQ(list.maxNodes, 65535);
        // An empty list counts as sorted, since it has no two items out of order.
        EXPECT_EQ(list.sorted, 1);
        EXPECT_EQ(list.head, nullptr);
        // The largest item goes in and comes out whole.
        std::vector<unsigned char> item(c.size), back(c.size);
        // 7 is odd, so i * 7 modulo 256 runs through all 256 byte values before it repeats; byte
        // 37 holds 259 - 256 = 3. A copy that is cut short or shifted by a few bytes then differs
        // from the source.
        for (std::size_t i = 0; i < item.size(); ++i) item[i] = static_cast<unsigned char>(i * 7);
        ASSERT_NE(FLinsD(&list, item.data()), nullptr);
        // This also takes out the only node, which leaves nothing to clear at the end of the case.
        EXPECT_EQ(FLpopD(&list, back.data()), 1);
        EXPECT_EQ(item, back);
    }
}

TEST(FlexListFixed, NullSourceStoresZeroItem) {
    FlexList list;
    FLfixed(&list, sizeof(Rec));
    void* item = FLinsD(&list, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ItemRec(item).key, 0);
    EXPECT_EQ(ItemRec(item).tag, 0);
    EXPECT_EQ(FLclear(&list), 1);
}

TEST(FlexListClear, EmptiesAndKeepsSettings) {
    RecList recs;
    recs.AppendKeys({3, 1, 2});
    FLsetCompare(&recs.list, CmpRec);
    FLsetMaxNodes(&recs.list, 10);
    // Clearing needs a live cursor to reset, otherwise the curIndex check below would pass without
    // proving anything.
    FLmkcur(&recs.list, 2);
    EXPECT_EQ(FLclear(&recs.list), 1);
    EXPECT_TRUE(LinksConsistent(recs.list));
    EXPECT_EQ(recs.list.count, 0);
    EXPECT_EQ(recs.list.curIndex, 0);
    // The keys were 3, 1, 2, yet the flag ends as 1, because a list without items is in order
    // under any compare function.
    EXPECT_EQ(recs.list.sorted, 1);
    EXPECT_EQ(recs.list.maxNodes, 10);
    EXPECT_EQ(recs.list.compare, CmpRec);
    EXPECT_EQ(recs.list.dataSize, sizeof(Rec));
    recs.AppendKeys({5});
    EXPECT_EQ(recs.Keys(), std::vector<int>{5});
    EXPECT_EQ(FLclear(nullptr), 0);
}

TEST(FlexListMaxNodes, LimitStopsEveryInsertion) {
    RecList recs;
    recs.AppendKeys({1, 2, 3});
    FLsetCompare(&recs.list, CmpRec);
    // A limit may not fall below the present count: 2 is refused with three items in the list and
    // the old limit stays. A limit equal to the count is accepted and makes the list full at once.
    EXPECT_EQ(FLsetMaxNodes(&recs.list, 2), 0);
    EXPECT_EQ(recs.list.maxNodes, 65535);
    EXPECT_EQ(FLsetMaxNodes(&recs.list, 3), 1);
    EXPECT_EQ(recs.list.maxNodes, 3);

    const Rec r{4, 0};
    EXPECT_EQ(FLinsD(&recs.list, &r), nullptr);
    EXPECT_EQ(FLinsSortD(&recs.list, &r), nullptr);
    // Refused before anything moves: the list was not sorted first.
    EXPECT_EQ(recs.list.sorted, 0);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{1, 2, 3}));

    // The second element gives room behind the first one's links, where a node's item lies. The
    // nodes are on the stack, so the list must not take one in: it would later free memory that
    // never came from the heap.
    FlexNode spare[2] = {};
    EXPECT_EQ(FLinsSortN(&recs.list, spare), nullptr);
    EXPECT_EQ(recs.list.count, 3);

    EXPECT_EQ(FLsetMaxNodes(&recs.list, 0), 0);
    EXPECT_EQ(FLsetMaxNodes(nullptr, 5), 0);
}

TEST(FlexListMaxNodes, FullSixteenBitList) {
    // 65535 items: the default limit, and positions up to the top of 16 bits.
    FlexList list;
    FLfixed(&list, sizeof(std::uint16_t));
    // The counter is 32 bits wide because a 16-bit one would wrap from 65535 to 0 and the loop
    // would never end. Each item's value equals its position, which the cursor checks below rely
    // on.
    for (std::uint32_t i = 1; i <= 65535; ++i) {
        const auto v = static_cast<std::uint16_t>(i);
        ASSERT_NE(testing::AppendItem(&list, &v), nullptr) << i;
    }
    const std::uint16_t extra = 0;
    EXPECT_EQ(testing::AppendItem(&list, &extra), nullptr);
    EXPECT_EQ(list.count, 65535);

    // The jumps run from end to end, to the middle, and by a single step, such as 32768 to 32767,
    // so the target is sometimes nearest the head, sometimes the tail and sometimes the cursor.
    for (std::uint16_t pos : {65535, 1, 32768, 32767, 65534, 40000, 2, 65535, 100}) {
        SCOPED_TRACE(pos);
        void* item = FLmkcur(&list, pos);
        ASSERT_NE(item, nullptr);
        std::uint16_t v;
        std::memcpy(&v, item, sizeof v);
        EXPECT_EQ(v, pos);
        EXPECT_EQ(list.curIndex, pos);
    }
    EXPECT_TRUE(LinksConsistent(list));
    EXPECT_EQ(FLclear(&list), 1);
}

TEST(FlexListQueue, PopAndCursor) {
    RecList recs;
    recs.AppendKeys({0, 1});
    FlexList& list = recs.list;

    // The cursor stands on key 1 while two items are appended. Appending must leave it there,
    // unlike FLinsD, which makes the new node current.
    FLmkcur(&list, 2);
    const Rec two{2, 0};
    ASSERT_NE(testing::AppendItem(&list, &two), nullptr);
    const Rec four{4, 0};
    ASSERT_NE(testing::AppendItem(&list, &four), nullptr);
    EXPECT_EQ(list.curIndex, 2);
    FLmkcur(&list, 3);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_TRUE(LinksConsistent(list));

    // Popping below the cursor keeps it on the same item.
    Rec out{};
    EXPECT_EQ(FLpopD(&list, &out), 1);
    EXPECT_EQ(out.key, 0);
    EXPECT_EQ(list.curIndex, 2);
    EXPECT_EQ(recs.CurKey(), 2);
    // With no destination the item, key 1, is simply dropped; the cursor stays on key 2 and its
    // position falls from 2 to 1.
    EXPECT_EQ(FLpopD(&list, nullptr), 1);
    EXPECT_EQ(list.curIndex, 1);
    // Popping the current head clears the cursor.
    EXPECT_EQ(FLpopD(&list, &out), 1);
    EXPECT_EQ(out.key, 2);
    EXPECT_EQ(list.curIndex, 0);
    EXPECT_EQ(list.cur, nullptr);
    EXPECT_TRUE(LinksConsistent(list));
}

TEST(FlexListQueue, SortedFlagAfterEachOperation) {
    RecList recs;
    FlexList& list = recs.list;
    const Rec r{1, 0};
    struct Step {
        const char* name;
        bool insertion;
        bool (*run)(FlexList*, const Rec*);
    };
    // The lambdas capture nothing, so they convert to plain function pointers, and each reduces
    // its call's own result type to success or failure.
    const Step steps[] = {
        {"insD", true, [](FlexList* l, const Rec* x) { return FLinsD(l, x) != nullptr; }},
        {"popD", false, [](FlexList* l, const Rec*) { return FLpopD(l, nullptr) != 0; }},
        {"nextD", false, [](FlexList* l, const Rec*) { return FLnextD(l, nullptr) != nullptr; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // All keys equal the inserted one, so the list is in fact still in order after FLinsD. The
        // flag must drop all the same, because that call places the item by the cursor and not by
        // its key.
        recs.AppendKeys({1, 1, 1});
        FLsort(&list, CmpRec);
        ASSERT_EQ(list.sorted, 1);
        EXPECT_TRUE(s.run(&list, &r));
        EXPECT_EQ(list.sorted, s.insertion ? 0 : 1);
        FLclear(&list);
    }
}

TEST(FlexListQueue, PopNHandsBackUnlinkedNode) {
    RecList recs;
    recs.AppendKeys({1, 2});
    // The popped node now belongs to the caller, who must either link it in again or free it.
    FlexNode* node = FLpopN(&recs.list);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
    EXPECT_EQ(ItemRec(FLitemOf(node)).key, 1);
    // A caller's node goes back in by its order and is freed by the data forms.
    FLsetCompare(&recs.list, CmpRec);
    // The returned address lies inside the same node, which shows that the node itself was linked
    // in and not a copy. Key 1 goes back in front of key 2.
    EXPECT_EQ(FLinsSortN(&recs.list, node), FLitemOf(node));
    EXPECT_EQ(recs.Keys(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(LinksConsistent(recs.list));

    FlexList empty;
    FLfixed(&empty, 4);
    EXPECT_EQ(FLpopN(&empty), nullptr);
    EXPECT_EQ(FLpopD(&empty, nullptr), 0);
}

// A node made for a list holds a copy of the item, changes nothing in the
// list, goes in by a node form, and is freed by the list like its own.
TEST(FlexListCallerNodes, MadeNodeGoesInByANodeForm) {
    RecList recs;
    recs.AppendKeys({1, 3});
    FLsetCompare(&recs.list, CmpRec);
    const Rec r{2, 7};
    FlexNode* node = FLmakeN(&recs.list, &r);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ItemRec(FLitemOf(node)).key, 2);
    EXPECT_EQ(ItemRec(FLitemOf(node)).tag, 7);
    // Until a node form links it in, the node is the caller's and the list does not count it.
    EXPECT_EQ(recs.list.count, 2);
    EXPECT_EQ(FLinsSortN(&recs.list, node), FLitemOf(node));
    EXPECT_EQ(recs.Keys(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(LinksConsistent(recs.list));
    // Without an item the node holds zeros, as the data forms store them.
    FlexNode* zero = FLmakeN(&recs.list, nullptr);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(ItemRec(FLitemOf(zero)).key, 0);
    EXPECT_EQ(ItemRec(FLitemOf(zero)).tag, 0);
    // This node was never linked in, so the list will not free it and the caller has to.
    FLfreeN(zero);
    FLfreeN(FLpopN(&recs.list));
    FLfreeN(nullptr);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{2, 3}));
}

TEST(FlexListCallerNodes, NoNodeForAFailedHeader) {
    const Rec r{1, 0};
    FlexList failed;
    // The refused size leaves the header with zero sizes, so there is no node size to allocate by.
    EXPECT_EQ(FLfixed(&failed, 0), nullptr);
    EXPECT_EQ(FLmakeN(&failed, &r), nullptr);
    EXPECT_EQ(FLmakeN(nullptr, &r), nullptr);
}

// Failure comes back in each call's own form, 0 from those that return a number and null from
// those that return a pointer, even when the other arguments are valid.
TEST(FlexListNull, NullListFailsEverywhere) {
    FlexNode node{};
    int buf = 0;
    EXPECT_EQ(FLclear(nullptr), 0);
    EXPECT_EQ(FLpopN(nullptr), nullptr);
    EXPECT_EQ(FLpopD(nullptr, &buf), 0);
    EXPECT_EQ(FLmkcur(nullptr, 1), nullptr);
    EXPECT_EQ(FLnextD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLinsD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLsetCompare(nullptr, CmpRec), 0);
    EXPECT_EQ(FLsort(nullptr, CmpRec), 0);
    EXPECT_EQ(FLinsSortN(nullptr, &node), nullptr);
    EXPECT_EQ(FLinsSortD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindFirstD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindNextD(nullptr, &buf), nullptr);

    RecList recs;
    EXPECT_EQ(FLinsSortN(&recs.list, nullptr), nullptr);
    EXPECT_EQ(recs.list.count, 0);
}

}  // namespace
}  // namespace kavro
