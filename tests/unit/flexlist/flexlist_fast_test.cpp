// The short cuts of ordered insertion against the stepwise algorithm: two
// lists take the same random operations, one through the library, the other
// with its ordered insertions and sorts done the stepwise way (binary search
// over positions, every probe through FLmkcur). After every call the results,
// the items in order, count, sorted, the cursor and curIndex must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <type_traits>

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

long g_compares = 0;

int CountedAscending(const void* item, const void* key) {
    ++g_compares;
    return CmpRec(item, key);
}

int CountedDescending(const void* item, const void* key) {
    ++g_compares;
    return -CmpRec(item, key);
}

// ---- The stepwise reference ---------------------------------------------------

int RefSort(FlexList* list, FlexCompare compare);

std::uint16_t RefSearch(FlexList* list, const void* key) {
    std::uint32_t low = 1;
    std::uint32_t high = list->count;
    while (low <= high) {
        const std::uint32_t mid = (low + high) / 2;
        if (list->compare(FLmkcur(list, static_cast<std::uint16_t>(mid)), key) > 0) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return static_cast<std::uint16_t>(high);
}

// Links node in behind the cursor (at the head when there is none); the
// node becomes current.
void RefLinkAfterCursor(FlexList* list, FlexNode* node) {
    FlexNode* before = list->cur;
    node->prev = before;
    node->next = before != nullptr ? before->next : list->head;
    if (node->next != nullptr) {
        node->next->prev = node;
    } else {
        list->tail = node;
    }
    if (before != nullptr) {
        before->next = node;
    } else {
        list->head = node;
    }
    ++list->count;
    list->cur = node;
    ++list->curIndex;
}

void* RefLinkInOrder(FlexList* list, FlexNode* node) {
    if (list->sorted == 0) RefSort(list, nullptr);
    FLmkcur(list, RefSearch(list, FLitemOf(node)));
    RefLinkAfterCursor(list, node);
    list->sorted = 1;
    return FLitemOf(node);
}

void* RefInsSortN(FlexList* list, FlexNode* node) {
    if (list == nullptr || node == nullptr || list->count >= list->maxNodes ||
        list->compare == nullptr) {
        return nullptr;
    }
    return RefLinkInOrder(list, node);
}

void* RefInsSortD(FlexList* list, const void* src) {
    if (list == nullptr || src == nullptr || list->count >= list->maxNodes ||
        list->compare == nullptr) {
        return nullptr;
    }
    auto* node = static_cast<FlexNode*>(std::malloc(list->nodeSize));
    if (node == nullptr) return nullptr;
    std::memcpy(FLitemOf(node), src, list->dataSize);
    return RefLinkInOrder(list, node);
}

int RefSort(FlexList* list, FlexCompare compare) {
    if (list == nullptr) return 0;
    if (list->sorted != 0 && (compare == nullptr || compare == list->compare)) {
        FLmkcur(list, 0);
        return 1;
    }
    if (list->sorted == 0 && list->compare == nullptr && compare == nullptr) return 0;
    if (compare != nullptr) list->compare = compare;
    if (list->count == 0) {
        list->sorted = 1;
        return 1;
    }
    FlexList work{};
    work.maxNodes = 0xFFFF;
    work.sorted = 1;
    work.compare = list->compare;
    while (FlexNode* node = FLpopN(list)) RefInsSortN(&work, node);
    list->head = work.head;
    list->tail = work.tail;
    list->count = work.count;
    list->sorted = 1;
    return 1;
}

// ---- The paired run ---------------------------------------------------------------

int TagOf(const void* item) {
    return item == nullptr ? -1 : ItemRec(item).tag;
}

FlexNode* NewNode(const Rec& r) {
    auto* node = static_cast<FlexNode*>(std::malloc(kFlexLinkSize + sizeof(Rec)));
    std::memcpy(FLitemOf(node), &r, sizeof r);
    return node;
}

class PairedRun {
  public:
    PairedRun(unsigned seed, int keyRange) : rng_(seed), keyRange_(keyRange) {
        FLsetCompare(&fast_.list, CountedAscending);
        FLsetCompare(&ref_.list, CountedAscending);
    }

    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const int op = Pick(0, 17);
            SCOPED_TRACE(::testing::Message() << "step " << i << ", operation " << op);
            ASSERT_NO_FATAL_FAILURE(Apply(op));
            ASSERT_NO_FATAL_FAILURE(Check());
        }
    }

    long fastCompares = 0;
    long refCompares = 0;

  private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Half the new keys continue the run at the tail, so that the short cut
    // is taken often and also just missed.
    Rec NewRec() {
        int key = Pick(0, keyRange_);
        if (Pick(0, 1) == 0 && fast_.list.tail != nullptr) {
            key = ItemRec(FLitemOf(fast_.list.tail)).key + Pick(-1, 1);
        }
        return Rec{key, ++lastTag_};
    }

    std::uint16_t AnyPos() { return static_cast<std::uint16_t>(Pick(0, fast_.list.count + 1)); }

    // Calls op on the library's list and ref on the reference list; both
    // must give the same result.
    template <typename Fast, typename Ref>
    void Both(Fast fast, Ref ref) {
        // A sort first tries the tail for every item it places.
        const long slack = 1 + (fast_.list.sorted == 0 ? fast_.list.count : 0);
        g_compares = 0;
        const auto a = fast(&fast_.list);
        const long fastCalls = g_compares;
        g_compares = 0;
        const auto b = ref(&ref_.list);
        const long refCalls = g_compares;
        fastCompares += fastCalls;
        refCompares += refCalls;
        // The tail is tried first only right after an insertion there, and
        // when it fails the binary search follows: one call more at most.
        EXPECT_LE(fastCalls, refCalls + slack);
        if constexpr (std::is_pointer_v<decltype(a)>) {
            EXPECT_EQ(a == nullptr, b == nullptr);
            EXPECT_EQ(TagOf(a), TagOf(b));
        } else {
            EXPECT_EQ(a, b);
        }
    }

    template <typename Op>
    void Same(Op op) {
        Both(op, op);
    }

    void Apply(int op) {
        const Rec r = NewRec();
        Rec out{-1, -1};
        const std::uint16_t pos = AnyPos();
        switch (op) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                return Both([&](FlexList* l) { return FLinsSortD(l, &r); },
                            [&](FlexList* l) { return RefInsSortD(l, &r); });
            case 5:
            case 6:
                return Both(
                    [&](FlexList* l) {
                        FlexNode* node = NewNode(r);
                        void* item = FLinsSortN(l, node);
                        if (item == nullptr) std::free(node);
                        return item;
                    },
                    [&](FlexList* l) {
                        FlexNode* node = NewNode(r);
                        void* item = RefInsSortN(l, node);
                        if (item == nullptr) std::free(node);
                        return item;
                    });
            case 7:
                return Both([](FlexList* l) { return FLsort(l, nullptr); },
                            [](FlexList* l) { return RefSort(l, nullptr); });
            case 8: {
                const FlexCompare fn = Pick(0, 3) == 0 ? CountedDescending : CountedAscending;
                return Both([&](FlexList* l) { return FLsort(l, fn); },
                            [&](FlexList* l) { return RefSort(l, fn); });
            }
            case 9:
                return Same([](FlexList* l) { return FLsetCompare(l, CountedAscending); });
            case 10:
                return Same([&](FlexList* l) { return FLfindFirstD(l, &r); });
            case 11:
                return Same([&](FlexList* l) { return FLfindNextD(l, &r); });
            case 12:
                return Same([&](FlexList* l) { return FLmkcur(l, pos); });
            case 13:
                return Same([&](FlexList* l) { return FLnextD(l, &out); });
            case 14:
                return Same([&](FlexList* l) { return FLpopD(l, &out) ? out.tag : -1; });
            case 15:
                if (Pick(0, 1) == 0) return Same([&](FlexList* l) { return FLinsD(l, &r); });
                return Same([&](FlexList* l) { return testing::AppendItem(l, &r); });
            case 16: {
                const auto limit = static_cast<std::uint16_t>(Pick(0, fast_.list.count + 100));
                return Same([&](FlexList* l) { return FLsetMaxNodes(l, limit); });
            }
            default:
                if (Pick(0, 19) != 0) return;  // rare, so that the lists grow long
                return Same([](FlexList* l) { return FLclear(l); });
        }
    }

    void Check() {
        const FlexList& a = fast_.list;
        const FlexList& b = ref_.list;
        ASSERT_TRUE(LinksConsistent(a));
        ASSERT_TRUE(LinksConsistent(b));
        ASSERT_EQ(a.count, b.count);
        ASSERT_EQ(a.curIndex, b.curIndex);
        ASSERT_EQ(a.sorted, b.sorted);
        ASSERT_EQ(a.maxNodes, b.maxNodes);
        ASSERT_EQ(a.compare, b.compare);
        ASSERT_EQ(fast_.Tags(), ref_.Tags());
    }

    std::mt19937 rng_;
    int keyRange_;
    RecList fast_;
    RecList ref_;
    int lastTag_ = 0;
};

TEST(FlexListFastPaths, OrderedOperationsMatchTheStepwiseAlgorithm) {
    // Few keys give long runs of equal items; many keys give few.
    for (const int keyRange : {2, 9, 1000}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(::testing::Message() << "keys 0.." << keyRange << ", seed " << seed);
            PairedRun run(seed, keyRange);
            run.Run(4000);
            if (HasFailure()) return;
            EXPECT_LE(run.fastCompares, run.refCompares);
        }
    }
}

TEST(FlexListFastPaths, ItemsInOrderTakeOneCompareEach) {
    // Appending in order, and sorting a list that is already in order, cost
    // one compare call an item instead of a binary search each.
    RecList recs;
    FLsetCompare(&recs.list, CountedAscending);
    g_compares = 0;
    for (int i = 0; i < 1000; ++i) {
        const Rec r{i / 3, i};
        ASSERT_NE(FLinsSortD(&recs.list, &r), nullptr);
        EXPECT_EQ(recs.list.curIndex, i + 1);
    }
    EXPECT_LE(g_compares, 1000);
    FLsetCompare(&recs.list, CountedAscending);
    g_compares = 0;
    EXPECT_EQ(FLsort(&recs.list, nullptr), 1);
    EXPECT_LE(g_compares, 1000);
    EXPECT_EQ(recs.list.curIndex, 0);
    EXPECT_EQ(recs.Tags().back(), 999);
}

}  // namespace
}  // namespace kavro
