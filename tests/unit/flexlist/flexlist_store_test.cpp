// Tests of storing and recalling at a position and of packing a list.
#include <gtest/gtest.h>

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
using testing_flex::Rec;
using testing_flex::RecList;

TEST(FlexListStore, PositionRules) {
    struct Case {
        const char* name;
        std::uint16_t cursorBefore;
        std::uint16_t pos;
        int result;
        std::uint16_t cursorAfter;
        std::vector<int> keys;  // after a store of key 9
    };
    // Position 0 stands for the current item and fails without one; other positions move the
    // cursor there. A failed call leaves items, cursor and sorted flag as they were.
    const Case cases[] = {
        {"position 0 without cursor", 0, 0, 0, 0, {1, 2, 3}},
        {"position 0 is the current item", 2, 0, 1, 2, {1, 9, 3}},
        {"position moves the cursor", 1, 3, 1, 3, {1, 2, 9}},
        {"position past the end", 2, 4, 0, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecList recs;
        recs.AppendKeys({1, 2, 3});
        FLsort(&recs.list, CmpRec);
        FLmkcur(&recs.list, c.cursorBefore);
        const Rec nine{9, 0};
        EXPECT_EQ(FLstoreD(&recs.list, &nine, c.pos), c.result);
        EXPECT_EQ(recs.list.curIndex, c.cursorAfter);
        EXPECT_EQ(recs.Keys(), c.keys);
        // Any successful store clears the flag, even when the result 1, 2, 9 happens to be in
        // order.
        EXPECT_EQ(recs.list.sorted, c.result ? 0 : 1);

        // The store may have moved the cursor, so it is set back to give the recall the same
        // starting point.
        FLmkcur(&recs.list, c.cursorBefore);
        Rec out{-1, -1};
        EXPECT_EQ(FLrecallD(&recs.list, &out, c.pos), c.result);
        EXPECT_EQ(recs.list.curIndex, c.cursorAfter);
        EXPECT_EQ(out.key, c.result ? 9 : -1);
    }
}

TEST(FlexListStore, NullArgumentsFail) {
    RecList recs;
    recs.AppendKeys({1});
    EXPECT_EQ(FLstoreD(&recs.list, nullptr, 1), 0);
    Rec out{};
    EXPECT_EQ(FLrecallD(&recs.list, nullptr, 1), 0);
    // A null buffer fails before the cursor moves, although position 1 exists.
    EXPECT_EQ(recs.list.curIndex, 0);
    EXPECT_EQ(FLrecallD(&recs.list, &out, 1), 1);
}

TEST(FlexListPack, BlockSizeLimit) {
    struct Case {
        std::uint16_t itemSize;
        std::uint16_t items;
        bool packed;
    };
    // 2 items of 65511 bytes would wrap to 65486 in 16 bits.
    for (const Case c :
         {Case{4095, 16, true}, Case{4096, 16, false}, Case{65511, 2, false}, Case{65511, 1, true},
          Case{4, 0, false}, Case{1, 65520, true}, Case{1, 65521, false}}) {
        // The largest block is 65520 bytes: 16 x 4095 just fits and 16 x 4096 is 65536. The
        // wrapped size 65486 would pass that limit, so the product must be formed in more than 16
        // bits. An empty list gives no block.
        SCOPED_TRACE(::testing::Message() << c.items << " x " << c.itemSize);
        FlexList list;
        FLfixed(&list, c.itemSize);
        std::vector<unsigned char> item(c.itemSize);
        for (std::uint32_t i = 0; i < c.items; ++i) {
            // Only the first byte marks the item, modulo 256, which is enough to check order and
            // spacing in the block.
            item[0] = static_cast<unsigned char>(i);
            ASSERT_NE(FLinsQD(&list, item.data()), nullptr);
        }
        FLmkcur(&list, 1);
        auto* block = static_cast<unsigned char*>(FLpack(&list));
        EXPECT_EQ(block != nullptr, c.packed);
        if (block != nullptr) {
            for (std::uint32_t i = 0; i < c.items; ++i)
                ASSERT_EQ(block[i * c.itemSize], static_cast<unsigned char>(i));
            // The block belongs to the caller. The list keeps its own items and its cursor, as the
            // checks below show.
            std::free(block);
        }
        EXPECT_EQ(list.count, c.items);
        EXPECT_EQ(list.curIndex, c.items ? 1 : 0);
        FLclear(&list);
    }
}

TEST(FlexListPack, PointerArrayLimit) {
    FlexList list;
    FLfixed(&list, sizeof(std::uint16_t));
    // Unlike FLpack, this succeeds for an empty list and returns an array holding just the closing
    // null.
    void** ptrs = FLpackPtrs(&list);
    ASSERT_NE(ptrs, nullptr);
    EXPECT_EQ(ptrs[0], nullptr);
    std::free(ptrs);

    // With the closing null, 16379 items need 16380 entries, the most that is accepted. One more
    // item makes the call fail.
    for (std::uint16_t i = 0; i < 16379; ++i) FLinsQD(&list, &i);
    ptrs = FLpackPtrs(&list);
    ASSERT_NE(ptrs, nullptr);
    std::uint16_t i = 0;
    for (FlexNode* n = list.head; n != nullptr; n = n->next, ++i) {
        // The entries point at the items inside the list, not at copies, so they are usable only
        // while those nodes exist.
        ASSERT_EQ(ptrs[i], FLitemOf(n));
    }
    EXPECT_EQ(ptrs[16379], nullptr);
    std::free(ptrs);

    const std::uint16_t more = 0;
    FLinsQD(&list, &more);
    EXPECT_EQ(FLpackPtrs(&list), nullptr);
    FLclear(&list);
}

}  // namespace
}  // namespace kavro
