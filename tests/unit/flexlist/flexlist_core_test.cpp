// Tests of the list constructors, deletion, clearing, the node limit and the
// stack and queue operations.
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

bool AllZero(const FlexList& list) {
    return list.head == nullptr && list.cur == nullptr && list.tail == nullptr &&
           list.curIndex == 0 && list.count == 0 && list.maxNodes == 0 && list.dataSize == 0 &&
           list.nodeSize == 0 && list.sorted == 0 && list.compare == nullptr &&
           list.vft == nullptr && list.destroy == nullptr;
}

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
    for (const Case c : {Case{0, false}, Case{1, true}, Case{65511, true}, Case{65512, false},
                         Case{65535, false}}) {
        SCOPED_TRACE(c.size);
        FlexList list = Garbage();
        FlexList* made = FLfixed(&list, c.size);
        if (!c.accepted) {
            EXPECT_EQ(made, nullptr);
            EXPECT_TRUE(AllZero(list));
            EXPECT_EQ(FLinsD(&list, nullptr), nullptr);
            EXPECT_EQ(FLpushD(&list, nullptr), nullptr);
            continue;
        }
        ASSERT_EQ(made, &list);
        EXPECT_EQ(list.dataSize, c.size);
        EXPECT_EQ(list.nodeSize, kFlexLinkSize + c.size);
        EXPECT_EQ(list.maxNodes, 65535);
        EXPECT_EQ(list.sorted, 1);
        EXPECT_EQ(list.destroy, nullptr);
        EXPECT_EQ(list.head, nullptr);
        // The largest item goes in and comes out whole.
        std::vector<unsigned char> item(c.size), back(c.size);
        for (std::size_t i = 0; i < item.size(); ++i) item[i] = static_cast<unsigned char>(i * 7);
        ASSERT_NE(FLinsD(&list, item.data()), nullptr);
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

TEST(FlexListConstruct, CallerHeaderFailuresLeaveItAllZero) {
    const Rec recs[2] = {{1, 0}, {2, 0}};
    FlexList list = Garbage();
    EXPECT_EQ(FLunpack(&list, sizeof(Rec), 0, recs), nullptr);
    EXPECT_TRUE(AllZero(list));
    list = Garbage();
    EXPECT_EQ(FLunpack(&list, sizeof(Rec), 2, nullptr), nullptr);
    EXPECT_TRUE(AllZero(list));
    list = Garbage();
    EXPECT_EQ(FLunpack(&list, 65512, 2, recs), nullptr);
    EXPECT_TRUE(AllZero(list));
    list = Garbage();
    EXPECT_EQ(FLvariant(&list, nullptr), nullptr);
    EXPECT_TRUE(AllZero(list));
    EXPECT_EQ(FLfixed(nullptr, 4), nullptr);
    EXPECT_EQ(FLvariant(nullptr, &FlexNodeStrVFT), nullptr);
}

TEST(FlexListConstruct, UnpackCopiesTheArrayAndIsNotSorted) {
    const Rec recs[4] = {{4, 1}, {2, 2}, {9, 3}, {2, 4}};
    FlexList list = Garbage();
    ASSERT_EQ(FLunpack(&list, sizeof(Rec), 4, recs), &list);
    EXPECT_TRUE(LinksConsistent(list));
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.sorted, 0);
    EXPECT_EQ(list.curIndex, 0);
    for (const Rec& r : recs) {
        Rec out{};
        ASSERT_EQ(FLpopD(&list, &out), 1);
        EXPECT_EQ(out.key, r.key);
        EXPECT_EQ(out.tag, r.tag);
    }
    EXPECT_EQ(list.count, 0);
}

TEST(FlexListConstruct, VariantIsSortedAndEmpty) {
    FlexList list = Garbage();
    ASSERT_EQ(FLvariant(&list, &FlexNodeStrVFT), &list);
    EXPECT_EQ(list.vft, &FlexNodeStrVFT);
    EXPECT_EQ(list.dataSize, 0);
    EXPECT_EQ(list.nodeSize, 0);
    EXPECT_EQ(list.sorted, 1);
    EXPECT_EQ(list.maxNodes, 65535);
}

TEST(FlexListNew, ExtraSizeLimits) {
    FlexList* list = FLfixedNew(4, 65488, nullptr);
    EXPECT_EQ(list, nullptr);
    list = FLfixedNew(4, 65487, nullptr);
    ASSERT_NE(list, nullptr);
    void* extra = FLextra(list);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(extra) % alignof(std::max_align_t), 0u);
    // The whole extra area belongs to the caller and does not overlap the header.
    std::memset(extra, 0x5A, 65487);
    EXPECT_EQ(list->dataSize, 4);
    EXPECT_EQ(list->maxNodes, 65535);
    EXPECT_EQ(list->sorted, 1);
    EXPECT_NE(list->destroy, nullptr);
    EXPECT_EQ(FLdelete(&list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(FlexListNew, ArgumentFailuresGiveNull) {
    const Rec recs[1] = {{1, 1}};
    EXPECT_EQ(FLfixedNew(0, 0, nullptr), nullptr);
    EXPECT_EQ(FLfixedNew(65512, 0, nullptr), nullptr);
    EXPECT_EQ(FLunpackNew(sizeof(Rec), 0, recs, 0, nullptr), nullptr);
    EXPECT_EQ(FLunpackNew(sizeof(Rec), 1, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(FLunpackNew(sizeof(Rec), 1, recs, 65488, nullptr), nullptr);
    EXPECT_EQ(FLvariantNew(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(FLvariantNew(&FlexNodeStrVFT, 65488, nullptr), nullptr);
}

TEST(FlexListNew, UnpackNewAndVariantNew) {
    const Rec recs[3] = {{3, 0}, {1, 0}, {2, 0}};
    FlexList* list = FLunpackNew(sizeof(Rec), 3, recs, 16, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->sorted, 0);
    EXPECT_TRUE(LinksConsistent(*list));
    EXPECT_EQ(FLdelete(&list), 1);

    list = FLvariantNew(&FlexNodeStrVFT, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->sorted, 1);
    ASSERT_NE(FLinsD(list, "text"), nullptr);
    EXPECT_EQ(FLdelete(&list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(FlexListNew, ExtraOfCallerHeaderIsNull) {
    FlexList list;
    FLfixed(&list, 4);
    EXPECT_EQ(FLextra(&list), nullptr);
    EXPECT_EQ(FLextra(nullptr), nullptr);
}

// The deletion hook keeps its verdict and a call count in the extra area.
struct HookArea {
    int allow;
    int calls;
};

int AreaHook(void* extra) {
    auto* area = static_cast<HookArea*>(extra);
    ++area->calls;
    return area->allow;
}

// A string table whose takeItem refuses while gRefuseTake is set.
bool gRefuseTake = false;
int RefusingTake(void* item, void* out) {
    if (gRefuseTake) return 0;
    return FlexNodeStrVFT.takeItem(item, out);
}
const FlexNodeVFT kRefusingVFT{FlexNodeStrVFT.makeNode, FlexNodeStrVFT.storeItem,
                               FlexNodeStrVFT.copyItem, RefusingTake};

TEST(FlexListDelete, HookRunsFirstAndMayRefuse) {
    FlexList* list = FLfixedNew(sizeof(Rec), sizeof(HookArea), AreaHook);
    ASSERT_NE(list, nullptr);
    auto* area = static_cast<HookArea*>(FLextra(list));
    *area = {0, 0};
    const Rec r{1, 0};
    FLinsQD(list, &r);
    FLinsQD(list, &r);

    FlexList* kept = list;
    EXPECT_EQ(FLdelete(&list), 0);
    EXPECT_EQ(list, kept);
    EXPECT_EQ(area->calls, 1);
    EXPECT_EQ(list->count, 2);

    area->allow = 1;
    EXPECT_EQ(FLdelete(&list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(FlexListDelete, RefusedRemovalKeepsHeaderAfterHookRan) {
    FlexList* list = FLvariantNew(&kRefusingVFT, sizeof(HookArea), AreaHook);
    ASSERT_NE(list, nullptr);
    auto* area = static_cast<HookArea*>(FLextra(list));
    *area = {1, 0};
    FLinsQD(list, "one");
    FLinsQD(list, "two");

    gRefuseTake = true;
    FlexList* kept = list;
    EXPECT_EQ(FLdelete(&list), 0);
    EXPECT_EQ(list, kept);
    EXPECT_EQ(area->calls, 1);
    EXPECT_EQ(list->count, 2);
    EXPECT_TRUE(LinksConsistent(*list));

    gRefuseTake = false;
    EXPECT_EQ(FLdelete(&list), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(FlexListDelete, OnlyAllocatedHeaders) {
    RecList recs;
    recs.AppendKeys({1, 2});
    FlexList* caller = &recs.list;
    EXPECT_EQ(FLdelete(&caller), 0);
    EXPECT_EQ(caller, &recs.list);
    EXPECT_EQ(recs.list.count, 2);
    EXPECT_EQ(FLdelete(nullptr), 0);
    FlexList* none = nullptr;
    EXPECT_EQ(FLdelete(&none), 0);
}

TEST(FlexListClear, EmptiesAndKeepsSettings) {
    RecList recs;
    recs.AppendKeys({3, 1, 2});
    FLsetCompare(&recs.list, CmpRec);
    FLsetMaxNodes(&recs.list, 10);
    FLmkcur(&recs.list, 2);
    EXPECT_EQ(FLclear(&recs.list), 1);
    EXPECT_TRUE(LinksConsistent(recs.list));
    EXPECT_EQ(recs.list.count, 0);
    EXPECT_EQ(recs.list.curIndex, 0);
    EXPECT_EQ(recs.list.sorted, 1);
    EXPECT_EQ(recs.list.maxNodes, 10);
    EXPECT_EQ(recs.list.compare, CmpRec);
    EXPECT_EQ(recs.list.dataSize, sizeof(Rec));
    recs.AppendKeys({5});
    EXPECT_EQ(recs.Keys(), std::vector<int>{5});
    EXPECT_EQ(FLclear(nullptr), 0);
}

TEST(FlexListClear, RefusingTakeItemRemovesNothing) {
    FlexList list;
    FLvariant(&list, &kRefusingVFT);
    FLinsQD(&list, "a");
    FLinsQD(&list, "b");
    gRefuseTake = true;
    EXPECT_EQ(FLclear(&list), 0);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.sorted, 0);
    gRefuseTake = false;
    EXPECT_EQ(FLclear(&list), 1);
    EXPECT_EQ(list.count, 0);
}

TEST(FlexListMaxNodes, LimitStopsEveryInsertion) {
    RecList recs;
    recs.AppendKeys({1, 2, 3});
    FLsetCompare(&recs.list, CmpRec);
    EXPECT_EQ(FLsetMaxNodes(&recs.list, 2), 0);
    EXPECT_EQ(recs.list.maxNodes, 65535);
    EXPECT_EQ(FLsetMaxNodes(&recs.list, 3), 1);
    EXPECT_EQ(recs.list.maxNodes, 3);

    const Rec r{4, 0};
    EXPECT_EQ(FLpushD(&recs.list, &r), nullptr);
    EXPECT_EQ(FLinsQD(&recs.list, &r), nullptr);
    EXPECT_EQ(FLinsD(&recs.list, &r), nullptr);
    EXPECT_EQ(FLinsSortD(&recs.list, &r), nullptr);
    // Refused before anything moves: the list was not sorted first.
    EXPECT_EQ(recs.list.sorted, 0);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{1, 2, 3}));

    FlexNode* node = FLpopN(&recs.list);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(FLpushN(&recs.list, node), nullptr);
    FlexNode spare[2] = {};
    EXPECT_EQ(FLpushN(&recs.list, spare), nullptr);
    EXPECT_EQ(FLinsQN(&recs.list, spare), nullptr);
    EXPECT_EQ(FLinsN(&recs.list, spare), nullptr);
    EXPECT_EQ(FLinsSortN(&recs.list, spare), nullptr);
    EXPECT_EQ(recs.list.count, 3);

    EXPECT_EQ(FLsetMaxNodes(&recs.list, 0), 0);
    EXPECT_EQ(FLsetMaxNodes(nullptr, 5), 0);
}

TEST(FlexListMaxNodes, FullSixteenBitList) {
    // 65535 items: the default limit, and positions up to the top of 16 bits.
    FlexList list;
    FLfixed(&list, sizeof(std::uint16_t));
    for (std::uint32_t i = 1; i <= 65535; ++i) {
        const auto v = static_cast<std::uint16_t>(i);
        ASSERT_NE(FLinsQD(&list, &v), nullptr) << i;
    }
    const std::uint16_t extra = 0;
    EXPECT_EQ(FLinsQD(&list, &extra), nullptr);
    EXPECT_EQ(FLpushD(&list, &extra), nullptr);
    EXPECT_EQ(list.count, 65535);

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

TEST(FlexListStack, PushPopTopAndCursor) {
    RecList recs;
    recs.AppendKeys({1, 2, 3});
    FlexList& list = recs.list;

    FLmkcur(&list, 2);
    const Rec zero{0, 0};
    ASSERT_NE(FLpushD(&list, &zero), nullptr);
    EXPECT_EQ(list.curIndex, 3);
    EXPECT_EQ(recs.CurKey(), 2);
    const Rec four{4, 0};
    ASSERT_NE(FLinsQD(&list, &four), nullptr);
    EXPECT_EQ(list.curIndex, 3);
    EXPECT_EQ(recs.Keys(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(LinksConsistent(list));

    Rec top{};
    EXPECT_EQ(FLtopD(&list, &top), FLitemOf(list.head));
    EXPECT_EQ(top.key, 0);
    EXPECT_EQ(list.count, 5);

    // Popping below the cursor keeps it on the same item.
    Rec out{};
    EXPECT_EQ(FLpopD(&list, &out), 1);
    EXPECT_EQ(out.key, 0);
    EXPECT_EQ(list.curIndex, 2);
    EXPECT_EQ(recs.CurKey(), 2);
    EXPECT_EQ(FLpopD(&list, nullptr), 1);
    EXPECT_EQ(list.curIndex, 1);
    // Popping the current head clears the cursor.
    EXPECT_EQ(FLpopD(&list, &out), 1);
    EXPECT_EQ(out.key, 2);
    EXPECT_EQ(list.curIndex, 0);
    EXPECT_EQ(list.cur, nullptr);
    EXPECT_TRUE(LinksConsistent(list));
}

TEST(FlexListStack, SortedFlagAfterEachOperation) {
    RecList recs;
    FlexList& list = recs.list;
    const Rec r{1, 0};
    struct Step {
        const char* name;
        bool insertion;
        bool (*run)(FlexList*, const Rec*);
    };
    const Step steps[] = {
        {"pushD", true, [](FlexList* l, const Rec* x) { return FLpushD(l, x) != nullptr; }},
        {"insQD", true, [](FlexList* l, const Rec* x) { return FLinsQD(l, x) != nullptr; }},
        {"insD", true, [](FlexList* l, const Rec* x) { return FLinsD(l, x) != nullptr; }},
        {"popD", false, [](FlexList* l, const Rec*) { return FLpopD(l, nullptr) != 0; }},
        {"delD", false,
         [](FlexList* l, const Rec*) { return FLmkcur(l, 1) && FLdelD(l, nullptr); }},
        {"topD", false, [](FlexList* l, const Rec*) { return FLtopD(l, nullptr) != nullptr; }},
        {"nextD", false, [](FlexList* l, const Rec*) { return FLnextD(l, nullptr) != nullptr; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        recs.AppendKeys({1, 1, 1});
        FLsort(&list, CmpRec);
        ASSERT_EQ(list.sorted, 1);
        EXPECT_TRUE(s.run(&list, &r));
        EXPECT_EQ(list.sorted, s.insertion ? 0 : 1);
        FLclear(&list);
    }
}

TEST(FlexListStack, PopNHandsBackUnlinkedNode) {
    RecList recs;
    recs.AppendKeys({1, 2});
    FlexNode* node = FLpopN(&recs.list);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->prev, nullptr);
    EXPECT_EQ(ItemRec(FLitemOf(node)).key, 1);
    // A caller's node goes back in at the tail and is freed by the data forms.
    EXPECT_EQ(FLinsQN(&recs.list, node), FLitemOf(node));
    EXPECT_EQ(recs.Keys(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(LinksConsistent(recs.list));

    FlexList empty;
    FLfixed(&empty, 4);
    EXPECT_EQ(FLpopN(&empty), nullptr);
    EXPECT_EQ(FLpopD(&empty, nullptr), 0);
    EXPECT_EQ(FLtopD(&empty, nullptr), nullptr);
}

TEST(FlexListNull, NullListFailsEverywhere) {
    FlexNode node{};
    int buf = 0;
    EXPECT_EQ(FLclear(nullptr), 0);
    EXPECT_EQ(FLpushN(nullptr, &node), nullptr);
    EXPECT_EQ(FLpushD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLinsQN(nullptr, &node), nullptr);
    EXPECT_EQ(FLinsQD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLpopN(nullptr), nullptr);
    EXPECT_EQ(FLpopD(nullptr, &buf), 0);
    EXPECT_EQ(FLtopD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLmkcur(nullptr, 1), nullptr);
    EXPECT_EQ(FLnextD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLprevD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLinsN(nullptr, &node), nullptr);
    EXPECT_EQ(FLinsD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLdelN(nullptr), nullptr);
    EXPECT_EQ(FLdelD(nullptr, &buf), 0);
    EXPECT_EQ(FLsetCompare(nullptr, CmpRec), 0);
    EXPECT_EQ(FLsort(nullptr, CmpRec), 0);
    EXPECT_EQ(FLinsSortN(nullptr, &node), nullptr);
    EXPECT_EQ(FLinsSortD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindFirstD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindNextD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindLastD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLfindPrevD(nullptr, &buf), nullptr);
    EXPECT_EQ(FLstoreD(nullptr, &buf, 1), 0);
    EXPECT_EQ(FLrecallD(nullptr, &buf, 1), 0);
    EXPECT_EQ(FLpack(nullptr), nullptr);
    EXPECT_EQ(FLpackPtrs(nullptr), nullptr);

    RecList recs;
    EXPECT_EQ(FLpushN(&recs.list, nullptr), nullptr);
    EXPECT_EQ(FLinsQN(&recs.list, nullptr), nullptr);
    EXPECT_EQ(FLinsN(&recs.list, nullptr), nullptr);
    EXPECT_EQ(recs.list.count, 0);
}

}  // namespace
}  // namespace kavro
